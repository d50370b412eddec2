#pragma once

#include "moxplatform_export.h"

#include "platform/reports/QRExport.h"

class TQRPrinter;

/// The engine's own saved-report format: the prepared pages as they are,
/// for the page viewer to show again.
///
/// A binary file, little-endian throughout:
///
///     "MOXQRP\r\n"  u32 version (1)
///     f64 page width, f64 page height (points), u8 landscape, i32 paper size, str title
///     u32 n, n fonts:    str name, i32 height, u32 style set, i32 charset
///     u32 n, n pens:     u32 colour (ARGB), f32 width, u8 pen style (Qt::PenStyle, 0..5)
///     u32 n, n pictures: bytes (a PNG file)
///     u32 n, n pages:    u32 m, m items:
///         f32 left, top, width, height; u8 kind, flags, alignment; u16 font, pen;
///         u32 colour, background; i32 picture; f64 number; str text
///
/// where str is a u32 byte count and that many bytes of UTF-8, and bytes a
/// u32 count and the bytes. Reading checks every count, index and value
/// against the file and the format; a file that fails is refused whole.
namespace QRExportSavedReport {

/// The format version this build writes and reads.
constexpr quint32 Version = 1;

/// The file's bytes for a document.
MOXPLATFORM_EXPORT QByteArray Encode(const TQRDocument &document);

/// Reads a document from a file's bytes. Returns false, with the reason in
/// `errorText`, for bytes that are not a saved report of a known version or
/// are damaged; `document` is then left unchanged.
MOXPLATFORM_EXPORT bool Decode(const QByteArray &data, TQRDocument &document, QString *errorText = nullptr);

/// Reads a saved-report file.
MOXPLATFORM_EXPORT bool Load(const QString &fileName, TQRDocument &document, QString *errorText = nullptr);

/// Reads a saved-report file into a printer object: its pages replace the
/// printer's, which is finished afterwards, as after a preparation. The
/// printer keeps its pages when the file cannot be read.
MOXPLATFORM_EXPORT bool LoadIntoPrinter(const QString &fileName, TQRPrinter &printer, QString *errorText = nullptr);

} // namespace QRExportSavedReport

/// Writes the pages in the saved-report format.
class MOXPLATFORM_EXPORT TQRSavedReportFilter : public TQRExportFilter
{
    Q_OBJECT

public:
    explicit TQRSavedReportFilter(const QString &fileName, QObject *parent = nullptr);
    ~TQRSavedReportFilter() override;

    /// The name and extension the filter library lists the filter under.
    static QString DisplayName();
    static QString DefaultExtension();
    QString FilterName() const override { return DisplayName(); }
    QString Extension() const override { return DefaultExtension(); }

protected:
    void WriteDocument(QIODevice &device, const TQRDocument &document) override;
};
