/*
 * Turns a report's prepared pages into drawing calls that any PDF library can serve through a
 * TCanvas. ExtractFace first writes the report's face to a file that a library can load; a writer
 * then builds its canvas and passes it to Replay, which walks the pages and items. Writers for
 * libraries not built in are replaced here by ones that return false with a reason.
 */
#include "PdfLibraries.h"

#include "platform/reports/QRDocument.h"
#include "platform/reports/QRPdfFace.h"

#include <QFile>
#include <QFontMetricsF>

#include <memory>

#include <vector>

using namespace Qt::StringLiterals;

namespace PdfLibraries {

// Uses the first font alone. The result has an empty File if the document has no fonts, the face
// cannot be had or the file is not written in full. The index is 0 because the file holds a single
// face.
TFace ExtractFace(const TQRDocument &document, const QString &folder)
{
    if (document.Fonts().isEmpty())
        return {};
    const std::unique_ptr<TQRPdfFace> face = TQRPdfFace::FromFont(document.Fonts().front().Font);
    if (!face)
        return {};
    const QString fileName = folder + u"/bench_face.ttf"_s;
    const QByteArray program = face->Program();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size())
        return {};
    return TFace{fileName, 0};
}

// Draws each item's fill first, then its text, then its lines, so that a fill does not cover its
// own text or frame. Stops with false as soon as a page cannot be begun or ended.
bool Replay(const TQRDocument &document, TCanvas &canvas)
{
    // The ascent of each document font, in points per point of size.
    std::vector<double> ascent;
    for (const TQRFontEntry &font : document.Fonts()) {
        const QFontMetricsF metrics(font.Font);
        const double pixels = font.Font.pixelSize() > 0 ? font.Font.pixelSize() : font.Font.pointSizeF();
        // Dividing by the size makes the ascent usable at any size: 18 at 20 pixels is 0.9, so
        // 10-point text has its baseline 9 points below the top. Without a usable size, 0.8 is
        // assumed.
        ascent.push_back(pixels > 0 ? metrics.ascent() / pixels : 0.8);
    }
    const QSizeF paper = document.PageSize();
    for (int p = 0; p < document.PageCount(); ++p) {
        if (!canvas.BeginPage(paper.width(), paper.height()))
            return false;
        for (const TQRPageItem &item : document.Page(p).Items) {
            // White is left out, whatever its alpha, as the paper is white already.
            if (item.HasFill() && (item.Background | 0xff000000) != 0xffffffff)
                canvas.Fill(item.Left, item.Top, item.Width, item.Height, item.Background & 0xffffff);
            if (item.Kind == TQRItemKind::Text && !item.Text().isEmpty() && item.Font < ascent.size()) {
                const double size = document.Fonts().at(item.Font).SizePoints;
                double baseline = item.Top + ascent[item.Font] * size;
                for (const QString &line : document.ItemText(item).split(u'\n')) {
                    const QByteArray utf8 = line.toUtf8();
                    double x = item.Left;
                    if (item.Alignment != TQRItemAlignment::Left) {
                        // The room left beside the text: a width of 100 and a text of 60 leave 40,
                        // so right alignment shifts by 40 and centring by 20. A text wider than
                        // the item gives a negative value and starts left of it.
                        const double free = item.Width - canvas.TextWidth(utf8, size);
                        x += item.Alignment == TQRItemAlignment::Right ? free : free / 2;
                    }
                    canvas.Text(x, baseline, utf8, size, item.Color & 0xffffff);
                    baseline += size * 1.2;
                }
            }
            // Comes after the fill and the text, which need no pen.
            if (item.Pen == TQRPageItem::NoPen)
                continue;
            const TQRPenEntry &pen = document.Pens().at(item.Pen);
            const double right = item.Left + item.Width;
            const double bottom = item.Top + item.Height;
            // A line runs from the item's top left to its bottom right corner; frame flags are not
            // looked at for it.
            if (item.Kind == TQRItemKind::Line) {
                canvas.Line(item.Left, item.Top, right, bottom, pen.Width, pen.Color & 0xffffff);
                continue;
            }
            if (item.HasFlag(ifFrameTop))
                canvas.Line(item.Left, item.Top, right, item.Top, pen.Width, pen.Color & 0xffffff);
            if (item.HasFlag(ifFrameBottom))
                canvas.Line(item.Left, bottom, right, bottom, pen.Width, pen.Color & 0xffffff);
            if (item.HasFlag(ifFrameLeft))
                canvas.Line(item.Left, item.Top, item.Left, bottom, pen.Width, pen.Color & 0xffffff);
            if (item.HasFlag(ifFrameRight))
                canvas.Line(right, item.Top, right, bottom, pen.Width, pen.Color & 0xffffff);
        }
        if (!canvas.EndPage())
            return false;
    }
    return true;
}

#ifndef MOX_HAVE_LIBHARU
// Keeps callers linking when the build lacks the library.
bool WriteWithLibHaru(const TQRDocument &, const TFace &, const QString &, QString *error)
{
    if (error)
        *error = u"built without libharu"_s;
    return false;
}
#endif

#ifndef MOX_HAVE_PODOFO
bool WriteWithPodofo(const TQRDocument &, const TFace &, const QString &, QString *error)
{
    if (error)
        *error = u"built without PoDoFo"_s;
    return false;
}
#endif

} // namespace PdfLibraries
