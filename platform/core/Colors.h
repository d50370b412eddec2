#pragma once

#include "moxplatform_export.h"

#include <QColor>
#include <QString>
#include <QStringView>

/// A colour as the system stores it: 0x00BBGGRR, or a system colour
/// (0xFF000000 | index), or one of the special values clNone and clDefault.
using TColor = qint32;

namespace Colors {
constexpr TColor SystemColorBase = TColor(0xFF000000);
constexpr TColor SystemColor(int index)
{
    return TColor(quint32(SystemColorBase) | quint32(index));
}
} // namespace Colors

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = Colors::SystemColor(0);
constexpr TColor clBackground = Colors::SystemColor(1);
constexpr TColor clActiveCaption = Colors::SystemColor(2);
constexpr TColor clInactiveCaption = Colors::SystemColor(3);
constexpr TColor clMenu = Colors::SystemColor(4);
constexpr TColor clWindow = Colors::SystemColor(5);
constexpr TColor clWindowFrame = Colors::SystemColor(6);
constexpr TColor clMenuText = Colors::SystemColor(7);
constexpr TColor clWindowText = Colors::SystemColor(8);
constexpr TColor clCaptionText = Colors::SystemColor(9);
constexpr TColor clActiveBorder = Colors::SystemColor(10);
constexpr TColor clInactiveBorder = Colors::SystemColor(11);
constexpr TColor clAppWorkSpace = Colors::SystemColor(12);
constexpr TColor clHighlight = Colors::SystemColor(13);
constexpr TColor clHighlightText = Colors::SystemColor(14);
constexpr TColor clBtnFace = Colors::SystemColor(15);
constexpr TColor clBtnShadow = Colors::SystemColor(16);
constexpr TColor clGrayText = Colors::SystemColor(17);
constexpr TColor clBtnText = Colors::SystemColor(18);
constexpr TColor clInactiveCaptionText = Colors::SystemColor(19);
constexpr TColor clBtnHighlight = Colors::SystemColor(20);
constexpr TColor cl3DDkShadow = Colors::SystemColor(21);
constexpr TColor cl3DLight = Colors::SystemColor(22);
constexpr TColor clInfoText = Colors::SystemColor(23);
constexpr TColor clInfoBk = Colors::SystemColor(24);
constexpr TColor clHotLight = Colors::SystemColor(26);
constexpr TColor clGradientActiveCaption = Colors::SystemColor(27);
constexpr TColor clGradientInactiveCaption = Colors::SystemColor(28);
constexpr TColor clMenuHighlight = Colors::SystemColor(29);
constexpr TColor clMenuBar = Colors::SystemColor(30);

namespace Colors {

/// The colour of a "clXxx" name (case-insensitive).
bool IdentToColor(QStringView ident, TColor &color);
/// The "clXxx" name of a colour, or empty when it has none.
MOXPLATFORM_EXPORT QString ColorToIdent(TColor color);
/// "clRed" for named colours, "$00BBGGRR" for the others.
MOXPLATFORM_EXPORT QString ColorToString(TColor color);
/// Parses a colour name, "$" followed by hexadecimal digits, or a decimal
/// number. A "$" value with the top bit set ("$FFFFFFFF") is handed on as the
/// signed 32-bit value. Returns false on anything else.
MOXPLATFORM_EXPORT bool TryStringToColor(QStringView text, TColor &color);
/// As TryStringToColor; throws EConvertError on a text that is not a colour.
MOXPLATFORM_EXPORT TColor StringToColor(QStringView text);
/// The colour to paint with. System colours map to the application palette;
/// clNone is transparent; a value that is neither an RGB colour nor a known
/// system colour paints black.
MOXPLATFORM_EXPORT QColor ToQColor(TColor color);
/// The TColor of an RGB colour.
MOXPLATFORM_EXPORT TColor FromQColor(const QColor &color);

} // namespace Colors
