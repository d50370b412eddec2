#pragma once

#include "moxplatform_export.h"

#include <QDateTime>
#include <QString>

class QIODevice;
class TQRDocument;

/// How QRPdfWriter writes a document.
struct TQRPdfOptions
{
    /// Threads that build and compress pages; 0 for one per core. The file
    /// is the same whatever the number.
    int Threads = 0;
    /// Deflate level of the content streams (1 fastest .. 12 smallest).
    int CompressionLevel = 6;
    QString Creator = QStringLiteral("MOX report engine");
    /// The document's creation date; now when not valid.
    QDateTime CreationDate;
    /// Pages firstPage..lastPage (from 1); 0 for the first and the last.
    int FirstPage = 0;
    int LastPage = 0;
};

/// The engine's own PDF writer: the pages' display lists straight to PDF
/// objects. Text prints as glyph runs of embedded subset TrueType faces
/// (Type 0 fonts, CIDFontType2, Identity-H, the glyph ids of the whole face
/// kept) with widths and ToUnicode maps, at the positions and widths the
/// engine measured; lines, boxes, fills, colours and pictures as PDF
/// graphics. Pages are built and compressed on several threads and written
/// in page order as they are done, so memory grows with the pages in flight,
/// not with the document.
namespace QRPdfWriter {

enum class TResult {
    Written,     ///< the file is complete
    Unsupported, ///< a font of the document cannot be embedded (no TrueType outlines)
    Failed,      ///< writing failed; see the error text
};

/// Writes the document to the device (open for writing). Nothing but the
/// device is touched; on failure the device holds a partial file, which the
/// caller drops; when the device failed, the error text is the device's
/// error. Unsupported is known before anything is written.
MOXPLATFORM_EXPORT TResult Write(const TQRDocument &document, QIODevice &device, const TQRPdfOptions &options = {},
                                 QString *error = nullptr);

} // namespace QRPdfWriter
