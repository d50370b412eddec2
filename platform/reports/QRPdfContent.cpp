/*
 * Turns the items of a prepared page into PDF content operators and collects the glyphs and
 * pictures the page uses. Build walks the items in order; for a text, Lines gathers words, Kern
 * adjusts them, AppendGlyph files them into lines and runs, and Text writes the result. The
 * builder remembers the colours, pen and font it wrote last and leaves out operators that would
 * repeat them, so ResetState has to follow whatever makes that memory stale. Its buffers are
 * members reused from page to page, so a builder handles one page at a time.
 */
#include "platform/reports/QRPdfContent.h"

#include "platform/reports/QRDocument.h"
#include "platform/reports/QRPdfFace.h"

#include <hb.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Bezier control distance of a quarter circle.
constexpr double Kappa = 0.5522847498;

// Lines ends the word after such a character, so a line may break there without a blank.
bool IsBreakable(char32_t c)
{
    // Han, kana, hangul and the CJK punctuation break anywhere.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

// Always four digits, the high one first: glyph 0x01A3 is written as 01A3.
void AppendHex(QByteArray &out, quint16 glyph)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[glyph >> 12], digits[(glyph >> 8) & 15], digits[(glyph >> 4) & 15], digits[glyph & 15]};
    out.append(hex, 4);
}

} // namespace

// Writes the number with a space after it, so that operands can follow one another: 12.50 gives
// "12.5 " and 3.00 gives "3 ". Values that would round to zero are made 0 first, which also avoids
// "-0".
void QRPdf::AppendNumber(QByteArray &out, double value)
{
    // Two decimals are a hundredth of a point: finer than any printer.
    if (!std::isfinite(value) || std::abs(value) < 0.005)
        value = 0;
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A number too long for the buffer is written as 0, so that the operator still gets its full
    // count of operands.
    if (ec != std::errc()) {
        out.append("0 ");
        return;
    }
    // The two decimals are always present here, so only zeros behind the point are stripped:
    // 100.00 becomes 100, not 1.
    char *p = end;
    while (p > buffer && p[-1] == '0')
        --p;
    if (p > buffer && p[-1] == '.')
        --p;
    out.append(buffer, p - buffer).append(' ');
}

TQRPdfResources::TQRPdfResources() = default;
TQRPdfResources::~TQRPdfResources() = default;

void TQRPdfPageUse::Clear()
{
    Glyphs.clear();
    Unicodes.clear();
    Pictures.clear();
}

void TQRPdfContentBuilder::TShapeBufferDeleter::operator()(hb_buffer_t *buffer) const
{
    hb_buffer_destroy(buffer);
}

TQRPdfContentBuilder::TQRPdfContentBuilder(const TQRDocument &document, const TQRPdfResources &resources)
    : m_document(document), m_resources(resources), m_shapeBuffer(hb_buffer_create())
{}

TQRPdfContentBuilder::~TQRPdfContentBuilder() = default;

// Both outputs are emptied first and then filled; the builder writes to them through m_out and
// m_use, so they must stay in place during the call.
void TQRPdfContentBuilder::Build(const TQRPreparedPage &page, double pageHeight, QByteArray &content,
                                 TQRPdfPageUse &use)
{
    m_pageHeight = pageHeight;
    m_out = &content;
    m_use = &use;
    content.clear();
    use.Clear();
    m_glyphs.clear();
    // One table per face, sized once: the resources must hold all their faces before the first
    // page is built.
    if (m_seen.empty())
        m_seen.resize(m_resources.Faces.size());
    // A new stamp marks every glyph unseen on this page.
    ++m_pageStamp;
    // A content stream starts in the default graphics state, so nothing remembered from the page
    // before holds.
    ResetState();
    // Later operators paint over earlier ones: background first, then the text or picture, then
    // the frame on top.
    for (const TQRPageItem &item : page.Items) {
        switch (item.Kind) {
        case TQRItemKind::Text:
            if (item.HasFill())
                Fill(item.Left, item.Top, item.Width, item.Height, item.Background);
            Text(item);
            Frame(item);
            break;
        case TQRItemKind::Line:
            LineItem(item);
            break;
        case TQRItemKind::Rectangle:
        case TQRItemKind::Ellipse:
            Shape(item);
            Frame(item);
            break;
        case TQRItemKind::Box:
            if (item.HasFill())
                Fill(item.Left, item.Top, item.Width, item.Height, item.Background);
            Frame(item);
            break;
        case TQRItemKind::Picture:
            Picture(item);
            Frame(item);
            break;
        }
    }
    EndText();
    // The key holds the face above the glyph, glyph 5 of face 2 being 0x20005, so sorting groups
    // the glyphs by face. Glyphs and Unicodes stay parallel: the same index in both belongs
    // together.
    std::sort(m_glyphs.begin(), m_glyphs.end());
    for (const auto &[glyph, c] : m_glyphs) {
        use.Glyphs.push_back(glyph);
        use.Unicodes.push_back(c);
    }
    // Unique only drops equal neighbours, hence the sort: 3, 1, 3 becomes 1, 3.
    std::sort(use.Pictures.begin(), use.Pictures.end());
    use.Pictures.erase(std::unique(use.Pictures.begin(), use.Pictures.end()), use.Pictures.end());
}

// ---- writing operators

void TQRPdfContentBuilder::Num(double value)
{
    QRPdf::AppendNumber(*m_out, value);
}

void TQRPdfContentBuilder::Op(const char *op)
{
    m_out->append(op).append('\n');
}

// Sets values no real state has, so the next use of each one writes its operator. An open text
// object must be ended before, because m_inText is cleared here without writing ET.
void TQRPdfContentBuilder::ResetState()
{
    m_inText = false;
    m_fillSet = false;
    m_strokeSet = false;
    m_lineWidth = -1;
    m_dash = -1;
    m_textFace = -1;
    m_textSize = -1;
    m_renderMode = -1;
}

// The text object stays open over successive runs and items until something else has to be drawn.
void TQRPdfContentBuilder::BeginText()
{
    if (m_inText)
        return;
    Op("BT");
    m_inText = true;
}

// PDF allows no path, q or cm operators between BT and ET, so whatever draws these calls this
// first. Font, size and render mode outlive ET, which is why they stay remembered.
void TQRPdfContentBuilder::EndText()
{
    if (!m_inText)
        return;
    Op("ET");
    m_inText = false;
}

// Alpha plays no part in the comparison or the output. Red 255, green 128, blue 0 gives "1 0.5 0
// rg".
void TQRPdfContentBuilder::SetFill(QRgb color)
{
    if (m_fillSet && (m_fill & 0xffffff) == (color & 0xffffff))
        return;
    m_fill = color;
    m_fillSet = true;
    Num(qRed(color) / 255.0);
    Num(qGreen(color) / 255.0);
    Num(qBlue(color) / 255.0);
    Op("rg");
}

void TQRPdfContentBuilder::SetStroke(QRgb color)
{
    if (m_strokeSet && (m_stroke & 0xffffff) == (color & 0xffffff))
        return;
    m_stroke = color;
    m_strokeSet = true;
    Num(qRed(color) / 255.0);
    Num(qGreen(color) / 255.0);
    Num(qBlue(color) / 255.0);
    Op("RG");
}

// The pen must be a valid index into the document's pens; callers sort out NoPen before.
void TQRPdfContentBuilder::SetPen(quint16 pen)
{
    const TQRPenEntry &entry = m_document.Pens().at(pen);
    SetStroke(entry.Color);
    // In PDF a width of 0 means the thinnest line the device can draw, which is hardly visible on
    // a fine printer.
    const double width = std::max(0.1, double(entry.Width));
    if (width != m_lineWidth) {
        Num(width);
        Op("w");
        m_lineWidth = width;
    }
    const int style = int(entry.Style);
    // Dash lengths are fixed and do not grow with the pen's width. Styles without a pattern of
    // their own are drawn solid.
    if (style != m_dash) {
        switch (entry.Style) {
        case Qt::DashLine:
            Op("[3 3] 0 d");
            break;
        case Qt::DotLine:
            Op("[1 2] 0 d");
            break;
        case Qt::DashDotLine:
            Op("[3 2 1 2] 0 d");
            break;
        case Qt::DashDotDotLine:
            Op("[3 2 1 2 1 2] 0 d");
            break;
        default:
            Op("[] 0 d");
            break;
        }
        m_dash = style;
    }
}

// ---- items

void TQRPdfContentBuilder::Fill(double left, double top, double width, double height, QRgb color)
{
    // The paper is white: white fills draw nothing.
    if (qAlpha(color) == 0 || (color | 0xff000000) == 0xffffffff)
        return;
    EndText();
    SetFill(color);
    Num(left);
    // The re operator starts from the lower left corner, hence the item's bottom edge.
    Num(Y(top + height));
    Num(width);
    Num(height);
    Op("re f");
}

// Adds a glyph to the last line, which must exist. m_runGlyphs and m_runKerns grow together, so an
// index into one is valid for the other.
void TQRPdfContentBuilder::AppendGlyph(const TPlaced &placed)
{
    TLine &line = m_lines.back();
    // An empty line always starts a run, even in the same face, so that a run never reaches over
    // two lines. This test comes first because m_runs may still be empty.
    if (line.RunCount == 0 || m_runs.back().Face != placed.Face) {
        m_runs.push_back(TGlyphRun{placed.Face, m_runGlyphs.size(), 0, 0});
        ++line.RunCount;
    }
    TGlyphRun &run = m_runs.back();
    m_runGlyphs.push_back(placed.Glyph);
    m_runKerns.push_back(placed.Kern);
    run.Kerned = run.Kerned || placed.Kern != 0;
    ++run.Count;
    run.Width += placed.Advance;
    line.Width += placed.Advance;
    // Each glyph once a page, with the first character it showed.
    std::vector<int> &seen = m_seen[size_t(placed.Face)];
    if (seen.empty())
        seen.assign(size_t(m_resources.Faces[size_t(placed.Face)]->GlyphCount()), 0);
    if (placed.Glyph < seen.size() && seen[placed.Glyph] != m_pageStamp) {
        seen[placed.Glyph] = m_pageStamp;
        m_glyphs.emplace_back(quint32(placed.Face) << 16 | placed.Glyph, placed.Char);
    }
}

// Works on m_word alone, so a text that wraps is not kerned across the points where its words end.
void TQRPdfContentBuilder::Kern(const TQRPdfFont &font)
{
    // Runs of one face that kerns, as HarfBuzz kerns them for Qt.
    for (size_t from = 0; from < m_word.size();) {
        const int face = m_word[from].Face;
        // Finds the end of the stretch in one face: faces 1, 1, 2, 2, 2 give the stretches 0 to 2
        // and 2 to 5, the end excluded.
        size_t to = from + 1;
        while (to < m_word.size() && m_word[to].Face == face)
            ++to;
        const TQRPdfFace &pdfFace = *m_resources.Faces[size_t(face)];
        if (to - from > 1 && pdfFace.HasKerning()) {
            m_kernChars.clear();
            for (size_t i = from; i < to; ++i)
                m_kernChars.push_back(m_word[i].Char);
            if (pdfFace.Kerning(m_kernChars.data(), m_kernChars.size(), m_shapeBuffer.get(), m_kernAdjust)) {
                for (size_t i = from; i < to; ++i) {
                    TPlaced &placed = m_word[i];
                    placed.Kern = m_kernAdjust[i - from];
                    // Font units become text size: a kern of -100 at size 10 in an em of 1000
                    // shortens the advance by 1.
                    placed.Advance += placed.Kern * font.Size / pdfFace.UnitsPerEm();
                }
            }
        }
        from = to;
    }
}

// The line's first run is the next one to be added, so runs must be appended in line order.
void TQRPdfContentBuilder::StartLine()
{
    m_lines.push_back(TLine{m_runs.size(), 0, 0});
}

// Breaks the item's text into m_lines, m_runs and the glyph lists, replacing those of the text
// before. At least one line results, even without glyphs.
void TQRPdfContentBuilder::Lines(const TQRPageItem &item, const TQRPdfFont &font)
{
    m_lines.clear();
    m_runs.clear();
    m_runGlyphs.clear();
    m_runKerns.clear();
    m_word.clear();
    // The item's own text by reference: texts are shared by many items, and
    // threads copying them would contend for their reference counts.
    QString resolved;
    const bool late = m_document.HasUnresolvedItems() && TQRDocument::HasLatePlaceholder(item.Text());
    if (late)
        resolved = m_document.ResolveLate(item.Text());
    // The text may refer to resolved, which therefore lives until the end of the method.
    const QString &text = late ? resolved : item.Text();
    const bool wrap = item.HasFlag(ifWordWrap);
    const double maxWidth = item.Width;
    // flushWord and AppendGlyph work on the last line, so one has to exist before the first
    // character.
    StartLine();
    auto flushWord = [&] {
        // Kerning comes before measuring, because it changes the width the break is decided on.
        Kern(font);
        double width = 0;
        for (const TPlaced &p : m_word)
            width += p.Advance;
        // With a width of 100 and 80 taken, a word of 20.005 still fits within the tolerance,
        // while one of 20.5 starts a new line. A word wider than the item is not split; on an
        // empty line it stays where it is, so no blank line comes before it.
        if (wrap && m_lines.back().RunCount != 0 && m_lines.back().Width + width > maxWidth + 0.01)
            StartLine();
        for (const TPlaced &p : m_word)
            AppendGlyph(p);
        m_word.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is one character and takes two steps of the index; a lone surrogate is
        // looked up as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Dropped so that CR LF breaks the line once; the line feed alone makes the break.
        if (c == u'\r')
            continue;
        // Breaks even without word wrap. "a", two line feeds and "b" give three lines, the middle
        // one without runs.
        if (c == u'\n') {
            flushWord();
            StartLine();
            continue;
        }
        if (c == u'\t')
            c = u' ';
        // The glyph of each character, from the first face that has it.
        int face = font.Faces.front();
        quint16 glyph = m_resources.Faces[size_t(face)]->Glyph(c);
        // Stops at the first face that has the character. When none has it, glyph 0 of the first
        // face is drawn and takes its room.
        for (size_t f = 1; glyph == 0 && f < font.Faces.size(); ++f) {
            const quint16 other = m_resources.Faces[size_t(font.Faces[f])]->Glyph(c);
            if (other != 0) {
                face = font.Faces[f];
                glyph = other;
            }
        }
        const TQRPdfFace &pdfFace = *m_resources.Faces[size_t(face)];
        // An advance of 600 in an em of 1000 at size 10 gives 6.
        const double advance = pdfFace.Advance(glyph) * font.Size / pdfFace.UnitsPerEm();
        m_word.push_back(TPlaced{face, glyph, c, advance, 0});
        // A text that does not wrap is one word a line: kerned throughout.
        if (wrap && (c == u' ' || IsBreakable(c)))
            flushWord();
    }
    // The last word has no blank or line feed behind it to flush it.
    flushWord();
    if (wrap) {
        // Blanks at the end of a broken line take no room.
        for (TLine &line : m_lines) {
            // Goes on into the run before when a run is used up, so blanks that lie in different
            // faces are all removed.
            while (line.RunCount != 0) {
                TGlyphRun &run = m_runs[line.FirstRun + line.RunCount - 1];
                const TQRPdfFace &pdfFace = *m_resources.Faces[size_t(run.Face)];
                const quint16 space = pdfFace.Glyph(u' ');
                if (run.Count == 0 || space == 0 || m_runGlyphs[run.First + run.Count - 1] != space)
                    break;
                const size_t last = run.First + run.Count - 1;
                // The same advance that Kern and Lines added, kern included, so the width ends at
                // the last visible glyph and right alignment is exact.
                const double advance = (pdfFace.Advance(space) + m_runKerns[last]) * font.Size / pdfFace.UnitsPerEm();
                // Only the count shrinks; the glyph stays in m_runGlyphs, so the indexes of later
                // runs remain valid.
                --run.Count;
                run.Width -= advance;
                line.Width -= advance;
                if (run.Count == 0)
                    --line.RunCount;
            }
        }
    }
}

void TQRPdfContentBuilder::Text(const TQRPageItem &item)
{
    // A font index without an entry in the resources draws no text.
    if (item.Text().isEmpty() || item.Font >= m_resources.Fonts.size())
        return;
    const TQRPdfFont &font = m_resources.Fonts[item.Font];
    if (font.Faces.empty())
        return;
    Lines(item, font);
    // The font's first face alone sets the line metrics, so a character from a fallback face does
    // not move the lines.
    const TQRPdfFace &primary = *m_resources.Faces[size_t(font.Faces.front())];
    const double ascent = primary.Ascent() * font.Size;
    const double lineHeight = (primary.Ascent() + primary.Descent()) * font.Size;
    const double leading = std::max(0.0, primary.Leading() * font.Size);
    const bool clip = item.HasFlag(ifClip);
    if (clip) {
        // q and re may not stand inside a text object. What is remembered stays valid after q,
        // which only saves the state.
        EndText();
        Op("q");
        Num(item.Left);
        Num(Y(item.Top + item.Height));
        Num(item.Width);
        Num(item.Height);
        // W takes the rectangle as clip and n ends the path without painting it.
        Op("re W n");
    }
    // The item's top is the top of the first line, so its baseline lies one ascent lower.
    double baseline = item.Top + ascent;
    for (const TLine &line : m_lines) {
        double x = item.Left;
        // For an item at 50 with width 100 and a line of 60, right alignment starts at 90 and
        // centring at 70. A line wider than the item sticks out on the left, or on both sides when
        // centred.
        if (item.Alignment == TQRItemAlignment::Right)
            x = item.Left + item.Width - line.Width;
        else if (item.Alignment == TQRItemAlignment::Center)
            x = item.Left + (item.Width - line.Width) / 2;
        // x moves on with the runs; the underline needs the start of the line.
        const double lineLeft = x;
        for (size_t r = line.FirstRun; r < line.FirstRun + line.RunCount; ++r) {
            const TGlyphRun &run = m_runs[r];
            if (run.Count == 0)
                continue;
            const TQRPdfFace &face = *m_resources.Faces[size_t(run.Face)];
            BeginText();
            if (run.Face != m_textFace || font.Size != m_textSize) {
                m_out->append("/F").append(QByteArray::number(run.Face)).append(' ');
                Num(font.Size);
                Op("Tf");
                m_textFace = run.Face;
                m_textSize = font.Size;
            }
            SetFill(item.Color);
            // Mode 0 fills the glyphs, mode 2 fills and strokes them.
            const int mode = face.Bold() ? 2 : 0;
            if (mode == 2) {
                // Bold drawn from a regular face: outlines stroked as well.
                SetStroke(item.Color);
                // Size 12 gives a stroke of 0.4.
                const double width = font.Size / 30;
                if (width != m_lineWidth) {
                    Num(width);
                    Op("w");
                    m_lineWidth = width;
                }
            }
            if (mode != m_renderMode) {
                m_out->append(QByteArray::number(mode)).append(' ');
                Op("Tr");
                m_renderMode = mode;
            }
            // Tm sets the position anew instead of moving on from the last one, so each run lands
            // at x whatever was shown before it. The 0.2 slants an upright face by a fifth of its
            // height.
            m_out->append("1 0 ");
            Num(face.Italic() ? 0.2 : 0);
            m_out->append("1 ");
            Num(x);
            Num(Y(baseline));
            Op("Tm");
            if (run.Kerned) {
                // Each kern after its glyph, in thousandths of the em against the advance.
                m_out->append("[<");
                for (size_t g = run.First; g < run.First + run.Count; ++g) {
                    AppendHex(*m_out, m_runGlyphs[g]);
                    // The kern after a run's last glyph is left out: it is part of run.Width, and
                    // the next run is placed by its own Tm.
                    if (m_runKerns[g] != 0 && g + 1 < run.First + run.Count) {
                        // TJ subtracts its numbers, hence the sign: a kern of -100 in an em of
                        // 2048 is written as 49 and draws the next glyph closer.
                        m_out->append('>').append(
                            QByteArray::number(qRound(-m_runKerns[g] * 1000.0 / face.UnitsPerEm())));
                        m_out->append('<');
                    }
                }
                m_out->append(">]TJ\n");
            } else {
                m_out->append('<');
                for (size_t g = run.First; g < run.First + run.Count; ++g)
                    AppendHex(*m_out, m_runGlyphs[g]);
                m_out->append(">Tj\n");
            }
            x += run.Width;
        }
        if ((font.Underline || font.StrikeOut) && line.Width > 0) {
            EndText();
            SetStroke(item.Color);
            // Size 12 gives about 0.67; below size 5.4 the minimum of 0.3 applies.
            const double width = std::max(0.3, font.Size / 18);
            if (width != m_lineWidth) {
                Num(width);
                Op("w");
                m_lineWidth = width;
            }
            // A frame or line drawn before may have left a dash pattern set.
            if (m_dash != int(Qt::SolidLine)) {
                Op("[] 0 d");
                m_dash = int(Qt::SolidLine);
            }
            const double y = font.Underline ? baseline + font.Size * 0.1 : baseline - ascent * 0.3;
            Num(lineLeft);
            Num(Y(y));
            m_out->append("m ");
            Num(lineLeft + line.Width);
            Num(Y(y));
            Op("l S");
        }
        // Lines without runs move the baseline as well, which keeps blank lines visible.
        baseline += lineHeight + leading;
    }
    if (clip) {
        // ET has to come before Q. Q then brings back the state from before q, while the members
        // describe what was set inside the clip, so they are all forgotten.
        EndText();
        Op("Q");
        ResetState();
    }
}

// Draws the sides chosen by the flags as one path with a single stroke at the end. The flags are
// tested first, so that S never ends an empty path.
void TQRPdfContentBuilder::Frame(const TQRPageItem &item)
{
    if ((item.Flags & ifFrameSides) == 0 || item.Pen == TQRPageItem::NoPen)
        return;
    EndText();
    SetPen(item.Pen);
    const double left = item.Left;
    const double right = item.Left + item.Width;
    const double top = Y(item.Top);
    const double bottom = Y(item.Top + item.Height);
    // Each side is a segment of its own, so sides that meet are not joined at the corner.
    auto line = [this](double x1, double y1, double x2, double y2) {
        Num(x1);
        Num(y1);
        m_out->append("m ");
        Num(x2);
        Num(y2);
        m_out->append("l\n");
    };
    if (item.HasFlag(ifFrameTop))
        line(left, top, right, top);
    if (item.HasFlag(ifFrameBottom))
        line(left, bottom, right, bottom);
    if (item.HasFlag(ifFrameLeft))
        line(left, top, left, bottom);
    if (item.HasFlag(ifFrameRight))
        line(right, top, right, bottom);
    Op("S");
}

// Width and Height are the offset from the line's start to its end: a height of 0 gives a
// horizontal line.
void TQRPdfContentBuilder::LineItem(const TQRPageItem &item)
{
    if (item.Pen == TQRPageItem::NoPen)
        return;
    EndText();
    SetPen(item.Pen);
    Num(item.Left);
    Num(Y(item.Top));
    m_out->append("m ");
    Num(item.Left + item.Width);
    Num(Y(item.Top + item.Height));
    Op("l S");
}

void TQRPdfContentBuilder::Shape(const TQRPageItem &item)
{
    const bool stroke = item.Pen != TQRPageItem::NoPen;
    const bool fill = item.HasFill();
    if (!stroke && !fill)
        return;
    EndText();
    double left = item.Left;
    double top = item.Top;
    double width = item.Width;
    double height = item.Height;
    if (stroke) {
        SetPen(item.Pen);
        // The outline stays inside the shape's rectangle.
        const double half = m_lineWidth / 2;
        left += half;
        top += half;
        width = std::max(0.0, width - 2 * half);
        height = std::max(0.0, height - 2 * half);
    }
    if (fill)
        SetFill(item.Background);
    if (item.Kind == TQRItemKind::Ellipse) {
        const double rx = width / 2;
        const double ry = height / 2;
        const double cx = left + rx;
        const double cy = Y(top + ry);
        // A radius of 10 puts the control points 5.52 from the axis.
        const double kx = rx * Kappa;
        const double ky = ry * Kappa;
        auto point = [this](double x, double y) {
            Num(x);
            Num(y);
        };
        // Four curves, one a quarter, starting at the rightmost point. Each takes two control
        // points and an end point, where the next one begins.
        point(cx + rx, cy);
        m_out->append("m ");
        point(cx + rx, cy + ky), point(cx + kx, cy + ry), point(cx, cy + ry);
        m_out->append("c ");
        point(cx - kx, cy + ry), point(cx - rx, cy + ky), point(cx - rx, cy);
        m_out->append("c ");
        point(cx - rx, cy - ky), point(cx - kx, cy - ry), point(cx, cy - ry);
        m_out->append("c ");
        point(cx + kx, cy - ry), point(cx + rx, cy - ky), point(cx + rx, cy);
        // h closes the outline, so that the stroke has a proper join where it started.
        m_out->append("c h ");
    } else {
        Num(left);
        Num(Y(top + height));
        Num(width);
        Num(height);
        m_out->append("re ");
    }
    Op(stroke && fill ? "B" : fill ? "f" : "S");
}

void TQRPdfContentBuilder::Picture(const TQRPageItem &item)
{
    // A picture index outside the document's list draws nothing; Build still draws the item's
    // frame.
    if (item.Picture < 0 || item.Picture >= m_document.Pictures().size())
        return;
    EndText();
    // cm changes the coordinates of all that follows, so q and Q keep it to this picture.
    Op("q");
    // PDF draws an image into a square of side 1; the matrix stretches it to the item's width and
    // height and moves it to the lower left corner.
    Num(item.Width);
    m_out->append("0 0 ");
    Num(item.Height);
    Num(item.Left);
    Num(Y(item.Top + item.Height));
    Op("cm");
    m_out->append("/Im").append(QByteArray::number(item.Picture));
    Op(" Do Q");
    // Noted once for each drawing; Build removes the repeats.
    m_use->Pictures.push_back(item.Picture);
    ResetState();
}
