/*
 * Turns a prepared document into one self-contained HTML page in Big5, with pictures embedded as
 * data URIs. Two filters share THTMLWriter: one puts fonts and common rules in a style sheet, the
 * other repeats them in each element's style attribute. Write emits the head, then a div per page,
 * and WriteItem sends each item to the code for its kind. Elements are placed absolutely in points
 * within their page, and all of them start through Open, which adds the box and the mode's common
 * styles.
 */
#include "platform/reports/QRExportHTML.h"

#include "platform/os/Big5.h"
#include "platform/reports/QRDocument.h"

#include <QBuffer>
#include <QIODevice>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using QRExport::PointText;

QString Pt(double points)
{
    return PointText(points) + u"pt"_s;
}

QString CssColor(QRgb color)
{
    // The mask drops alpha and the padding keeps six digits: 0xFF00FF80 becomes "#00ff80".
    return u"#%1"_s.arg(uint(color & 0xFFFFFF), 6, 16, QChar(u'0'));
}

// Text for HTML: markup characters as entities, characters code page 950
// cannot hold as character references.
QString Escape(QStringView text)
{
    // One test of the whole text spares the test per character below in the common case that
    // everything fits the code page.
    const bool encodable = Big5::canEncode(text);
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            continue;
        case u'<':
            out += u"&lt;"_s;
            continue;
        case u'>':
            out += u"&gt;"_s;
            continue;
        case u'"':
            out += u"&quot;"_s;
            continue;
        default:
            break;
        }
        // Other control characters, carriage return included, are dropped; newline and tab stay,
        // as text is shown with preserved white space.
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
            continue;
        if (encodable || c.unicode() < 0x80) {
            out += c;
            continue;
        }
        // A character beyond the 16-bit range takes two QChars and must be tested and written as
        // one: the pair for U+1F600 becomes "&#128512;".
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QStringView one = text.mid(i, pair ? 2 : 1);
        if (Big5::canEncode(one)) {
            out += one;
        } else {
            const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
            out += u"&#%1;"_s.arg(quint32(code));
        }
        // The low surrogate went out with its partner; without this step the loop would write it a
        // second time.
        if (pair)
            ++i;
    }
    return out;
}

QString BorderStyle(Qt::PenStyle style)
{
    // CSS borders have no dash-dot styles, so those pens fall back to dashed. Pen styles not named
    // here come out solid.
    switch (style) {
    case Qt::DotLine:
        return u"dotted"_s;
    case Qt::DashLine:
    case Qt::DashDotLine:
    case Qt::DashDotDotLine:
        return u"dashed"_s;
    default:
        break;
    }
    return u"solid"_s;
}

// Writes the pages; with inline styles every element carries its whole style,
// otherwise fonts and the common parts are classes of a style sheet.
class THTMLWriter
{
public:
    THTMLWriter(const TQRDocument &document, bool inlineStyles)
        : m_document(document), m_inline(inlineStyles), m_pictures(document.Pictures().size())
    {}

    // Builds the whole text in m_html and moves it out at the end, so a writer is good for one
    // call.
    QString Write()
    {
        const QSizeF page = m_document.PageSize();
        m_html += u"<!DOCTYPE html>\n<html>\n<head>\n"
                  u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">\n<title>"_s
                  + Escape(m_document.Title()) + u"</title>\n"_s;
        if (!m_inline) {
            m_html += u"<style type=\"text/css\">\n"
                      u"body { margin: 0; padding: 0; background: #ffffff; }\n"
                      u"div.page { position: relative; overflow: hidden; margin: 0; padding: 0; width: "_s
                      + Pt(page.width()) + u"; height: "_s + Pt(page.height())
                      + u"; background: #ffffff; page-break-after: always; }\n"
                        u".i { position: absolute; margin: 0; padding: 0; box-sizing: border-box; }\n"
                        u".t { white-space: pre; line-height: 1.2; }\n"_s;
            // The class number is the index into the document's font list; WriteText builds the
            // same "f" names from item.Font.
            for (int f = 0; f < m_document.Fonts().size(); ++f)
                m_html += u".f%1 { "_s.arg(f) + FontStyle(f) + u" }\n"_s;
            m_html += u"</style>\n"_s;
        }
        // Without a style sheet the body needs its own zero margin, or the browser's default would
        // shift the pages.
        m_html += u"</head>\n<body"_s + (m_inline ? u" style=\"margin: 0; padding: 0\""_s : QString()) + u">\n"_s;
        for (int p = 0; p < m_document.PageCount(); ++p) {
            m_html += u"<div class=\"page\" id=\"page%1\""_s.arg(p + 1);
            if (m_inline) {
                m_html += u" style=\"position: relative; overflow: hidden; margin: 0; padding: 0; width: "_s
                          + Pt(page.width()) + u"; height: "_s + Pt(page.height())
                          + u"; background: #ffffff; page-break-after: always\""_s;
            }
            m_html += u">\n"_s;
            for (const TQRPageItem &item : m_document.Page(p).Items)
                WriteItem(item);
            m_html += u"</div>\n"_s;
        }
        m_html += u"</body>\n</html>\n"_s;
        return std::move(m_html);
    }

private:
    QString FontStyle(int index) const
    {
        const TQRFontEntry &font = m_document.Fonts().at(index);
        // Single-quoted names: the style may stand in a double-quoted attribute.
        auto quoted = [](QString name) -> QString {
            // A quote or backslash in a font name would end the CSS string or the surrounding
            // style attribute early, so these are removed rather than escaped.
            name.remove(u'\'');
            name.remove(u'"');
            name.remove(u'\\');
            return u'\'' + Escape(name) + u'\'';
        };
        QString families = quoted(font.Name);
        // The report's font name comes first and the family of the QFont is the fallback, named
        // only when it differs.
        const QString installed = font.Font.family();
        if (!installed.isEmpty() && installed != font.Name)
            families += u", "_s + quoted(installed);
        QString style = u"font-family: "_s + families + u", serif; font-size: "_s + Pt(font.SizePoints) + u';';
        if (font.Style.testFlag(TFont::fsBold))
            style += u" font-weight: bold;"_s;
        if (font.Style.testFlag(TFont::fsItalic))
            style += u" font-style: italic;"_s;
        const bool underline = font.Style.testFlag(TFont::fsUnderline);
        const bool strike = font.Style.testFlag(TFont::fsStrikeOut);
        // Both effects belong in one text-decoration declaration, since a second one would
        // override the first.
        if (underline || strike) {
            style += u" text-decoration:"_s + (underline ? u" underline"_s : QString())
                     + (strike ? u" line-through"_s : QString()) + u';';
        }
        return style;
    }

    QString Border(quint16 pen) const
    {
        const TQRPenEntry &entry = m_document.Pens().at(pen);
        // Thin pens are raised to 0.75pt, which is one CSS pixel, so a width of 0.25 still gives a
        // visible border. The pen index must have been checked by the caller.
        return Pt(std::max(0.75f, entry.Width)) + u' ' + BorderStyle(entry.Style) + u' ' + CssColor(entry.Color);
    }

    // The opening of an absolutely positioned element with its box.
    void Open(const QString &tag, const QString &classes, const QRectF &box, const QString &style)
    {
        // The tag is left without its closing bracket, so that callers can add attributes such as
        // src before they write it.
        m_html += u'<' + tag;
        QString all = u"left: "_s + Pt(box.left()) + u"; top: "_s + Pt(box.top()) + u"; width: "_s + Pt(box.width())
                      + u"; height: "_s + Pt(box.height()) + u';';
        if (!style.isEmpty())
            all += u' ' + style;
        // With a style sheet the class "i" supplies these common rules; inline they have to
        // precede the box in each element.
        if (m_inline)
            all = u"position: absolute; margin: 0; padding: 0; box-sizing: border-box; "_s + all;
        else
            m_html += u" class=\"i"_s + (classes.isEmpty() ? QString() : u' ' + classes) + u'"';
        m_html += u" style=\""_s + all + u'"';
    }

    QString FrameSides(const TQRPageItem &item) const
    {
        // The pen index is checked here because Border reads the list unchecked. Each side adds a
        // declaration with a leading space, so pieces can be joined freely and trimmed by the
        // caller.
        if ((item.Flags & ifFrameSides) == 0 || item.Pen == TQRPageItem::NoPen || item.Pen >= m_document.Pens().size())
            return {};
        const QString border = Border(item.Pen);
        QString style;
        if (item.HasFlag(ifFrameTop))
            style += u" border-top: "_s + border + u';';
        if (item.HasFlag(ifFrameBottom))
            style += u" border-bottom: "_s + border + u';';
        if (item.HasFlag(ifFrameLeft))
            style += u" border-left: "_s + border + u';';
        if (item.HasFlag(ifFrameRight))
            style += u" border-right: "_s + border + u';';
        return style;
    }

    static QString Fill(const TQRPageItem &item)
    {
        return QRExport::VisibleFill(item.Background) ? u" background-color: "_s + CssColor(item.Background) + u';'
                                                      : QString();
    }

    void WriteItem(const TQRPageItem &item)
    {
        // Items may have negative sizes, which CSS widths and heights don't allow. WriteLine gets
        // the item alone because it needs the signs.
        const QRectF box = item.Rect().normalized();
        switch (item.Kind) {
        case TQRItemKind::Text:
            WriteText(item, box);
            break;
        case TQRItemKind::Line:
            WriteLine(item);
            break;
        case TQRItemKind::Rectangle:
        case TQRItemKind::Ellipse: {
            QString style = Fill(item);
            if (item.Pen != TQRPageItem::NoPen && item.Pen < m_document.Pens().size())
                style += u" border: "_s + Border(item.Pen) + u';';
            if (item.Kind == TQRItemKind::Ellipse)
                style += u" border-radius: 50%;"_s;
            Open(u"div"_s, QString(), box, style.trimmed());
            m_html += u"></div>\n"_s;
            break;
        }
        case TQRItemKind::Box: {
            const QString style = QString(Fill(item) + FrameSides(item)).trimmed();
            // A box with neither a visible fill nor a frame side would draw nothing, so no element
            // is written.
            if (style.isEmpty())
                break;
            Open(u"div"_s, QString(), box, style);
            m_html += u"></div>\n"_s;
            break;
        }
        case TQRItemKind::Picture:
            WritePicture(item, box);
            break;
        }
    }

    void WriteText(const TQRPageItem &item, const QRectF &box)
    {
        QString style;
        if (item.Alignment == TQRItemAlignment::Right)
            style += u" text-align: right;"_s;
        else if (item.Alignment == TQRItemAlignment::Center)
            style += u" text-align: center;"_s;
        // Black is the default text colour and is left out to keep the output short; alpha plays
        // no part in the test.
        if ((item.Color & 0xFFFFFF) != 0)
            style += u" color: "_s + CssColor(item.Color) + u';';
        style += Fill(item) + FrameSides(item);
        // In style sheet mode this overrides the "pre" of class "t", so long lines wrap while
        // spaces and line breaks are kept.
        if (item.HasFlag(ifWordWrap))
            style += u" white-space: pre-wrap;"_s;
        if (item.HasFlag(ifClip))
            style += u" overflow: hidden;"_s;
        // An item whose font index is out of range is still written, just without a font class or
        // font style.
        const bool haveFont = item.Font < m_document.Fonts().size();
        if (m_inline) {
            // Inline elements have no class "t" to rely on, so its white-space and line-height
            // rules are repeated here.
            if (!item.HasFlag(ifWordWrap))
                style += u" white-space: pre;"_s;
            style += u" line-height: 1.2;"_s;
            if (haveFont)
                style += u' ' + FontStyle(item.Font);
        }
        Open(u"div"_s, haveFont ? u"t f%1"_s.arg(item.Font) : u"t"_s, box, style.trimmed());
        m_html += u'>' + Escape(item.Text()) + u"</div>\n"_s;
    }

    void WriteLine(const TQRPageItem &item)
    {
        if (item.Pen == TQRPageItem::NoPen || item.Pen >= m_document.Pens().size())
            return;
        const TQRPenEntry &pen = m_document.Pens().at(item.Pen);
        const double width = std::max(0.75f, pen.Width);
        const QRectF r = item.Rect().normalized();
        // A level line becomes a box as high as the pen, centred on the line, whose top border
        // does the drawing: at y 100 with a width of 1 the box runs from 99.5 to 100.5. An item
        // with no extent either way also lands here.
        if (std::abs(item.Height) < 0.01) {
            Open(u"div"_s, QString(), QRectF(r.left(), r.top() - width / 2, r.width(), width),
                 u"border-top: "_s + Border(item.Pen) + u';');
            m_html += u"></div>\n"_s;
        } else if (std::abs(item.Width) < 0.01) {
            Open(u"div"_s, QString(), QRectF(r.left() - width / 2, r.top(), width, r.height()),
                 u"border-left: "_s + Border(item.Pen) + u';');
            m_html += u"></div>\n"_s;
        } else {
            // A slanted line: drawn in a picture of its box.
            const double x1 = item.Width >= 0 ? 0 : r.width();
            // The signs tell which diagonal to draw. Width 50 and height -20 give a start at (0,
            // 20) and an end at (50, 0) within the normalized box, a line that rises to the right.
            const double y1 = item.Height >= 0 ? 0 : r.height();
            Open(u"svg"_s, QString(), r, u"overflow: visible;"_s);
            m_html += u"><line x1=\""_s + Pt(x1) + u"\" y1=\""_s + Pt(y1) + u"\" x2=\""_s + Pt(r.width() - x1)
                      + u"\" y2=\""_s + Pt(r.height() - y1) + u"\" stroke=\""_s + CssColor(pen.Color)
                      + u"\" stroke-width=\""_s + Pt(width) + u"\"/></svg>\n"_s;
        }
    }

    void WritePicture(const TQRPageItem &item, const QRectF &box)
    {
        if (item.Picture < 0 || item.Picture >= m_document.Pictures().size())
            return;
        // Encoded once and kept by picture index, so a picture used on many pages is compressed a
        // single time, though its data is written out for each use.
        QString &data = m_pictures[item.Picture];
        if (data.isEmpty()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // When the image can't be saved as PNG the item is left out, and the empty cache slot
            // means the next use tries again.
            if (!m_document.Pictures().at(item.Picture).save(&buffer, "PNG"))
                return;
            data = u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
        }
        Open(u"img"_s, QString(), box, FrameSides(item).trimmed());
        m_html += u" src=\""_s + data + u"\" alt=\"\">\n"_s;
    }

    const TQRDocument &m_document;
    bool m_inline;
    // One slot per document picture, holding its data URI; an empty string means not encoded yet.
    QList<QString> m_pictures;
    QString m_html;
};

} // namespace

// ---- TQRHTMLExportFilter

TQRHTMLExportFilter::TQRHTMLExportFilter(const QString &fileName, QObject *parent) : TQRExportFilter(fileName, parent)
{}

TQRHTMLExportFilter::~TQRHTMLExportFilter() = default;

QString TQRHTMLExportFilter::DisplayName()
{
    return u"HTML Document"_s;
}

QString TQRHTMLExportFilter::DefaultExtension()
{
    return u"htm"_s;
}

void TQRHTMLExportFilter::WriteDocument(QIODevice &device, const TQRDocument &document)
{
    // The bytes have to match the charset named in the head. Escape has already turned characters
    // outside the code page into references, so document text must pass through it before it gets
    // here.
    device.write(Big5::encode(THTMLWriter(document, false).Write()));
}

// ---- TQRHTMLFilter

TQRHTMLFilter::TQRHTMLFilter(TComponent *owner)
    : TQRExportFilterComponent(owner, TQRExportFilterEntry::Of<TQRHTMLExportFilter>())
{}

TQRHTMLFilter::~TQRHTMLFilter() = default;

// ---- TgtQRHTMLExportFilter

TgtQRHTMLExportFilter::TgtQRHTMLExportFilter(const QString &fileName, QObject *parent)
    : TQRExportFilter(fileName, parent)
{}

TgtQRHTMLExportFilter::~TgtQRHTMLExportFilter() = default;

QString TgtQRHTMLExportFilter::DisplayName()
{
    return u"HTML (e-mail)"_s;
}

QString TgtQRHTMLExportFilter::DefaultExtension()
{
    return u"htm"_s;
}

void TgtQRHTMLExportFilter::WriteDocument(QIODevice &device, const TQRDocument &document)
{
    // The true selects inline styles, so the result doesn't depend on a style element in the head.
    device.write(Big5::encode(THTMLWriter(document, true).Write()));
}
