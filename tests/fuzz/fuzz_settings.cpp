// Ini files (MOX.ini, product ini files) and the margin settings read from
// them: any text loads; what is written reads back to the same content.
#include "FuzzSupport.h"

#include "designer/RPSetMarginF.h"
#include "platform/os/IniFile.h"
#include "platform/os/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile ini;
    ini.loadFromText(TextFile::decode(FuzzSupport::Bytes(data, size)));
    const QStringList sections = ini.readSections();
    for (const QString &section : sections) {
        for (const QString &key : ini.readSection(section)) {
            ini.readInteger(section, key);
            ini.readBool(section, key);
        }
        if (const std::optional<TMarginSettings> margins = RPSetMarginF::ReadSection(ini, section)) {
            IniFile written;
            RPSetMarginF::WriteSection(written, section, *margins);
            if (RPSetMarginF::ReadSection(written, section) != margins)
                FuzzSupport::Violated("margin settings do not read back as written");
        }
    }
    IniFile again;
    again.loadFromText(ini.toText());
    if (again.lines() != ini.lines())
        FuzzSupport::Violated("an ini file does not read back as written");
    return 0;
}
