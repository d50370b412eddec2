/*
 * Reduces a picture to a palette by walking its pixels twice: once to count each distinct colour,
 * once to write palette indices. In between, the palette is either the histogram itself or the
 * mean colours of the boxes that MedianCut makes. A box is only a range of positions in the shared
 * entries vector, which MedianCut reorders, so boxes have a meaning only together with that vector
 * in the order MedianCut left it.
 */
#include "outside/bmp_to_file/ColorQuantizer.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <algorithm>
#include <array>
#include <vector>

namespace ColorQuantizer {

namespace {

struct HistogramEntry
{
    QRgb color;
    quint64 count;
};

// A box of the median cut: the histogram entries [begin, end), with the
// channel along which its colours spread most and that spread.
struct Box
{
    std::size_t begin;
    std::size_t end;
    int channel = 0;
    int spread = 0;
};

int Channel(QRgb color, int channel)
{
    switch (channel) {
    case 0:
        return qRed(color);
    case 1:
        return qGreen(color);
    default:
        return qBlue(color);
    }
}

// The range must hold at least one entry, since low and high start crossed and only real colours
// bring them into order. The spread is 0 exactly when the range holds a single colour.
Box MakeBox(const std::vector<HistogramEntry> &entries, std::size_t begin, std::size_t end)
{
    Box box{begin, end};
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int v = Channel(entries[i].color, c);
            low[c] = std::min(low[c], v);
            high[c] = std::max(high[c], v);
        }
    }
    int best = 0;
    for (int c = 1; c < 3; ++c) {
        // The strict comparison lets the earlier channel win a tie: spreads of 40, 90 and 90
        // choose channel 1.
        if (high[c] - low[c] > high[best] - low[best])
            best = c;
    }
    box.channel = best;
    box.spread = high[best] - low[best];
    return box;
}

// Splits the boxes until there are MaxColors of them or none can be split.
std::vector<Box> MedianCut(std::vector<HistogramEntry> &entries)
{
    std::vector<Box> boxes{MakeBox(entries, 0, entries.size())};
    while (boxes.size() < std::size_t(MaxColors)) {
        std::size_t widest = boxes.size();
        int widestSpread = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            // Starting from 0 with a strict comparison passes over boxes of one colour, so a
            // chosen box has at least two entries and can be cut. Among equally wide boxes the
            // first one wins.
            if (boxes[b].spread > widestSpread) {
                widest = b;
                widestSpread = boxes[b].spread;
            }
        }
        if (widest == boxes.size())
            break; // every box holds one colour
        // A copy, not a reference: the slot is overwritten below while box.end is still needed,
        // and push_back may move the whole vector.
        const Box box = boxes[widest];
        const int widestChannel = box.channel;
        const auto first = entries.begin() + std::ptrdiff_t(box.begin);
        const auto last = entries.begin() + std::ptrdiff_t(box.end);
        // Entries have distinct colours, so the second comparison leaves no ties and the order
        // does not depend on how std::sort treats equal elements.
        std::sort(first, last, [widestChannel](const HistogramEntry &a, const HistogramEntry &b) {
            const int ca = Channel(a.color, widestChannel);
            const int cb = Channel(b.color, widestChannel);
            return ca != cb ? ca < cb : a.color < b.color;
        });
        quint64 total = 0;
        for (auto it = first; it != last; ++it)
            total += it->count;
        // Cut where half of the box's pixels lie below, leaving both halves non-empty.
        std::size_t cut = box.begin + 1;
        // The first entry is always below the cut and the last always above it. Counts 5, 1, 1, 1
        // (total 8) cut after the first entry, as 5 * 2 already reaches 8; counts 1, 1, 1, 5 cut
        // before the last, where the bound on cut stops the loop.
        quint64 below = entries[box.begin].count;
        while (cut < box.end - 1 && below * 2 < total) {
            below += entries[cut].count;
            ++cut;
        }
        boxes[widest] = MakeBox(entries, box.begin, cut);
        boxes.push_back(MakeBox(entries, cut, box.end));
    }
    return boxes;
}

QRgb MeanColor(const std::vector<HistogramEntry> &entries, const Box &box)
{
    quint64 r = 0, g = 0, b = 0, n = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const quint64 count = entries[i].count;
        r += quint64(qRed(entries[i].color)) * count;
        g += quint64(qGreen(entries[i].color)) * count;
        b += quint64(qBlue(entries[i].color)) * count;
        n += count;
    }
    // Adding n / 2 rounds to nearest: reds 10 and 13 with one pixel each give (23 + 1) / 2 = 12. n
    // is not 0, because a box has at least one entry and an entry at least one pixel.
    return qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
}

} // namespace

QImage ToIndexed8(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // With 32 bits per pixel each scan line can be read as an array of QRgb, whatever format the
    // picture came in.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();

    // The histogram, colours in order of first appearance.
    QHash<QRgb, std::size_t> position;
    std::vector<HistogramEntry> entries;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        QRgb last = 0;
        std::size_t lastPosition = 0;
        bool haveLast = false;
        for (int x = 0; x < width; ++x) {
            // The top byte is set to 255 so that pixels with the same red, green and blue are one
            // key. The second pass must do the same, or its lookups would miss.
            const QRgb color = line[x] | 0xFF000000u;
            if (!haveLast || color != last) {
                const auto known = position.constFind(color);
                if (known == position.cend()) {
                    lastPosition = entries.size();
                    position.insert(color, lastPosition);
                    // The count starts at 0 because the increment below also counts the pixel that
                    // introduced the colour.
                    entries.push_back({color, 0});
                } else {
                    lastPosition = *known;
                }
                last = color;
                haveLast = true;
            }
            ++entries[lastPosition].count;
        }
    }

    // The palette and the palette index of every colour.
    QList<QRgb> palette;
    QHash<QRgb, uchar> index;
    index.reserve(qsizetype(entries.size()));
    // At most 256 entries means that the indices run from 0 to 255 and fit a uchar.
    if (entries.size() <= std::size_t(MaxColors)) {
        for (const HistogramEntry &entry : entries) {
            index.insert(entry.color, uchar(palette.size()));
            palette.append(entry.color);
        }
    } else {
        // The boxes cover every entry exactly once and number at most MaxColors, so each colour
        // gets one index, again within a uchar.
        const std::vector<Box> boxes = MedianCut(entries);
        for (const Box &box : boxes) {
            const uchar i = uchar(palette.size());
            palette.append(MeanColor(entries, box));
            for (std::size_t e = box.begin; e < box.end; ++e)
                index.insert(entries[e].color, i);
        }
    }

    QImage result(width, height, QImage::Format_Indexed8);
    if (result.isNull())
        return {};
    result.setColorTable(palette);
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = result.scanLine(y);
        QRgb last = 0;
        uchar lastIndex = 0;
        bool haveLast = false;
        for (int x = 0; x < width; ++x) {
            const QRgb color = line[x] | 0xFF000000u;
            // The hash is consulted only where the colour changes along the row; a run of equal
            // pixels reuses the index found for its first one.
            if (!haveLast || color != last) {
                lastIndex = index.value(color);
                last = color;
                haveLast = true;
            }
            out[x] = lastIndex;
        }
    }
    return result;
}

} // namespace ColorQuantizer
