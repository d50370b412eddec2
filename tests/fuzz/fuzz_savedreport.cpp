// Saved reports: any bytes decode or are refused; what decodes is drawn and
// goes through every export filter without a crash.
#include "FuzzSupport.h"

#include "platform/reports/QRDocument.h"
#include "platform/reports/QRExportHTML.h"
#include "platform/reports/QRExportRTF.h"
#include "platform/reports/QRExportSavedReport.h"
#include "platform/reports/QRExportText.h"
#include "platform/reports/QRExportXLS.h"
#include "platform/reports/QRRenderer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// A filter that writes into memory instead of a file.
template <class TFilter>
class TInMemory : public TFilter
{
public:
    TInMemory() : TFilter(QString()) {}
    void WriteTo(QIODevice &device, const TQRDocument &document) { TFilter::WriteDocument(device, document); }
};

template <class TFilter>
void ExportInMemory(const TQRDocument &document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TInMemory<TFilter>().WriteTo(buffer, document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        FuzzSupport::EnsureApplication();
        return true;
    }();
    Q_UNUSED(ready);
    TQRDocument document;
    QString error;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!QRExportSavedReport::Decode(bytes, document, &error)) {
        if (error.isEmpty())
            FuzzSupport::Violated("a refused saved report gives no reason");
        return 0;
    }
    QImage image(64, 90, QImage::Format_ARGB32_Premultiplied);
    for (int page = 0; page < std::min(document.PageCount(), 3); ++page) {
        QPainter painter(&image);
        QRRenderer::RenderPage(painter, document, page, QPointF(0, 0), 0.1);
    }
    try {
        ExportInMemory<TQRAsciiExportFilter>(document);
        ExportInMemory<TQRRTFExportFilter>(document);
        ExportInMemory<TQRXLSFilter>(document);
        ExportInMemory<TQRHTMLExportFilter>(document);
        ExportInMemory<TQRSavedReportFilter>(document);
    } catch (const std::exception &) {
        // A filter may refuse a document (too many rows for the sheet); the
        // export then reports it.
    }
    return 0;
}
