#include "platform/reports/QRExportRTF.h"

#include "platform/reports/QRDocument.h"
#include "platform/reports/QRExportGrid.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int BodyMargin = 360; // twips: the body holds only page breaks and shape anchors
constexpr int EmuPerPoint = 12700;

int Twips(double points)
{
    return int(std::lround(points * 20));
}

// Text as RTF: ASCII as it is with the control characters escaped, every
// other character as a Unicode escape (UTF-16 units, signed) with "?" for
// readers that cannot show it.
QString RtfText(QStringView text)
{
    QString out;
    out.reserve(text.size() * 2);
    bool inUnicode = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            if (!inUnicode) {
                out += u"{\\uc1"_s;
                inUnicode = true;
            }
            out += u"\\u"_s + QString::number(qint16(u)) + u'?';
            continue;
        }
        if (inUnicode) {
            out += u'}';
            inUnicode = false;
        }
        switch (u) {
        case u'\\':
        case u'{':
        case u'}':
            out += u'\\';
            out += c;
            break;
        case u'\n':
            out += u"\\line "_s;
            break;
        case u'\t':
            out += u"\\tab "_s;
            break;
        default:
            if (u >= 0x20)
                out += c;
            break;
        }
    }
    if (inUnicode)
        out += u'}';
    return out;
}

// Colours in the BGR order drawing shapes take.
int ShapeColor(QRgb color)
{
    return qRed(color) | (qGreen(color) << 8) | (qBlue(color) << 16);
}

int LineDashing(Qt::PenStyle style)
{
    switch (style) {
    case Qt::DashLine:
        return 1;
    case Qt::DotLine:
        return 2;
    case Qt::DashDotLine:
        return 3;
    case Qt::DashDotDotLine:
        return 4;
    default:
        break;
    }
    return 0;
}

// The width of a one-line text in the widest font a reader may set it in,
// in points: CJK characters a full em, Latin capitals and digits as wide as
// in the common sans-serif substitutes, with a tenth to spare.
double WidestWidth(QStringView text, double fontSize)
{
    double ems = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isLowSurrogate())
            continue;
        if (u >= 0x80)
            ems += 1.0;
        else if (u == u' ')
            ems += 0.35;
        else if (c.isUpper() || u == u'@' || u == u'%')
            ems += 0.9;
        else
            ems += 0.65;
    }
    return ems * fontSize * 1.1;
}

class TRTFWriter
{
public:
    explicit TRTFWriter(const TQRDocument &document) : m_document(document) {}

    QByteArray Write()
    {
        // Colours first: the table precedes the pages that use it.
        for (int p = 0; p < m_document.PageCount(); ++p) {
            for (const TQRPageItem &item : m_document.Page(p).Items) {
                if (item.Kind == TQRItemKind::Text && !item.Text().isEmpty())
                    ColorIndex(item.Color);
            }
        }
        const QSizeF page = m_document.PageSize();
        const int width = Twips(page.width());
        const int height = Twips(page.height());
        const bool landscape = m_document.Landscape() || page.width() > page.height();

        m_rtf += u"{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1\n{\\fonttbl\n"_s;
        // A font by the family the pages were set in, the report's own name
        // as the alternative: a reader that has the family sets the texts
        // in the widths their frames were made for (a substitute for the
        // report's name is often wider, and texts then run into each other).
        for (int f = 0; f < m_document.Fonts().size(); ++f) {
            const TQRFontEntry &font = m_document.Fonts().at(f);
            const int charset = font.Charset >= 0 && font.Charset <= 255 ? font.Charset : 0;
            const QString installed = font.Font.family();
            const QString name = installed.isEmpty() ? font.Name : installed;
            m_rtf += u"{\\f%1\\fnil\\fcharset%2 "_s.arg(f).arg(charset) + RtfText(name);
            if (!font.Name.isEmpty() && font.Name != name)
                m_rtf += u"{\\*\\falt "_s + RtfText(font.Name) + u'}';
            m_rtf += u";}\n"_s;
        }
        if (m_document.Fonts().isEmpty())
            m_rtf += u"{\\f0\\fnil\\fcharset0 Arial;}\n"_s;
        m_rtf += u"}\n{\\colortbl;"_s;
        for (QRgb color : std::as_const(m_colors))
            m_rtf += u"\\red%1\\green%2\\blue%3;"_s.arg(qRed(color)).arg(qGreen(color)).arg(qBlue(color));
        m_rtf += u"}\n"_s;
        if (!m_document.Title().isEmpty())
            m_rtf += u"{\\info{\\title "_s + RtfText(m_document.Title()) + u"}}\n"_s;
        const QString margins = u"\\margl%1\\margr%1\\margt%1\\margb%1"_s.arg(BodyMargin);
        const QString section =
            u"\\sectd"_s + (landscape ? u"\\lndscpsxn"_s : QString())
            + u"\\pgwsxn%1\\pghsxn%2\\marglsxn%3\\margrsxn%3\\margtsxn%3\\margbsxn%3\n"_s.arg(width).arg(height).arg(
                BodyMargin);
        m_rtf += u"\\paperw%1\\paperh%2"_s.arg(width).arg(height) + margins + (landscape ? u"\\landscape"_s : QString())
                 + u"\n"_s + section;

        // A page per section: after a bare page break LibreOffice lets the
        // anchors of a full page's frames run onto a page of their own.
        for (int p = 0; p < m_document.PageCount(); ++p) {
            if (p > 0)
                m_rtf += u"\\sect"_s + section;
            WritePage(m_document.Page(p));
        }
        m_rtf += u"}\n"_s;
        return m_rtf.toLatin1();
    }

private:
    int ColorIndex(QRgb color)
    {
        color |= 0xff000000;
        const auto it = m_colorIndex.constFind(color);
        if (it != m_colorIndex.cend())
            return *it;
        m_colors.append(color);
        const int index = int(m_colors.size()); // 0 is the automatic colour
        m_colorIndex.insert(color, index);
        return index;
    }

    // The free room beside each text of a page: half the gap to the next
    // text of its line on either side (the neighbour may grow into the
    // other half), or all of it to the paper's edge. A reader draws frames
    // opaque: a frame grown over its neighbour would hide that one's text.
    void MeasureRoom(const TQRPreparedPage &page)
    {
        m_room.clear();
        const double tolerance = QRExportGrid::PositionTolerance(m_document);
        const double paperWidth = m_document.PageSize().width();
        for (const QRExportGrid::TTextLine &line : QRExportGrid::TextLines(page, tolerance)) {
            double reached = -1; // the right edge of the texts so far; none yet
            for (qsizetype i = 0; i < line.Items.size(); ++i) {
                const QRectF r = line.Items.at(i)->Rect().normalized();
                const double left = reached < 0 ? r.left() : (r.left() - reached) / 2;
                const double right = i + 1 < line.Items.size()
                                         ? (line.Items.at(i + 1)->Rect().normalized().left() - r.right()) / 2
                                         : paperWidth - r.right();
                m_room.insert(line.Items.at(i), {std::max(0.0, left), std::max(0.0, right)});
                reached = std::max(reached, r.right());
            }
        }
    }

    void WritePage(const TQRPreparedPage &page)
    {
        m_shapes.clear();
        MeasureRoom(page);
        for (const TQRPageItem &item : page.Items) {
            switch (item.Kind) {
            case TQRItemKind::Text:
                Fill(item);
                if (!item.Text().isEmpty())
                    WriteText(item);
                FrameSides(item);
                break;
            case TQRItemKind::Line:
                if (ValidPen(item.Pen))
                    Shape(20, item.Left, item.Top, item.Width, item.Height, item.Pen, 0);
                break;
            case TQRItemKind::Rectangle:
            case TQRItemKind::Ellipse: {
                const QRectF r = item.Rect().normalized();
                const bool fill = QRExport::VisibleFill(item.Background);
                if (ValidPen(item.Pen) || fill) {
                    Shape(item.Kind == TQRItemKind::Ellipse ? 3 : 1, r.left(), r.top(), r.width(), r.height(),
                          ValidPen(item.Pen) ? item.Pen : TQRPageItem::NoPen, fill ? item.Background : 0);
                }
                FrameSides(item);
                break;
            }
            case TQRItemKind::Box:
                Fill(item);
                FrameSides(item);
                break;
            case TQRItemKind::Picture:
                WritePicture(item);
                FrameSides(item);
                break;
            }
        }
        if (!m_shapes.isEmpty())
            m_rtf += u"{\\pard\\plain "_s + m_shapes + u"\\par}\n"_s;
    }

    bool ValidPen(quint16 pen) const { return pen != TQRPageItem::NoPen && pen < m_document.Pens().size(); }

    // A frame placed on the page; an exact height clips, otherwise the frame
    // is at least that high.
    static QString FramePosition(const QRectF &r, bool exactHeight)
    {
        const int height = std::max(1, Twips(r.height()));
        return u"\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh%4\\nowrap\\dxfrtext0\\dfrmtxtx0\\dfrmtxty0"_s
            .arg(std::max(0, Twips(r.left())))
            .arg(std::max(0, Twips(r.top())))
            .arg(std::max(1, Twips(r.width())))
            .arg(exactHeight ? -height : height);
    }

    void WriteText(const TQRPageItem &item)
    {
        QRectF r = item.Rect().normalized();
        double fontSize = 9;
        if (item.Font < m_document.Fonts().size())
            fontSize = m_document.Fonts().at(item.Font).SizePoints;
        if (!item.HasFlag(ifWordWrap)) {
            // Room to grow on the side the text grows to, as far as it is
            // free: a reader without the report's font sets the text in a
            // wider one, and a frame too narrow for it wraps the text.
            const double spare = std::max(fontSize * 2, WidestWidth(item.Text(), fontSize) - r.width());
            const TRoom room = m_room.value(&item);
            constexpr double Gap = 0.5;
            auto grow = [spare](double free) { return std::clamp(free - Gap, 0.0, spare); };
            double growLeft = 0;
            double growRight = 0;
            switch (item.Alignment) {
            case TQRItemAlignment::Left:
                growRight = grow(room.Right);
                break;
            case TQRItemAlignment::Right:
                growLeft = grow(room.Left);
                break;
            case TQRItemAlignment::Center:
                growLeft = growRight = std::min(grow(room.Left), grow(room.Right));
                break;
            }
            r.setLeft(std::max(0.0, r.left() - growLeft));
            r.setRight(r.right() + growRight);
        }
        QString format;
        switch (item.Alignment) {
        case TQRItemAlignment::Left:
            format = u"\\ql"_s;
            break;
        case TQRItemAlignment::Right:
            format = u"\\qr"_s;
            break;
        case TQRItemAlignment::Center:
            format = u"\\qc"_s;
            break;
        }
        format += u"\\sb0\\sa0"_s;
        if (item.Font < m_document.Fonts().size()) {
            const TQRFontEntry &font = m_document.Fonts().at(item.Font);
            // The font for Chinese text too, which a reader otherwise sets in its own.
            format += u"\\f%1\\af%1\\dbch\\af%1\\loch\\f%1\\fs%2"_s.arg(item.Font).arg(
                std::max(1, int(std::lround(font.SizePoints * 2))));
            if (font.Style.testFlag(TFont::fsBold))
                format += u"\\b"_s;
            if (font.Style.testFlag(TFont::fsItalic))
                format += u"\\i"_s;
            if (font.Style.testFlag(TFont::fsUnderline))
                format += u"\\ul"_s;
            if (font.Style.testFlag(TFont::fsStrikeOut))
                format += u"\\strike"_s;
        }
        format += u"\\cf%1"_s.arg(ColorIndex(item.Color));
        m_rtf += u"{\\pard\\plain"_s + FramePosition(r, item.HasFlag(ifClip)) + format + u' ' + RtfText(item.Text())
                 + u"\\par}\n"_s;
    }

    void WritePicture(const TQRPageItem &item)
    {
        if (item.Picture < 0 || item.Picture >= m_document.Pictures().size())
            return;
        const QImage &image = m_document.Pictures().at(item.Picture);
        if (image.isNull())
            return;
        QString &hex = m_pictureHex[item.Picture];
        if (hex.isEmpty()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                return;
            const QByteArray digits = png.toHex();
            hex.reserve(digits.size() + digits.size() / 128 + 1);
            for (qsizetype i = 0; i < digits.size(); i += 128)
                hex += QString::fromLatin1(digits.mid(i, 128)) + u'\n';
        }
        const QRectF r = item.Rect().normalized();
        m_rtf += u"{\\pard\\plain"_s + FramePosition(r, true)
                 + u"{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\n"_s.arg(image.width())
                       .arg(image.height())
                       .arg(Twips(r.width()))
                       .arg(Twips(r.height()))
                 + hex + u"}\\par}\n"_s;
    }

    void Fill(const TQRPageItem &item)
    {
        if (!QRExport::VisibleFill(item.Background))
            return;
        const QRectF r = item.Rect().normalized();
        Shape(1, r.left(), r.top(), r.width(), r.height(), TQRPageItem::NoPen, item.Background);
    }

    void FrameSides(const TQRPageItem &item)
    {
        if ((item.Flags & ifFrameSides) == 0 || !ValidPen(item.Pen))
            return;
        const QRectF r = item.Rect().normalized();
        if (item.HasFlag(ifFrameTop))
            Shape(20, r.left(), r.top(), r.width(), 0, item.Pen, 0);
        if (item.HasFlag(ifFrameBottom))
            Shape(20, r.left(), r.bottom(), r.width(), 0, item.Pen, 0);
        if (item.HasFlag(ifFrameLeft))
            Shape(20, r.left(), r.top(), 0, r.height(), item.Pen, 0);
        if (item.HasFlag(ifFrameRight))
            Shape(20, r.right(), r.top(), 0, r.height(), item.Pen, 0);
    }

    // A drawing shape on the page, behind the text: 1 rectangle, 3 ellipse,
    // 20 line (from the corner (left, top) by width and height).
    void Shape(int type, double left, double top, double width, double height, quint16 pen, QRgb fill)
    {
        const double right = left + width;
        const double bottom = top + height;
        ++m_shapeId;
        m_shapes +=
            u"{\\shp{\\*\\shpinst\\shpleft%1\\shptop%2\\shpright%3\\shpbottom%4"_s.arg(Twips(std::min(left, right)))
                .arg(Twips(std::min(top, bottom)))
                .arg(Twips(std::max(left, right)))
                .arg(Twips(std::max(top, bottom)))
            + u"\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz%1\\shplid%2"_s
                  .arg(m_shapeId)
                  .arg(1024 + m_shapeId)
            + u"{\\sp{\\sn shapeType}{\\sv %1}}"_s.arg(type);
        if (type == 20) {
            if (width < 0)
                m_shapes += u"{\\sp{\\sn fFlipH}{\\sv 1}}"_s;
            if (height < 0)
                m_shapes += u"{\\sp{\\sn fFlipV}{\\sv 1}}"_s;
        }
        if (qAlpha(fill) != 0 && type != 20)
            m_shapes += u"{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv %1}}"_s.arg(ShapeColor(fill));
        else
            m_shapes += u"{\\sp{\\sn fFilled}{\\sv 0}}"_s;
        if (pen != TQRPageItem::NoPen) {
            const TQRPenEntry &entry = m_document.Pens().at(pen);
            m_shapes += u"{\\sp{\\sn fLine}{\\sv 1}}{\\sp{\\sn lineColor}{\\sv %1}}{\\sp{\\sn lineWidth}{\\sv %2}}"_s
                            .arg(ShapeColor(entry.Color))
                            .arg(int(std::lround(std::max(0.25f, entry.Width) * EmuPerPoint)))
                        + u"{\\sp{\\sn lineDashing}{\\sv %1}}"_s.arg(LineDashing(entry.Style));
        } else {
            m_shapes += u"{\\sp{\\sn fLine}{\\sv 0}}"_s;
        }
        m_shapes += u"}}"_s;
    }

    struct TRoom
    {
        double Left = 0;
        double Right = 0;
    };

    const TQRDocument &m_document;
    QHash<const TQRPageItem *, TRoom> m_room; // of the page being written
    QString m_rtf;
    QString m_shapes;
    int m_shapeId = 0;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QHash<qint32, QString> m_pictureHex;
};

} // namespace

TQRRTFExportFilter::TQRRTFExportFilter(const QString &fileName, QObject *parent) : TQRExportFilter(fileName, parent) {}

TQRRTFExportFilter::~TQRRTFExportFilter() = default;

QString TQRRTFExportFilter::DisplayName()
{
    return u"RTF Document"_s;
}

QString TQRRTFExportFilter::DefaultExtension()
{
    return u"rtf"_s;
}

void TQRRTFExportFilter::WriteDocument(QIODevice &device, const TQRDocument &document)
{
    device.write(TRTFWriter(document).Write());
}

TQRRTFFilter::TQRRTFFilter(TComponent *owner)
    : TQRExportFilterComponent(owner, TQRExportFilterEntry::Of<TQRRTFExportFilter>())
{}

TQRRTFFilter::~TQRRTFFilter() = default;
