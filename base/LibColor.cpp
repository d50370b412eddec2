/*
 * Keeps the current colour texts of the process and turns them into colours on demand. Definitions
 * pairs each Setting with its registry value name and default text, and settings() holds the
 * current texts under the same index. LoadColors stores what the registry holds without checking
 * it; only Color() parses a text and falls back to the default.
 */
#include "base/LibColor.h"

#include "platform/os/Registry.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// One table row. Its index is the enum value of the Setting, so rows and enumerators must be kept
// in the same order.
struct Definition
{
    const char16_t *name;
    const char16_t *defaultText;
};

// In the order of LibColor::Setting.
constexpr std::array<Definition, LibColor::SettingCount> Definitions{{
    {u"tbBtnFontColor", u"clWindowText"},
    {u"tbColor", u"$00DFD8D2"},
    {u"tbSearchLabelColor", u"$FFFFFFFF"},
    {u"tbSearchEditColor", u"$00DEEFEF"},
    {u"FormColor", u"$00D6DFCC"},
    {u"KeyFieldColor", u"$00B9FFFF"},
    {u"FontColor", u"$00292F22"},
    {u"RequireFieldColor", u"$00C4FFC4"},
    {u"CommonFieldFontColor", u"$FFFFFFFF"},
    {u"CommonFieldColor", u"clWhite"},
    {u"GridOddRowColor", u"$00E3E9DE"},
    {u"GridEvenRowColor", u"$00F0F3F7"},
    {u"GridActiveRowColor", u"$00BAC2AB"},
    {u"GridTitleColor", u"$00969278"},
    {u"GridIndexFieldColor", u"$00BAC2AB"},
    {u"GridFixFieldColor", u"$008B8C64"},
    {u"GridFontColor", u"$00333E28"},
    {u"GridIndicatorIconColor", u"$00222C39"},
    {u"GridDataLineColor", u"$00F0F3F7"},
    {u"GridTitleLineColor", u"$00DDFEFF"},
    {u"GridTitleFontColor", u"$00E3E9DE"},
    {u"GridTitleLBColor", u"$00D6DFCC"},
    {u"GridReadOnlyFieldColor", u"$005C5949"},
    {u"KeyFieldFontColor", u"$FFFFFFFF"},
    {u"RequiredFieldFontColor", u"$FFFFFFFF"},
    {u"RelativeFieldFontColor", u"$FFFFFFFF"},
}};

// The process-wide settings, starting with their defaults.
std::array<QString, LibColor::SettingCount> &settings()
{
    // Filled on the first call, so the defaults are in place whoever asks first, even another
    // static object during start-up.
    static std::array<QString, LibColor::SettingCount> values = [] {
        std::array<QString, LibColor::SettingCount> initial;
        for (int i = 0; i < LibColor::SettingCount; ++i)
            initial[i] = QString::fromUtf16(Definitions[i].defaultText);
        return initial;
    }();
    return values;
}

} // namespace

namespace LibColor {

QString SettingName(Setting setting)
{
    return QString::fromUtf16(Definitions[int(setting)].name);
}

QString DefaultText(Setting setting)
{
    return QString::fromUtf16(Definitions[int(setting)].defaultText);
}

QString Text(Setting setting)
{
    return settings()[int(setting)];
}

TColor Color(Setting setting)
{
    // Black remains only if the default text cannot be parsed either.
    TColor color = clBlack;
    if (!Colors::TryStringToColor(Text(setting), color))
        Colors::TryStringToColor(DefaultText(setting), color);
    return color;
}

bool LoadColors()
{
    Registry registry(Registry::Root::CurrentUser);
    if (!registry.openKeyReadOnly(u"\\Software\\Orvanta\\MOX\\Colors\\"_s))
        return false;
    std::array<QString, SettingCount> &values = settings();
    for (int i = 0; i < SettingCount; ++i) {
        const QString name = SettingName(Setting(i));
        // A value absent from the key leaves the current text alone, which after an earlier load
        // may differ from the default.
        if (registry.valueExists(name))
            values[i] = registry.readString(name);
    }
    return true;
}

} // namespace LibColor
