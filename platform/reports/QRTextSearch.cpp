/*
 * Searches the text items of a document's pages without regard to case, with Find stepping from
 * hit to hit and Count totalling them through one shared test, so that both agree on what matches.
 */
#include "platform/reports/QRTextSearch.h"

#include "platform/reports/QRDocument.h"

namespace QRTextSearch {

namespace {

bool Holds(const TQRPageItem &item, const QString &text)
{
    return item.Kind == TQRItemKind::Text && item.Text().contains(text, Qt::CaseInsensitive);
}

} // namespace

std::optional<THit> Find(const TQRDocument &document, const QString &text, const THit &from, bool backward)
{
    const int pages = document.PageCount();
    if (text.isEmpty() || pages == 0)
        return std::nullopt;
    const int startPage = std::clamp(from.Page, 1, pages) - 1;
    const int step = backward ? -1 : 1;
    // Every page once, the start page twice: the items past From first, the
    // items before it on the way round.
    for (int n = 0; n <= pages; ++n) {
        // C++ remainders keep the sign of the dividend, so pages is added before the second
        // modulo: going back from index 0 of 3 pages, -1 becomes 2.
        const int index = ((startPage + step * n) % pages + pages) % pages;
        const QList<TQRPageItem> &items = document.Page(index).Items;
        const int count = int(items.size());
        int first = backward ? count - 1 : 0;
        int last = backward ? 0 : count - 1;
        if (n == 0 && from.Item >= 0) {
            first = from.Item + step;
        } else if (n == pages) {
            // The closing visit ends at the starting item itself, so a sole hit is found again;
            // with Item -1 the first visit already covered the whole page.
            if (from.Item < 0)
                break;
            last = from.Item;
        }
        for (int i = first; backward ? i >= last : i <= last; i += step) {
            if (i >= 0 && i < count && Holds(items.at(i), text))
                return THit{index + 1, i, items.at(i).Rect()};
        }
    }
    return std::nullopt;
}

int Count(const TQRDocument &document, const QString &text)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    for (int p = 0; p < document.PageCount(); ++p) {
        for (const TQRPageItem &item : document.Page(p).Items)
            count += Holds(item, text) ? 1 : 0;
    }
    return count;
}

} // namespace QRTextSearch
