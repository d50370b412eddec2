#pragma once

#include "moxframework_export.h"

#include "platform/core/Colors.h"

#include <QString>

// The user's colour settings: 26 process-wide texts, each a colour name
// ("clWhite") or "$" with eight hexadecimal digits (0x00BBGGRR). They start
// with their defaults and keep the values of the last LoadColors().
namespace LibColor {

/// The settings, named as their registry values.
enum class Setting {
    tbBtnFontColor,
    tbColor,
    tbSearchLabelColor,
    tbSearchEditColor,
    FormColor,
    KeyFieldColor,
    FontColor,
    RequireFieldColor,
    CommonFieldFontColor,
    CommonFieldColor,
    GridOddRowColor,
    GridEvenRowColor,
    GridActiveRowColor,
    GridTitleColor,
    GridIndexFieldColor,
    GridFixFieldColor,
    GridFontColor,
    GridIndicatorIconColor,
    GridDataLineColor,
    GridTitleLineColor,
    GridTitleFontColor,
    GridTitleLBColor,
    GridReadOnlyFieldColor,
    KeyFieldFontColor,
    RequiredFieldFontColor,
    RelativeFieldFontColor,
};
constexpr int SettingCount = int(Setting::RelativeFieldFontColor) + 1;

/// The registry value name of a setting ("tbColor").
MOXFRAMEWORK_EXPORT QString SettingName(Setting setting);
/// The text a setting starts with ("$00DFD8D2").
MOXFRAMEWORK_EXPORT QString DefaultText(Setting setting);
/// The current text of a setting.
MOXFRAMEWORK_EXPORT QString Text(Setting setting);
/// The current colour of a setting; a text that is no colour gives the default's.
MOXFRAMEWORK_EXPORT TColor Color(Setting setting);

/// Reads the settings from the current user's key "\Software\Orvanta\MOX\Colors\":
/// each value there (as a string) replaces its setting. False, nothing
/// changed, when the key does not exist.
MOXFRAMEWORK_EXPORT bool LoadColors();

// The settings by their registry names.
inline QString tbBtnFontColor()
{
    return Text(Setting::tbBtnFontColor);
}
inline QString tbColor()
{
    return Text(Setting::tbColor);
}
inline QString tbSearchLabelColor()
{
    return Text(Setting::tbSearchLabelColor);
}
inline QString tbSearchEditColor()
{
    return Text(Setting::tbSearchEditColor);
}
inline QString FormColor()
{
    return Text(Setting::FormColor);
}
inline QString KeyFieldColor()
{
    return Text(Setting::KeyFieldColor);
}
inline QString FontColor()
{
    return Text(Setting::FontColor);
}
inline QString RequireFieldColor()
{
    return Text(Setting::RequireFieldColor);
}
inline QString CommonFieldFontColor()
{
    return Text(Setting::CommonFieldFontColor);
}
inline QString CommonFieldColor()
{
    return Text(Setting::CommonFieldColor);
}
inline QString GridOddRowColor()
{
    return Text(Setting::GridOddRowColor);
}
inline QString GridEvenRowColor()
{
    return Text(Setting::GridEvenRowColor);
}
inline QString GridActiveRowColor()
{
    return Text(Setting::GridActiveRowColor);
}
inline QString GridTitleColor()
{
    return Text(Setting::GridTitleColor);
}
inline QString GridIndexFieldColor()
{
    return Text(Setting::GridIndexFieldColor);
}
inline QString GridFixFieldColor()
{
    return Text(Setting::GridFixFieldColor);
}
inline QString GridFontColor()
{
    return Text(Setting::GridFontColor);
}
inline QString GridIndicatorIconColor()
{
    return Text(Setting::GridIndicatorIconColor);
}
inline QString GridDataLineColor()
{
    return Text(Setting::GridDataLineColor);
}
inline QString GridTitleLineColor()
{
    return Text(Setting::GridTitleLineColor);
}
inline QString GridTitleFontColor()
{
    return Text(Setting::GridTitleFontColor);
}
inline QString GridTitleLBColor()
{
    return Text(Setting::GridTitleLBColor);
}
inline QString GridReadOnlyFieldColor()
{
    return Text(Setting::GridReadOnlyFieldColor);
}
inline QString KeyFieldFontColor()
{
    return Text(Setting::KeyFieldFontColor);
}
inline QString RequiredFieldFontColor()
{
    return Text(Setting::RequiredFieldFontColor);
}
inline QString RelativeFieldFontColor()
{
    return Text(Setting::RelativeFieldFontColor);
}

} // namespace LibColor
