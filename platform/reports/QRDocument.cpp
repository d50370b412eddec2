#include "platform/reports/QRDocument.h"

#include "platform/core/Exception.h"
#include "platform/reports/QRUnits.h"

#include <QHashFunctions>

#include <cstdlib>

size_t qHash(const TQRDocument::TFontKey &key, size_t seed)
{
    return qHashMulti(seed, key.Name, key.Height, key.Style, key.Charset, key.Pitch);
}

TQRDocument::TQRDocument() = default;
TQRDocument::~TQRDocument() = default;
TQRDocument::TQRDocument(TQRDocument &&) noexcept = default;
TQRDocument &TQRDocument::operator=(TQRDocument &&) noexcept = default;

TQRPreparedPage &TQRDocument::AddPage()
{
    m_pages.append(TQRPreparedPage());
    return m_pages.last();
}

void TQRDocument::Clear()
{
    m_pages.clear();
    m_fonts.clear();
    m_fontIndex.clear();
    m_pens.clear();
    m_pictures.clear();
    m_pictureIndex.clear();
    m_numberFormats = {QString()};
}

quint16 TQRDocument::InternFont(const TFont &font)
{
    const TFontKey key{font.Name(), font.Height(), int(font.Style()), font.Charset(), int(font.Pitch())};
    const auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.cend())
        return *it;
    if (m_fonts.size() >= 0xFFFF)
        throw EInvalidOperation(QStringLiteral("Too many fonts in one report"));
    TQRFontEntry entry;
    entry.Name = font.Name();
    entry.Height = font.Height();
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
    if (m_pens.size() >= TQRPageItem::NoPen)
        throw EInvalidOperation(QStringLiteral("Too many pens in one report"));
    m_pens.append(pen);
    return quint16(m_pens.size() - 1);
}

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

quint8 TQRDocument::InternNumberFormat(const QString &mask)
{
    // A report prints its numbers with a handful of masks.
    const qsizetype known = m_numberFormats.indexOf(mask);
    if (known >= 0)
        return quint8(known);
    if (m_numberFormats.size() > 0xFF)
        return 0;
    m_numberFormats.append(mask);
    return quint8(m_numberFormats.size() - 1);
}
