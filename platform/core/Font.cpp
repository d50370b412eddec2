/*
 * Holds the state of a font and turns it into a QFont for drawing. Setters return early on an
 * unchanged value and otherwise store it and emit Changed, so listeners are not woken for nothing.
 * The size in points is not stored but computed from the height. ToQFont passes the name through
 * FontFamilyFor, whose answers stay in a static cache shared by all fonts.
 */
#include "platform/core/Font.h"

#include <QFontDatabase>
#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

TFont::TFont(QObject *parent) : TPersistent(parent) {}

TFont::~TFont() = default;

void TFont::SetCharset(int charset)
{
    if (m_charset == charset)
        return;
    m_charset = charset;
    Q_EMIT Changed();
}

void TFont::SetColor(int color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT Changed();
}

void TFont::SetHeight(int height)
{
    if (m_height == height)
        return;
    m_height = height;
    Q_EMIT Changed();
}

void TFont::SetName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT Changed();
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (m_pitch == pitch)
        return;
    m_pitch = pitch;
    Q_EMIT Changed();
}

int TFont::Size() const
{
    // Height is in pixels at 96 dpi; negative heights exclude the internal leading.
    return int(std::lround(-double(m_height) * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points)
{
    // The minus sign marks a height without internal leading. 8 points give 8 * 96 / 72 = 10.67,
    // stored as -11; Size() turns -11 into 8.25 and returns 8.
    SetHeight(-int(std::lround(double(points) * PixelsPerInch / 72.0)));
}

void TFont::SetStyle(TFontStyles style)
{
    if (m_style == style)
        return;
    m_style = style;
    Q_EMIT Changed();
}

// Colour and character set have no place in a QFont, so a caller that needs them must read them
// from this object.
QFont TFont::ToQFont() const
{
    QFont font(FontFamilyFor(m_name));
    // setPixelSize refuses values below 1, so a height of 0 becomes one pixel. The sign is dropped
    // here.
    font.setPixelSize(std::max(1, std::abs(m_height)));
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    if (m_pitch == fpFixed)
        font.setFixedPitch(true);
    return font;
}

QString TFont::FontFamilyFor(const QString &name)
{
    static const QHash<QString, QStringList> substitutes = {
        {u"細明體"_s, {u"AR PL UMing TW"_s, u"AR PL UMing TW MBE"_s}},
        {u"新細明體"_s, {u"AR PL UMing TW"_s, u"AR PL UMing TW MBE"_s}},
        {u"mingliu"_s, {u"AR PL UMing TW"_s}},
        {u"pmingliu"_s, {u"AR PL UMing TW"_s}},
        {u"標楷體"_s, {u"AR PL UKai TW"_s, u"AR PL UMing TW"_s}},
        {u"dfkai-sb"_s, {u"AR PL UKai TW"_s, u"AR PL UMing TW"_s}},
        {u"ms sans serif"_s, {u"DejaVu Sans"_s, u"AR PL UMing TW"_s}},
        {u"arial"_s, {u"Liberation Sans"_s, u"DejaVu Sans"_s}},
        {u"courier new"_s, {u"Liberation Mono"_s, u"DejaVu Sans Mono"_s}},
    };
    // The font database is slow to ask: resolve each name once.
    static QHash<QString, QString> resolved;
    // The keys of the substitute table are lower case; a new entry must be too, or it is never
    // found.
    const QString key = name.toLower();
    const auto known = resolved.constFind(key);
    if (known != resolved.cend())
        return *known;
    QString family = name;
    const auto it = substitutes.constFind(key);
    if (it != substitutes.cend()) {
        const QStringList installed = QFontDatabase::families();
        // With no candidate installed the first one is still returned, which leaves the matching
        // to Qt.
        family = it->constFirst();
        for (const QString &candidate : *it) {
            if (installed.contains(candidate, Qt::CaseInsensitive)) {
                family = candidate;
                break;
            }
        }
    }
    resolved.insert(key, family);
    return family;
}

bool TFont::HasTraditionalChineseFont()
{
    // Asked once per process: fonts installed later do not change the answer.
    static const bool found = !QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty();
    return found;
}
