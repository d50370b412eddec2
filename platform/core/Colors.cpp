/*
 * Converts colours between the stored 32-bit number, its text form and the QColor used for
 * painting. The name table serves both directions of the text conversion, with "$" and hexadecimal
 * digits for values that have no name. On the way to a QColor, the top byte decides whether a
 * value is a plain colour, whose bytes run blue, green, red, or one that needs the palette or a
 * special rule.
 */
#include "platform/core/Colors.h"

#include "platform/core/Exception.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

using namespace Qt::StringLiterals;

namespace Colors {

namespace {

struct NamedColor
{
    const char16_t *name;
    TColor color;
};

// Names in the order the system's colour lists show them.
constexpr std::array<NamedColor, 52> kNamedColors{{
    {u"clBlack", clBlack},
    {u"clMaroon", clMaroon},
    {u"clGreen", clGreen},
    {u"clOlive", clOlive},
    {u"clNavy", clNavy},
    {u"clPurple", clPurple},
    {u"clTeal", clTeal},
    {u"clGray", clGray},
    {u"clSilver", clSilver},
    {u"clRed", clRed},
    {u"clLime", clLime},
    {u"clYellow", clYellow},
    {u"clBlue", clBlue},
    {u"clFuchsia", clFuchsia},
    {u"clAqua", clAqua},
    {u"clWhite", clWhite},
    {u"clMoneyGreen", clMoneyGreen},
    {u"clSkyBlue", clSkyBlue},
    {u"clCream", clCream},
    {u"clMedGray", clMedGray},
    {u"clActiveBorder", clActiveBorder},
    {u"clActiveCaption", clActiveCaption},
    {u"clAppWorkSpace", clAppWorkSpace},
    {u"clBackground", clBackground},
    {u"clBtnFace", clBtnFace},
    {u"clBtnHighlight", clBtnHighlight},
    {u"clBtnShadow", clBtnShadow},
    {u"clBtnText", clBtnText},
    {u"clCaptionText", clCaptionText},
    {u"clDefault", clDefault},
    {u"clGradientActiveCaption", clGradientActiveCaption},
    {u"clGradientInactiveCaption", clGradientInactiveCaption},
    {u"clGrayText", clGrayText},
    {u"clHighlight", clHighlight},
    {u"clHighlightText", clHighlightText},
    {u"clHotLight", clHotLight},
    {u"clInactiveBorder", clInactiveBorder},
    {u"clInactiveCaption", clInactiveCaption},
    {u"clInactiveCaptionText", clInactiveCaptionText},
    {u"clInfoBk", clInfoBk},
    {u"clInfoText", clInfoText},
    {u"clMenu", clMenu},
    {u"clMenuBar", clMenuBar},
    {u"clMenuHighlight", clMenuHighlight},
    {u"clMenuText", clMenuText},
    {u"clNone", clNone},
    {u"clScrollBar", clScrollBar},
    {u"cl3DDkShadow", cl3DDkShadow},
    {u"cl3DLight", cl3DLight},
    {u"clWindow", clWindow},
    {u"clWindowFrame", clWindowFrame},
    {u"clWindowText", clWindowText},
}};

bool IsSystemColor(TColor color)
{
    // The top byte must be FF and the rest an index from 0 to 30. 0xFF00000F is index 15,
    // clBtnFace; 0xFF00001F would be 31 and is refused, as is clNone with its top byte 1F.
    return (quint32(color) & 0xFF000000u) == quint32(SystemColorBase) && (quint32(color) & 0x00FFFFFFu) <= 30u;
}

// Several indexes share a palette role, so different system colours can paint alike and the way
// back from QColor to index is not possible. Indexes without a case of their own, such as the
// captions and borders, get the window colour. Without an application object a default palette is
// used.
QColor SystemQColor(int index)
{
    const QPalette palette = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 5: // clWindow
        return palette.color(QPalette::Base);
    case 7: // clMenuText
    case 8: // clWindowText
        return palette.color(QPalette::WindowText);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 15: // clBtnFace
    case 4:  // clMenu
    case 30: // clMenuBar
        return palette.color(QPalette::Button);
    case 16:
        return palette.color(QPalette::Dark);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    case 21:
        return palette.color(QPalette::Shadow);
    case 22:
        return palette.color(QPalette::Midlight);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    case 26:
        return palette.color(QPalette::Link);
    case 12: // clAppWorkSpace
    case 1:  // clBackground
        return palette.color(QPalette::Mid);
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

bool IdentToColor(QStringView ident, TColor &color)
{
    const QStringView trimmed = ident.trimmed();
    // The output is written only on a match, so a failed lookup leaves the caller's colour as it
    // was.
    for (const NamedColor &named : kNamedColors) {
        if (trimmed.compare(QStringView(named.name), Qt::CaseInsensitive) == 0) {
            color = named.color;
            return true;
        }
    }
    return false;
}

QString ColorToIdent(TColor color)
{
    // The first entry with the value wins, so if two names ever shared a value, the earlier one
    // would be the one written out.
    for (const NamedColor &named : kNamedColors) {
        if (named.color == color)
            return QString::fromUtf16(named.name);
    }
    return {};
}

QString ColorToString(TColor color)
{
    const QString ident = ColorToIdent(color);
    if (!ident.isEmpty())
        return ident;
    // The cast to unsigned keeps system values from being printed with a minus sign. 0xABCDEF
    // becomes "$00ABCDEF", padded to eight digits so that TryStringToColor reads back the same
    // value.
    return u"$%1"_s.arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToColor(QStringView text, TColor &color)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (IdentToColor(t, color))
        return true;
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(u'$')) {
        // "$" and eight digits make nine characters, the most that fits 32 bits; a longer text is
        // refused rather than cut.
        if (t.size() > 9)
            return false;
        value = t.mid(1).toLongLong(&ok, 16);
    } else {
        value = t.toLongLong(&ok, 10);
        // Accepts a number in signed or unsigned form: -16777211 and 4278190085 both give
        // 0xFF000005, which is clWindow. Values beyond either range are refused, since the cast
        // below would silently drop their upper bits.
        ok = ok && value >= std::numeric_limits<qint32>::min() && value <= 0xFFFFFFFFLL;
    }
    if (!ok)
        return false;
    color = TColor(quint32(value));
    return true;
}

TColor StringToColor(QStringView text)
{
    TColor color = clBlack;
    if (!TryStringToColor(text, color))
        throw EConvertError(u"'%1' is not a valid colour"_s.arg(text));
    return color;
}

QColor ToQColor(TColor color)
{
    // The special and system values all have a non-zero top byte, so they must be sorted out
    // before the test that paints such values black.
    if (color == clNone)
        return QColor(Qt::transparent);
    // Index 5 is clWindow, so the default colour paints as the background of an input field.
    if (color == clDefault)
        return SystemQColor(5);
    if (IsSystemColor(color))
        return SystemQColor(int(quint32(color) & 0xFFu));
    if (quint32(color) & 0xFF000000u)
        return QColor(Qt::black);
    const quint32 v = quint32(color);
    // Red sits in the lowest byte. clSkyBlue, 0xF0CAA6, gives red 166, green 202, blue 240.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    // Only full transparency maps to clNone. Partial alpha has no place in the stored form and is
    // dropped, leaving the solid colour with a top byte of zero.
    if (color.alpha() == 0)
        return clNone;
    return TColor(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

} // namespace Colors
