/*
 * Takes a report from prepared pages to a finished output file. ExportReport reuses the pages of a
 * finished printer object or prepares the report, then hands the document to the filter's Export.
 * Export opens the target, lets the subclass's WriteDocument fill it and commits the result.
 * Failures of the caught exception types come back as false plus an optional text.
 */
#include "platform/reports/QRExport.h"

#include "platform/core/Exception.h"
#include "platform/os/Files.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"

#include <QSaveFile>

#include <cmath>
#include <new>

using namespace Qt::StringLiterals;

// ---- TQRExportFilter

TQRExportFilter::TQRExportFilter(const QString &fileName, QObject *parent) : QObject(parent), m_fileName(fileName) {}

TQRExportFilter::~TQRExportFilter() = default;

bool TQRExportFilter::Export(const TQRDocument &document, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    if (m_fileName.isEmpty())
        return fail(u"No file name given"_s);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so each early
    // return below leaves an existing file as it was.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    try {
        WriteDocument(file, document);
    } catch (const Exception &e) {
        file.cancelWriting();
        return fail(e.Message());
    } catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so this handler has to stand before the
        // general one to give its own text.
        file.cancelWriting();
        return fail(u"Not enough memory to export the report"_s);
    } catch (const std::exception &e) {
        file.cancelWriting();
        return fail(QString::fromUtf8(e.what()));
    }
    // A failed write or flush keeps the old file.
    QString error;
    if (!Files::commit(file, &error))
        return fail(error);
    return true;
}

// ---- helpers

namespace QRExport {

bool ExportReport(TQuickRep &report, TQRExportFilter &filter, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    const TQRPrinter *printer = report.QRPrinter();
    const bool prepared = printer && printer->Status() == TQRPrinter::mpFinished && !printer->Cancelled();
    if (!prepared) {
        try {
            if (!report.Prepare())
                return fail(u"The report was cancelled"_s);
        } catch (const Exception &e) {
            return fail(e.Message());
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
        // Fetched again, since the pointer read before Prepare may have been null.
        printer = report.QRPrinter();
        if (!printer)
            return fail(u"The report has no pages"_s);
    }
    return filter.Export(printer->Document(), errorText);
}

bool VisibleFill(QRgb color)
{
    // Partial alpha is ignored in the white test: 0x80ffffff counts as white.
    return qAlpha(color) != 0 && (color | 0xff000000) != 0xffffffff;
}

QString PointText(double points)
{
    if (!std::isfinite(points))
        return u"0"_s;
    // The two fixed decimals guarantee a dot where the stripping stops: 100 goes from "100.00" to
    // "100." to "100" and keeps its own zeros.
    QString text = QString::number(std::round(points * 100) / 100, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative such as -0.001 rounds to negative zero, which must not print with a sign.
    if (text == u"-0")
        text = u"0"_s;
    return text;
}

} // namespace QRExport
