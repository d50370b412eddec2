#pragma once

// The prepared pages of a report written through other PDF libraries, to
// weigh the engine's own writer against them on the same display lists.
// Each library draws what the pages hold with its own calls: text in the
// report's face (embedded, the library's own subsetting), its own widths
// for right and centred text, lines, frames, boxes and fills. Word wrapping
// and pictures are left out: the daily income report has neither.

#include <QString>

#include <functional>

class TQRDocument;

namespace PdfLibraries {

/// A TrueType face in a file, by its index in a collection.
struct TFace
{
    QString File;
    int Index = 0;
};

/// The face the document's first font prints with, as a standalone
/// TrueType file in the folder (PoDoFo cannot subset from a collection);
/// File empty when there is none.
TFace ExtractFace(const TQRDocument &document, const QString &folder);

/// A library's drawing calls, as the replay makes them. Points, y downwards
/// from the paper's top edge; texts as UTF-8.
class TCanvas
{
public:
    virtual ~TCanvas() = default;
    virtual bool BeginPage(double width, double height) = 0;
    /// The width of a text at a size, in points, as the library measures it.
    virtual double TextWidth(const QByteArray &utf8, double size) = 0;
    virtual void Text(double x, double baseline, const QByteArray &utf8, double size, quint32 rgb) = 0;
    virtual void Line(double x1, double y1, double x2, double y2, double width, quint32 rgb) = 0;
    virtual void Fill(double left, double top, double width, double height, quint32 rgb) = 0;
    virtual bool EndPage() = 0;
};

/// Draws every page of the document on the canvas.
bool Replay(const TQRDocument &document, TCanvas &canvas);

/// Writes the document through libharu / PoDoFo; false with the error text
/// when the library failed or is not built in.
bool WriteWithLibHaru(const TQRDocument &document, const TFace &face, const QString &fileName, QString *error);
bool WriteWithPodofo(const TQRDocument &document, const TFace &face, const QString &fileName, QString *error);

} // namespace PdfLibraries
