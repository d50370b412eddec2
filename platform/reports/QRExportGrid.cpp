/*
 * Derives rows and columns from freely placed page items. PositionTolerance takes half the size of
 * the most used font, as found by ReportFont, and gives a distance suited to TextLines and
 * Clusters. Clusters yields the group starts that ClusterIndex later searches.
 */
#include "platform/reports/QRExportGrid.h"

#include "platform/reports/QRDocument.h"

#include <QHash>

#include <algorithm>

namespace QRExportGrid {

namespace {

bool HasText(const TQRPageItem &item)
{
    return item.Kind == TQRItemKind::Text && !item.Text().isEmpty();
}

} // namespace

QList<TTextLine> TextLines(const TQRPreparedPage &page, double tolerance)
{
    // The lines keep pointers into page.Items, so the page must outlive the result and its item
    // list must not change meanwhile.
    QList<const TQRPageItem *> items;
    for (const TQRPageItem &item : page.Items) {
        if (HasText(item))
            items.append(&item);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const TQRPageItem *a, const TQRPageItem *b) { return a->Top < b->Top; });
    QList<TTextLine> lines;
    for (const TQRPageItem *item : std::as_const(items)) {
        // Measured from the line's first top, not the previous item, so a line can't drift
        // downwards. With tolerance 4.5, tops 10, 12, 14 share a line and 16 starts the next, as
        // 16 - 10 is 6.
        if (lines.isEmpty() || item->Top - lines.last().Top > tolerance)
            lines.append(TTextLine{item->Top, {}});
        lines.last().Items.append(item);
    }
    for (TTextLine &line : lines) {
        std::stable_sort(line.Items.begin(), line.Items.end(),
                         [](const TQRPageItem *a, const TQRPageItem *b) { return a->Left < b->Left; });
    }
    return lines;
}

double AnchorX(const TQRPageItem &item)
{
    switch (item.Alignment) {
    case TQRItemAlignment::Right:
        return double(item.Left) + item.Width;
    case TQRItemAlignment::Center:
        return double(item.Left) + item.Width / 2.0;
    case TQRItemAlignment::Left:
        break;
    }
    return item.Left;
}

QList<double> Clusters(QList<double> values, double tolerance)
{
    std::sort(values.begin(), values.end());
    QList<double> starts;
    for (double value : std::as_const(values)) {
        // With tolerance 4.5, the values 10, 13, 16, 30 give the starts 10, 16, 30.
        if (starts.isEmpty() || value - starts.last() > tolerance)
            starts.append(value);
    }
    return starts;
}

int ClusterIndex(const QList<double> &starts, double value)
{
    // Needs ascending starts. For starts 10, 16, 30 the value 13 finds 16 at position 1 and so
    // returns 0. An empty list also returns 0, which is then no valid index.
    const auto it = std::upper_bound(starts.cbegin(), starts.cend(), value);
    return it == starts.cbegin() ? 0 : int(it - starts.cbegin()) - 1;
}

int ReportFont(const TQRDocument &document)
{
    QHash<int, int> uses;
    for (int page = 0; page < document.PageCount(); ++page) {
        for (const TQRPageItem &item : document.Page(page).Items) {
            if (HasText(item) && item.Font < document.Fonts().size())
                ++uses[item.Font];
        }
    }
    int best = -1;
    int bestUses = 0;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        // Ties go to the lower index, whatever the hash order.
        if (it.value() > bestUses || (it.value() == bestUses && it.key() < best)) {
            best = it.key();
            bestUses = it.value();
        }
    }
    return best;
}

double PositionTolerance(const TQRDocument &document)
{
    const int font = ReportFont(document);
    if (font < 0)
        return 4.5;
    // The floor of 1 point keeps tiny fonts from splitting lines: size 10 gives 5, size 1.5 gives
    // 1.
    return std::max(1.0, document.Fonts().at(font).SizePoints / 2);
}

} // namespace QRExportGrid
