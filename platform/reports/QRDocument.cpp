/*
 * Stores a prepared report's pages together with the tables their items share: fonts, pens,
 * pictures and number masks are found by index, texts by pointer. The interning methods look for
 * an equal entry first and append only when there is none, so what an item refers to stays valid
 * until Clear. Texts pass through two caches, one by data address and one by content, before a new
 * one joins the deque. Placeholders for late values take a separate path: items are noted while
 * their page is the last one, values arrive meanwhile, and ResolveLateBound finally gives those
 * items new contents.
 */
#include "platform/reports/QRDocument.h"

#include "platform/core/Exception.h"
#include "platform/reports/Picture.h"
#include "platform/reports/QRUnits.h"

#include <QHashFunctions>

#include <bit>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

const TQRItemText NoItemText{};

namespace {

// Placeholders are marked with the interlinear annotation characters, which
// no report data holds: anchor, the value's name, terminator.
constexpr char16_t LateStart = 0xFFF9;
constexpr char16_t LateEnd = 0xFFFB;

} // namespace

size_t qHash(const TQRDocument::TFontKey &key, size_t seed)
{
    return qHashMulti(seed, key.Name, key.Height, key.Style, key.Charset, key.Pitch);
}

namespace {

// Report texts are short and looked up for every item: a multiplicative
// hash over four characters at a time costs a fraction of qHash's.
quint64 TextHash(QStringView text, quint64 numberBits)
{
    // Odd, so multiplying modulo 2^64 maps different values to different values.
    constexpr quint64 Factor = 0x9E3779B97F4A7C15ull;
    quint64 h = (numberBits ^ quint64(text.size())) * Factor;
    const QChar *chars = text.data();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 block;
        // Copied because the characters need not be aligned for a 64-bit read. Six characters make
        // one block here and two single steps below.
        std::memcpy(&block, chars + i, sizeof block);
        h = (h ^ block) * Factor;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ chars[i].unicode()) * Factor;
    // The index uses only the low 17 bits, so the high half is folded into them.
    return h ^ (h >> 32);
}

} // namespace

TQRDocument::TQRDocument() = default;
TQRDocument::~TQRDocument() = default;
TQRDocument::TQRDocument(TQRDocument &&) noexcept = default;
TQRDocument &TQRDocument::operator=(TQRDocument &&) noexcept = default;

// The reference holds only until the next AddPage or Clear, since the list may move its pages when
// it grows.
TQRPreparedPage &TQRDocument::AddPage()
{
    m_pages.append(TQRPreparedPage());
    return m_pages.last();
}

// Pages, recent slots and index all point into m_texts, so they are emptied with it. Paper,
// orientation and title stay.
void TQRDocument::Clear()
{
    m_pages.clear();
    m_lateValues.clear();
    m_lateItems.clear();
    m_fonts.clear();
    m_fontIndex.clear();
    m_pens.clear();
    m_pictures.clear();
    m_pictureIndex.clear();
    m_pictureJpegs.clear();
    m_pageSizes.clear();
    m_numberFormats = {QString()};
    m_recentTexts.clear();
    m_textIndex.clear();
    m_indexedTexts = 0;
    m_texts.clear();
}

quint16 TQRDocument::InternFont(const TFont &font)
{
    const TFontKey key{font.Name(), font.Height(), int(font.Style()), font.Charset(), int(font.Pitch())};
    const auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.cend())
        return *it;
    // Known fonts have already returned, so a full table still serves them.
    if (m_fonts.size() >= 0xFFFF)
        throw EInvalidOperation(u"Too many fonts in one report"_s);
    TQRFontEntry entry;
    entry.Name = font.Name();
    entry.Height = font.Height();
    // The sign is dropped and zero counts as one pixel: a height of -16 gives 16 pixels, which is
    // 12 points at 96 dpi.
    entry.SizePoints = QRUnits::PixelsToPoints(std::max(1, std::abs(font.Height())));
    entry.Style = font.Style();
    entry.Charset = font.Charset();
    entry.Font = font.ToQFont();
    // Outlines without hinting: the same widths at every resolution.
    entry.Font.setHintingPreference(QFont::PreferNoHinting);
    const quint16 index = quint16(m_fonts.size());
    m_fonts.append(entry);
    m_fontIndex.insert(key, index);
    return index;
}

quint16 TQRDocument::InternPen(const TQRPenEntry &pen)
{
    // Reports use a handful of pens: a linear search beats hashing.
    for (qsizetype i = 0; i < m_pens.size(); ++i) {
        if (m_pens.at(i) == pen)
            return quint16(i);
    }
    // Keeps the highest index at 0xFFFE, so that no real pen is taken for NoPen.
    if (m_pens.size() >= TQRPageItem::NoPen)
        throw EInvalidOperation(u"Too many pens in one report"_s);
    m_pens.append(pen);
    return quint16(m_pens.size() - 1);
}

// Only the key is compared: for a known key the image passed in is ignored.
qint32 TQRDocument::InternPicture(quint64 key, const QImage &image)
{
    const auto it = m_pictureIndex.constFind(key);
    if (it != m_pictureIndex.cend())
        return *it;
    const qint32 index = qint32(m_pictures.size());
    m_pictures.append(image);
    m_pictureIndex.insert(key, index);
    return index;
}

qint32 TQRDocument::InternPicture(const TPicture &picture)
{
    const qsizetype known = m_pictures.size();
    const qint32 index = InternPicture(picture.Image().cacheKey(), picture.Image());
    // The index equals the former size only if the picture was just appended: with three pictures
    // stored, a new one gets 3 and a repeat 0 to 2.
    if (index == known && picture.GraphicClass() == u"TJPEGImage"_s)
        m_pictureJpegs.insert(index, picture.FileBytes());
    return index;
}

quint8 TQRDocument::InternNumberFormat(const QString &mask)
{
    // A report prints its numbers with a handful of masks.
    const qsizetype known = m_numberFormats.indexOf(mask);
    if (known >= 0)
        return quint8(known);
    // 256 entries fill the range of quint8; a further index would not fit.
    if (m_numberFormats.size() > 0xFF)
        return 0;
    m_numberFormats.append(mask);
    return quint8(m_numberFormats.size() - 1);
}

const TQRItemText *TQRDocument::InternText(const QString &text, double number)
{
    // By the number's bits: 0 and -0 differ, and a NaN finds itself.
    const auto bits = std::bit_cast<quint64>(number);
    if (text.isEmpty() && bits == 0)
        return &NoItemText;
    if (m_recentTexts.empty())
        m_recentTexts.resize(RecentTexts);
    const QChar *data = text.constData();
    // Slots are not chained: a collision overwrites the slot and costs a lookup by content, never
    // a wrong text.
    TRecentText &recent =
        m_recentTexts[((reinterpret_cast<quintptr>(data) >> 4) ^ size_t(text.size()) ^ bits ^ (bits >> 32))
                      % RecentTexts];
    // Data the text does not own may be freed and its address reused, so such texts skip this
    // cache.
    const bool byData = OwnsItsData(text);
    if (byData && recent.Content && recent.NumberBits == bits && recent.Content->Text.size() == text.size()
        && (recent.Content->Text.constData() == data || recent.Text.constData() == data))
        return recent.Content;
    const TQRItemText *entry = IndexedText(text, bits);
    if (byData) {
        recent.Content = entry;
        recent.NumberBits = bits;
        if (entry->Text.constData() == data)
            recent.Text.clear();
        else
            recent.Text = text;
    }
    return entry;
}

const TQRItemText *TQRDocument::IndexedText(const QString &text, quint64 bits)
{
    if (m_textIndex.empty())
        m_textIndex.resize(IndexSlots);
    const quint64 hash = TextHash(text, bits);
    size_t i = size_t(hash) & (IndexSlots - 1);
    // At most half of the slots are filled, so the probe always meets an empty one. The mask wraps
    // the last slot to 0 and needs a power of two.
    for (; m_textIndex[i].Content; i = (i + 1) & (IndexSlots - 1)) {
        const TIndexSlot &slot = m_textIndex[i];
        if (slot.Hash == hash && std::bit_cast<quint64>(slot.Content->Number) == bits && slot.Content->Text == text)
            return slot.Content;
    }
    // Only the index is emptied; the texts stay in the deque, where items point to them.
    if (m_indexedTexts >= MaxIndexedTexts) {
        std::fill(m_textIndex.begin(), m_textIndex.end(), TIndexSlot());
        m_indexedTexts = 0;
        // The probe may have moved past slots that are now empty. An entry left there would not be
        // found, as a later search stops at the first empty slot.
        i = size_t(hash) & (IndexSlots - 1);
    }
    // The document keeps a text of its own for data it does not share.
    const TQRItemText *entry = &m_texts.emplace_back(
        TQRItemText{OwnsItsData(text) ? text : QString(text.constData(), text.size()), std::bit_cast<double>(bits)});
    m_textIndex[i] = TIndexSlot{hash, entry};
    ++m_indexedTexts;
    return entry;
}

QString TQRDocument::LatePlaceholder(QStringView name)
{
    QString text;
    text.reserve(name.size() + 2);
    text.append(QChar(LateStart)).append(name).append(QChar(LateEnd));
    return text;
}

bool TQRDocument::HasLatePlaceholder(QStringView text)
{
    return text.contains(QChar(LateStart));
}

void TQRDocument::SetLateValue(const QString &name, const QString &value)
{
    m_lateValues.insert(name, value);
}

// With "12" set for "n", the text "p. ", start mark, "n", end mark, " end" becomes "p. 12 end".
// Inserted values are not searched for placeholders.
QString TQRDocument::ResolveLate(const QString &text) const
{
    QString resolved;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype start = text.indexOf(QChar(LateStart), from);
        const qsizetype end = start < 0 ? -1 : text.indexOf(QChar(LateEnd), start + 1);
        // Without a complete placeholder ahead, the rest is copied as it is, a lone start mark
        // included.
        if (end < 0) {
            resolved.append(QStringView(text).mid(from));
            break;
        }
        resolved.append(QStringView(text).mid(from, start - from));
        resolved.append(m_lateValues.value(text.mid(start + 1, end - start - 1)));
        from = end + 1;
    }
    return resolved;
}

// Call it before the next AddPage, and keep the item's position on the page until
// ResolveLateBound.
void TQRDocument::AddLateBoundItem(qsizetype itemIndex)
{
    m_lateItems.append({int(m_pages.size()) - 1, itemIndex});
}

void TQRDocument::ResolveLateBound()
{
    for (const auto &[page, index] : std::as_const(m_lateItems)) {
        if (page < 0 || page >= m_pages.size() || index >= m_pages[page].Items.size())
            continue;
        TQRPageItem &item = m_pages[page].Items[index];
        // Other items may share the old content, so the item is pointed to another one instead of
        // changing the text in place.
        item.Content = InternText(ResolveLate(item.Text()), item.Number());
    }
    // From here on ItemText returns the items' texts without searching them.
    m_lateItems.clear();
}
