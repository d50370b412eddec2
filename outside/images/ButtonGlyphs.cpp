#include "outside/images/ButtonGlyphs.h"

#include "outside/images/MoxImg.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace ButtonGlyphs {

namespace {

// Antialiased edges are laid on the face colour of a button; pixels that are
// mostly empty become the transparent colour.
constexpr QRgb FaceColor = 0xFFF0F0F0;
constexpr int OpaqueFrom = 96;

void DrawLookup(QPainter &p)
{
    p.setPen(QPen(QColor(0x40, 0x48, 0x58), 1.6));
    p.setBrush(QColor(0xCF, 0xE6, 0xFF));
    p.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
    p.setPen(QPen(QColor(0x5A, 0x3C, 0x1E), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.0, 10.0), QPointF(13.8, 13.8));
}

void DrawCalendar(QPainter &p)
{
    const QRectF sheet(1.5, 2.5, 13.0, 12.0);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.fillRect(QRectF(2.0, 3.0, 12.0, 3.0), QColor(0xD0, 0x30, 0x30));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.0, 1.0), QPointF(5.0, 4.0));
    p.drawLine(QPointF(11.0, 1.0), QPointF(11.0, 4.0));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QColor day = row == 1 && column == 2 ? QColor(0xD0, 0x30, 0x30)
                                                       : QColor(0x70, 0x70, 0x70);
            p.fillRect(QRect(3 + 3 * column, 8 + 3 * row, 2, 2), day);
        }
    }
}

void DrawEllipsis(QPainter &p)
{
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
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF{QPointF(4.0, 6.0), QPointF(12.0, 6.0), QPointF(8.0, 10.5)});
}

void DrawClear(QPainter &p)
{
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.0, 4.0), QPointF(12.0, 12.0));
    p.drawLine(QPointF(12.0, 4.0), QPointF(4.0, 12.0));
}

// The drawing on the transparent colour, edges laid on the face colour.
QImage Flatten(const QImage &drawing)
{
    QImage result(drawing.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawing.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < drawing.width(); ++x) {
            const QRgb pixel = in[x]; // premultiplied
            const int alpha = qAlpha(pixel);
            if (alpha < OpaqueFrom) {
                out[x] = TransparentColor;
                continue;
            }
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
    default:
        return {};
    }
    QImage drawing(Size, Size, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    return Flatten(drawing);
}

QByteArray ToResource(const QImage &picture)
{
    constexpr qsizetype FileHeaderSize = 14;
    QByteArray file;
    QBuffer buffer(&file);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP"))
        return {};
    return file.mid(FileHeaderSize);
}

} // namespace ButtonGlyphs
