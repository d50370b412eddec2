/*
 * Lays the texts of a prepared report out on a character grid and writes them as Big5 bytes. The
 * report font fixes the size of a grid cell, and the leftmost text of all pages fixes column 0.
 * For each page, the items grouped by QRExportGrid::TextLines are split into lines, encoded and
 * given a start column; they gather in a map from row to pieces, and each row is then composed
 * into one line. Widths are counted in encoded bytes, so encoding has to come before placing.
 */
#include "platform/reports/QRExportText.h"

#include "platform/os/Big5.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRExportGrid.h"

#include <QIODevice>
#include <QMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One text of a line at its column, in Big5.
struct TPiece
{
    int Column = 0;
    QByteArray Text;
};

// Columns a character takes: code page 950 holds other characters in two bytes.
int CharColumns(QChar c)
{
    return c.unicode() < 0x80 ? 1 : 2;
}

// The text lines of an item: its own line breaks and, when it wraps, breaks
// at its width (after the last blank that fits, or within a word).
QStringList ItemLines(const TQRPageItem &item, double columnWidth)
{
    // All line breaks become a single line feed first, so CR LF does not count as two breaks;
    // other control characters later turn into blanks so that they cannot disturb the grid.
    QString text = item.Text();
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines;
    const QStringList paragraphs = text.split(u'\n');
    // At least one column, so that an item narrower than a character still yields lines.
    const int maxColumns = std::max(1, int(std::floor(item.Width / columnWidth)));
    for (QString paragraph : paragraphs) {
        for (QChar &c : paragraph) {
            if (c.unicode() < 0x20)
                c = u' ';
        }
        if (!item.HasFlag(ifWordWrap)) {
            lines.append(paragraph);
            continue;
        }
        while (!paragraph.isEmpty()) {
            int columns = 0;
            int cut = 0;
            int lastBlank = -1;
            while (cut < paragraph.size() && columns + CharColumns(paragraph.at(cut)) <= maxColumns) {
                if (paragraph.at(cut) == u' ')
                    lastBlank = cut;
                columns += CharColumns(paragraph.at(cut));
                ++cut;
            }
            if (cut == paragraph.size()) {
                lines.append(paragraph);
                break;
            }
            // Not even the first character fits, as with a two-column character in a one-column
            // item; taking it anyway keeps the loop moving.
            if (cut == 0)
                cut = 1;
            else if (lastBlank > 0)
                cut = lastBlank + 1;
            lines.append(paragraph.left(cut).trimmed());
            paragraph = paragraph.mid(cut);
        }
    }
    return lines;
}

// The start column of a text of `width` columns placed as the item is aligned.
int StartColumn(const TQRPageItem &item, int width, double originX, double columnWidth)
{
    // For example, a right-aligned item at 100, 50 wide, with origin 20 and columns of 5 ends at
    // column 26; a text of 4 columns starts at 22. A text reaching left of the origin starts at 0.
    double column = 0;
    switch (item.Alignment) {
    case TQRItemAlignment::Left:
        column = (item.Left - originX) / columnWidth;
        break;
    case TQRItemAlignment::Right:
        column = (item.Left + item.Width - originX) / columnWidth - width;
        break;
    case TQRItemAlignment::Center:
        column = (item.Left + item.Width / 2.0 - originX) / columnWidth - width / 2.0;
        break;
    }
    return std::max(0, int(std::lround(column)));
}

// A line from its pieces: each at its column, or one blank after the text
// before it when that reaches further.
QByteArray ComposeLine(QList<TPiece> pieces)
{
    // The sort is stable, so pieces at the same column keep the order they were added in.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TPiece &a, const TPiece &b) { return a.Column < b.Column; });
    QByteArray line;
    for (const TPiece &piece : std::as_const(pieces)) {
        // Bytes stand for columns here. "Total" at 0 followed by "x" at 3 gives "Total x": nothing
        // is overwritten, the later text moves right.
        if (line.size() < piece.Column)
            line.append(piece.Column - line.size(), ' ');
        else if (!line.isEmpty() && !line.endsWith(' '))
            line.append(' ');
        line.append(piece.Text);
    }
    while (line.endsWith(' '))
        line.chop(1);
    return line;
}

} // namespace

TQRAsciiExportFilter::TQRAsciiExportFilter(const QString &fileName, QObject *parent) : TQRExportFilter(fileName, parent)
{}

TQRAsciiExportFilter::~TQRAsciiExportFilter() = default;

QString TQRAsciiExportFilter::DisplayName()
{
    return u"Text File"_s;
}

QString TQRAsciiExportFilter::DefaultExtension()
{
    return u"txt"_s;
}

void TQRAsciiExportFilter::WriteDocument(QIODevice &device, const TQRDocument &document)
{
    const int reportFont = QRExportGrid::ReportFont(document);
    const double fontSize = reportFont >= 0 ? document.Fonts().at(reportFont).SizePoints : 9.0;
    // Without a report font, 9 points give columns of 4.5 and lines of 12 points.
    const double columnWidth = std::max(1.0, fontSize / 2);
    const double lineHeight = std::max(1.0, fontSize * 4 / 3);

    // Columns count from the leftmost text of the whole report, so that the
    // pages line up with each other.
    double originX = 0;
    bool haveOrigin = false;
    for (int page = 0; page < document.PageCount(); ++page) {
        for (const TQRPageItem &item : document.Page(page).Items) {
            if (item.Kind == TQRItemKind::Text && !item.Text().isEmpty()) {
                originX = haveOrigin ? std::min(originX, double(item.Left)) : double(item.Left);
                haveOrigin = true;
            }
        }
    }

    for (int page = 0; page < document.PageCount(); ++page) {
        // Written before the check for texts, so a page without any still counts as a page.
        if (page > 0)
            device.write("\f");
        QMap<int, QList<TPiece>> rows;
        int row = -1;
        double previousTop = 0;
        for (const QRExportGrid::TTextLine &line : QRExportGrid::TextLines(document.Page(page), lineHeight / 2)) {
            // The first line is row 0 wherever it stands on the page. With lines of 12 points, a
            // step of 36 moves on 3 rows and leaves two blank; a smaller step still moves on one.
            row = row < 0 ? 0 : row + std::max(1, int(std::lround((line.Top - previousTop) / lineHeight)));
            previousTop = line.Top;
            for (const TQRPageItem *item : line.Items) {
                const QStringList texts = ItemLines(*item, columnWidth);
                for (qsizetype k = 0; k < texts.size(); ++k) {
                    TPiece piece;
                    piece.Text = Big5::encode(texts.at(k));
                    piece.Column = StartColumn(*item, int(piece.Text.size()), originX, columnWidth);
                    // Further lines of an item take the rows below and may meet texts of a later
                    // line there; ComposeLine then merges them.
                    rows[row + int(k)].append(piece);
                }
            }
        }
        if (rows.isEmpty())
            continue;
        const int lastRow = rows.lastKey();
        for (int r = 0; r <= lastRow; ++r) {
            const auto it = rows.constFind(r);
            if (it != rows.cend())
                device.write(ComposeLine(*it));
            // A row without pieces still ends its line, which makes the blank lines.
            device.write("\r\n");
        }
    }
}

TQRTextFilter::TQRTextFilter(TComponent *owner)
    : TQRExportFilterComponent(owner, TQRExportFilterEntry::Of<TQRAsciiExportFilter>())
{}

TQRTextFilter::~TQRTextFilter() = default;
