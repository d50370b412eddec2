/*
 * Paints the store's button pictures with QPainter and packs them as bitmap resources. Draw picks
 * a drawing function by number and runs it on a transparent square canvas of Size pixels. Flatten
 * then turns that canvas into an opaque picture, in which each pixel is either the transparent
 * colour or the drawing blended onto the face colour. ToResource is a separate step that encodes
 * such a picture as BMP and cuts the file header off. The drawing functions work directly in
 * canvas pixels, with y growing downwards, and paint from back to front, so the order of their
 * calls decides what covers what.
 */
#include "outside/images/ButtonGlyphs.h"

#include "outside/images/MoxImg.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace ButtonGlyphs {

namespace {

// Antialiased edges are laid on the face colour of a button; pixels that are
// mostly empty become the transparent colour.
constexpr QRgb FaceColor = 0xFFF0F0F0;
// Alpha from 0 to 255: at 95 a pixel becomes the transparent colour, at 96, about 38 % cover, it
// is kept and blended. A higher value thins slanted and round edges, a lower one leaves a fringe
// close to the face colour.
constexpr int OpaqueFrom = 96;

void DrawLookup(QPainter &p)
{
    p.setPen(QPen(QColor(0x40, 0x48, 0x58), 1.6));
    p.setBrush(QColor(0xCF, 0xE6, 0xFF));
    p.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
    // The handle is drawn after the lens and starts on its rim, so its round cap covers the joint.
    p.setPen(QPen(QColor(0x5A, 0x3C, 0x1E), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.0, 10.0), QPointF(13.8, 13.8));
}

void DrawCalendar(QPainter &p)
{
    // Edges lie on half pixels: a pen 1.0 wide centred on 1.5 fills exactly the pixel from 1 to 2.
    // On whole coordinates antialiasing would smear the line over two pixels.
    const QRectF sheet(1.5, 2.5, 13.0, 12.0);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    // The red head starts at 2.0, where the outline's inner side ends, so it does not paint over
    // the outline.
    p.fillRect(QRectF(2.0, 3.0, 12.0, 3.0), QColor(0xD0, 0x30, 0x30));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.0, 1.0), QPointF(5.0, 4.0));
    p.drawLine(QPointF(11.0, 1.0), QPointF(11.0, 4.0));
    // Days are 2 x 2 pixels at a step of 3: columns start at x 3, 6, 9 and 12, rows at y 8 and 11.
    // The last column ends at 14, just inside the outline. The one red day is at (9, 11).
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QColor day = row == 1 && column == 2 ? QColor(0xD0, 0x30, 0x30) : QColor(0x70, 0x70, 0x70);
            p.fillRect(QRect(3 + 3 * column, 8 + 3 * row, 2, 2), day);
        }
    }
}

void DrawEllipsis(QPainter &p)
{
    // Whole-pixel rectangles stay sharp under antialiasing. The dots cover 3 to 5, 7 to 9 and 11
    // to 13, which leaves 3 pixels free on either side.
    for (int x : {3, 7, 11})
        p.fillRect(QRect(x, 10, 2, 2), Qt::black);
}

void DrawFolder(QPainter &p)
{
    p.setPen(QPen(QColor(0x9A, 0x7A, 0x20), 1.0));
    p.setBrush(QColor(0xE8, 0xB8, 0x40));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.0, 3.5);
    back.lineTo(7.5, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The front is painted over the back and leans to the right, so that the folder looks open;
    // both share the lower left corner (1.5, 13.5).
    p.setBrush(QColor(0xF8, 0xD8, 0x70));
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(3.5, 7.5);
    front.lineTo(15.0, 7.5);
    front.lineTo(13.0, 13.5);
    front.closeSubpath();
    p.drawPath(front);
}

void DrawDropDown(QPainter &p)
{
    // Without a pen the triangle keeps its exact size of 8 x 4.5; an outline would add half its
    // width on each side.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF{QPointF(4.0, 6.0), QPointF(12.0, 6.0), QPointF(8.0, 10.5)});
}

void DrawClear(QPainter &p)
{
    // Round caps reach half the pen width past the end points, so the cross spans about 2.9 to
    // 13.1 rather than 4 to 12.
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.0, 4.0), QPointF(12.0, 12.0));
    p.drawLine(QPointF(12.0, 4.0), QPointF(4.0, 12.0));
}

// ---- the report tool bar's glyphs

const QColor Ink(0x30, 0x30, 0x38);

// A sheet with a folded corner, its inside filled with paper.
void DrawSheet(QPainter &p, const QRectF &r, const QColor &paper = Qt::white)
{
    // The top right corner is cut off 3.5 pixels along both sides, so r has to be wider and higher
    // than that; the smallest sheet drawn here is 7 x 5.
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - 3.5, r.top());
    sheet.lineTo(r.right(), r.top() + 3.5);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    // Pen and brush stay set on the painter after the call, so a caller that needs others has to
    // set them before it draws on.
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(paper);
    p.drawPath(sheet);
    // The two lines meet at the inner corner of the cut and make the folded flap.
    p.drawLine(QPointF(r.right() - 3.5, r.top()), QPointF(r.right() - 3.5, r.top() + 3.5));
    p.drawLine(QPointF(r.right() - 3.5, r.top() + 3.5), QPointF(r.right(), r.top() + 3.5));
}

// The part that DrawPrint and DrawPrinterSetup share. The sheet going in ends at y 6.5, the body's
// top edge; the sheet coming out is painted last over the body and hangs 2.5 pixels below it.
void DrawPrinterBody(QPainter &p)
{
    DrawSheet(p, QRectF(4.5, 1.5, 7.0, 5.0));
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(0xB8, 0xC0, 0xCC));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13.0, 5.5), 1.2, 1.2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7.0, 4.0));
    p.fillRect(QRectF(12.0, 8.0, 1.5, 1.2), QColor(0x30, 0xB0, 0x30));
}

void DrawPrint(QPainter &p)
{
    DrawPrinterBody(p);
    p.setPen(QPen(Ink, 0.8));
    // Both lines lie on the sheet coming out, which spans y 10.5 to 14.5.
    p.drawLine(QPointF(5.5, 12.0), QPointF(10.5, 12.0));
    p.drawLine(QPointF(5.5, 13.5), QPointF(9.0, 13.5));
}

void DrawPrinterSetup(QPainter &p)
{
    DrawPrinterBody(p);
    // A gear over the printer's corner.
    const QPointF c(11.5, 11.5);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2.0, Qt::SolidLine, Qt::FlatCap));
    // Each line runs through the centre and so makes two opposite teeth: four lines, 45 degrees
    // apart, give eight. For i = 1, d is about (2.97, 2.97). The radius of 4.2 keeps the teeth
    // within the canvas, as 11.5 + 4.2 is 15.7.
    for (int i = 0; i < 4; ++i) {
        const double a = i * 3.14159265 / 4;
        const QPointF d(std::cos(a) * 4.2, std::sin(a) * 4.2);
        p.drawLine(c - d, c + d);
    }
    // The hub is painted after the teeth to hide where their lines cross; only their outer ends
    // remain visible.
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.0));
    p.setBrush(QColor(0xE0, 0xA0, 0x30));
    p.drawEllipse(c, 2.8, 2.8);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 1.0, 1.0);
}

void DrawPreview(QPainter &p)
{
    DrawSheet(p, QRectF(1.5, 0.5, 10.0, 13.0));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.8));
    for (double y : {4.0, 6.0, 8.0})
        p.drawLine(QPointF(3.0, y), QPointF(9.5, y));
    p.setPen(QPen(QColor(0x30, 0x40, 0x60), 1.5));
    // The lens is about three quarters opaque, so the text lines show through. Where it hangs over
    // the sheet's right edge its alpha of 192 is still above OpaqueFrom, so Flatten keeps it.
    p.setBrush(QColor(0xCF, 0xE6, 0xFF, 0xC0));
    p.drawEllipse(QPointF(9.0, 9.0), 3.3, 3.3);
    p.setPen(QPen(QColor(0x5A, 0x3C, 0x1E), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5, 11.5), QPointF(14.5, 14.5));
}

void DrawChart(QPainter &p)
{
    p.setPen(QPen(Ink, 1.0));
    p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
    const QColor colours[] = {QColor(0x30, 0x70, 0xD0), QColor(0xE0, 0x60, 0x30), QColor(0x30, 0xA0, 0x40)};
    const double heights[] = {6.0, 11.0, 8.0};
    // Bars start at x 3.5, 7.3 and 11.1, with a gap of 1.0 between them. As y grows downwards, the
    // top is the base line minus the height: 14 - 11 = 3 for the tallest.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        p.drawRect(QRectF(3.5 + 3.8 * i, 14.0 - heights[i], 2.8, heights[i]));
    }
}

void DrawPicture(QPainter &p)
{
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(0xC8, 0xE4, 0xFF));
    p.drawRect(QRectF(1.5, 2.5, 13.0, 11.0));
    // The sun and hills have no outline. The hills end at y 13.0, where the frame's line begins,
    // and the second one covers the foot of the first.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xC0, 0x20));
    p.drawEllipse(QPointF(11.0, 5.5), 1.6, 1.6);
    p.setBrush(QColor(0x40, 0x90, 0x40));
    p.drawPolygon(QPolygonF{QPointF(2.0, 13.0), QPointF(6.5, 6.5), QPointF(10.0, 13.0)});
    p.setBrush(QColor(0x60, 0xA8, 0x50));
    p.drawPolygon(QPolygonF{QPointF(7.0, 13.0), QPointF(10.5, 8.5), QPointF(14.0, 13.0)});
}

// A sheet with a coloured band at its foot that carries a mark.
void DrawMarkedSheet(QPainter &p, const QColor &colour, const std::function<void(QPainter &)> &mark)
{
    DrawSheet(p, QRectF(2.5, 0.5, 11.0, 15.0));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 6.5, 11.0, 8.0), 1.0, 1.0);
    // The mark starts with this white pen and no brush. It draws in canvas coordinates, not
    // relative to the band, so it has to stay within x 0.5 to 11.5 and y 6.5 to 14.5.
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    mark(p);
}

void DrawWordFile(QPainter &p)
{
    DrawMarkedSheet(p, QColor(0x2B, 0x57, 0x9A), [](QPainter &q) {
        q.drawPolyline(QPolygonF{QPointF(2.0, 8.5), QPointF(3.8, 12.8), QPointF(6.0, 9.5), QPointF(8.2, 12.8),
                                 QPointF(10.0, 8.5)});
    });
}

void DrawExcelFile(QPainter &p)
{
    p.setPen(QPen(QColor(0x60, 0x90, 0x60), 0.8));
    DrawSheet(p, QRectF(2.5, 0.5, 11.0, 15.0));
    // The grid ends at y 6.0, above the band.
    p.setPen(QPen(QColor(0x70, 0xA0, 0x70), 0.8));
    for (double x : {8.0, 10.5})
        p.drawLine(QPointF(x, 2.0), QPointF(x, 6.0));
    p.drawLine(QPointF(4.0, 4.0), QPointF(12.5, 4.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x21, 0x73, 0x46));
    // The same band as in DrawMarkedSheet, repeated here: a change to its place or size has to be
    // made in both to keep the file glyphs alike.
    p.drawRoundedRect(QRectF(0.5, 6.5, 11.0, 8.0), 1.0, 1.0);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 8.5), QPointF(8.5, 12.8));
    p.drawLine(QPointF(8.5, 8.5), QPointF(3.5, 12.8));
}

void DrawHtmlFile(QPainter &p)
{
    DrawMarkedSheet(p, QColor(0xE0, 0x6A, 0x20), [](QPainter &q) {
        // The two brackets mirror each other about x 6, the middle of the band.
        q.drawPolyline(QPolygonF{QPointF(4.5, 8.5), QPointF(2.0, 10.6), QPointF(4.5, 12.7)});
        q.drawPolyline(QPolygonF{QPointF(7.5, 8.5), QPointF(10.0, 10.6), QPointF(7.5, 12.7)});
    });
}

void DrawTextFile(QPainter &p)
{
    DrawSheet(p, QRectF(2.5, 0.5, 11.0, 15.0));
    p.setPen(QPen(Ink, 1.0));
    // The last line stops at 9.0 instead of 11.5, as the end of a paragraph does. The comparison
    // with 12.5 is exact, because y holds that very literal.
    for (double y : {5.0, 7.5, 10.0, 12.5})
        p.drawLine(QPointF(4.5, y), QPointF(y == 12.5 ? 9.0 : 11.5, y));
}

void DrawFax(QPainter &p)
{
    DrawSheet(p, QRectF(6.5, 0.5, 7.0, 7.0));
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(0xB8, 0xC0, 0xCC));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13.0, 8.0), 1.0, 1.0);
    p.setBrush(QColor(0x70, 0x78, 0x88));
    // The handset is painted after the body because it stands 3 pixels above the body and overlaps
    // it.
    p.drawRoundedRect(QRectF(2.5, 3.5, 3.0, 10.0), 1.2, 1.2);
    // Keys start at x 7.5, 9.7 and 11.9 and at y 9.0 and 11.2; the last one ends at (13.3, 12.6),
    // inside the body.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            p.fillRect(QRectF(7.5 + 2.2 * column, 9.0 + 2.2 * row, 1.4, 1.4), Ink);
    }
}

void DrawMail(QPainter &p)
{
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(0xFF, 0xF4, 0xD0));
    p.drawRect(QRectF(1.5, 3.5, 13.0, 9.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(1.5, 3.5), QPointF(8.0, 9.0), QPointF(14.5, 3.5)});
}

void DrawDesign(QPainter &p)
{
    DrawSheet(p, QRectF(1.5, 0.5, 10.0, 13.0));
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0.8, Qt::DashLine));
    p.drawRect(QRectF(3.5, 3.5, 5.0, 4.0));
    // A pencil from the lower right.
    p.save();
    // The pencil is described upright around its own origin. Moving before turning puts that
    // origin at (11, 10) whatever the angle; the other way round, the offset would be turned too.
    p.translate(11.0, 10.0);
    p.rotate(45);
    p.setPen(QPen(Ink, 0.8));
    p.setBrush(QColor(0xF0, 0xB0, 0x30));
    p.drawRect(QRectF(-1.6, -6.0, 3.2, 8.0));
    p.setBrush(QColor(0xE8, 0xC8, 0x98));
    p.drawPolygon(QPolygonF{QPointF(-1.6, -6.0), QPointF(1.6, -6.0), QPointF(0.0, -9.0)});
    p.setBrush(QColor(0xE0, 0x70, 0x80));
    p.drawRect(QRectF(-1.6, 2.0, 3.2, 1.8));
    p.restore();
}

void DrawMargins(QPainter &p)
{
    DrawSheet(p, QRectF(2.5, 0.5, 11.0, 15.0));
    // Qt measures dashes in pen widths, so another width also changes the dash length.
    p.setPen(QPen(QColor(0x30, 0x70, 0xD0), 1.0, Qt::DashLine));
    p.drawLine(QPointF(5.0, 1.5), QPointF(5.0, 14.5));
    p.drawLine(QPointF(3.5, 4.0), QPointF(12.5, 4.0));
    p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 9.0), QPointF(11.0, 9.0));
    p.drawPolyline(QPolygonF{QPointF(8.5, 7.0), QPointF(6.5, 9.0), QPointF(8.5, 11.0)});
}

void DrawExit(QPainter &p)
{
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(0xA0, 0x70, 0x40));
    p.drawRect(QRectF(1.5, 1.5, 8.0, 13.0));
    p.setBrush(QColor(0xE8, 0xD0, 0xA0));
    // The door leaf hangs on the frame's left side; its free edge reaches down to 15.5, below the
    // frame, which makes it look ajar.
    p.drawPolygon(QPolygonF{QPointF(1.5, 1.5), QPointF(6.5, 3.0), QPointF(6.5, 15.5), QPointF(1.5, 14.5)});
    p.fillRect(QRectF(5.0, 8.0, 1.0, 1.5), Ink);
    p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(8.5, 8.0), QPointF(14.5, 8.0));
    p.drawPolyline(QPolygonF{QPointF(12.0, 5.5), QPointF(14.5, 8.0), QPointF(12.0, 10.5)});
}

// The drawing on the transparent colour, edges laid on the face colour.
QImage Flatten(const QImage &drawing)
{
    QImage result(drawing.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawing.height(); ++y) {
        // Reading pixels as QRgb needs a format of 32 bits, and the blend below needs
        // premultiplied colours; Draw creates its canvas that way.
        const auto *in = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < drawing.width(); ++x) {
            const QRgb pixel = in[x]; // premultiplied
            const int alpha = qAlpha(pixel);
            if (alpha < OpaqueFrom) {
                out[x] = TransparentColor;
                continue;
            }
            // The channel already carries its alpha, so only the face colour is weighted. Black at
            // alpha 128 gives 0 + 240 * 127 / 255 = 119; at alpha 255 the channel stays as it is.
            // The sum cannot pass 255, as a premultiplied channel is at most alpha.
            const auto over = [alpha](int premultiplied, int face) {
                return premultiplied + face * (255 - alpha) / 255;
            };
            out[x] = qRgb(over(qRed(pixel), qRed(FaceColor)), over(qGreen(pixel), qGreen(FaceColor)),
                          over(qBlue(pixel), qBlue(FaceColor)));
        }
    }
    return result;
}

} // namespace

QImage Draw(int number)
{
    void (*draw)(QPainter &) = nullptr;
    // A new picture needs its number in MoxImg::Picture, a drawing function and a case here;
    // without the case it comes out as a null picture.
    switch (number) {
    case MoxImg::Lookup:
        draw = DrawLookup;
        break;
    case MoxImg::Calendar:
        draw = DrawCalendar;
        break;
    case MoxImg::Ellipsis:
        draw = DrawEllipsis;
        break;
    case MoxImg::Folder:
        draw = DrawFolder;
        break;
    case MoxImg::DropDown:
        draw = DrawDropDown;
        break;
    case MoxImg::Clear:
        draw = DrawClear;
        break;
    case MoxImg::PrinterSetup:
        draw = DrawPrinterSetup;
        break;
    case MoxImg::Print:
        draw = DrawPrint;
        break;
    case MoxImg::Preview:
        draw = DrawPreview;
        break;
    case MoxImg::Chart:
        draw = DrawChart;
        break;
    case MoxImg::Picture:
        draw = DrawPicture;
        break;
    case MoxImg::WordFile:
        draw = DrawWordFile;
        break;
    case MoxImg::ExcelFile:
        draw = DrawExcelFile;
        break;
    case MoxImg::HtmlFile:
        draw = DrawHtmlFile;
        break;
    case MoxImg::TextFile:
        draw = DrawTextFile;
        break;
    case MoxImg::Fax:
        draw = DrawFax;
        break;
    case MoxImg::Mail:
        draw = DrawMail;
        break;
    case MoxImg::Design:
        draw = DrawDesign;
        break;
    case MoxImg::Margins:
        draw = DrawMargins;
        break;
    case MoxImg::Exit:
        draw = DrawExit;
        break;
    default:
        return {};
    }
    QImage drawing(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    drawing.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the canvas before
        // Flatten reads it.
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        // The store's readers take the bottom-left pixel for the transparent colour, so a drawing
        // function has to leave pixel (0, 15) empty.
        draw(painter);
    }
    return Flatten(drawing);
}

QByteArray ToResource(const QImage &picture)
{
    constexpr qsizetype FileHeaderSize = 14;
    QByteArray file;
    QBuffer buffer(&file);
    // An empty array tells the caller that encoding failed.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP"))
        return {};
    // What remains begins with the BITMAPINFOHEADER. A 16 x 16 glyph at 24 bits takes 40 + 16 * 48
    // = 808 bytes, its rows needing no padding.
    return file.mid(FileHeaderSize);
}

} // namespace ButtonGlyphs
