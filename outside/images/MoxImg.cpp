/*
 * Finds a bitmap by name in the table compiled into the module and hands out a pointer to its
 * bytes without copying them.
 */
#include "outside/images/MoxImg.h"

#include "outside/images/MoxImgData.h"

#include <cctype>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) int MoxImgResource(const char *name, const unsigned char **data,
                                                                     int *size);
// Stops the build when the entry's signature and the type its callers use drift apart.
static_assert(std::is_same_v<decltype(&MoxImgResource), MoxImg::TEntry>);

namespace {

// Resource names compare as Windows compares them: ASCII without regard to case.
bool SameName(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    // Equal only if both names end here: "BMP1" does not match "BMP10".
    return *a == *b;
}

} // namespace

int MoxImgResource(const char *name, const unsigned char **data, int *size)
{
    if (!name || !data || !size)
        return 0;
    for (int i = 0; i < MoxImgData::ResourceCount; ++i) {
        const MoxImgData::TResource &resource = MoxImgData::Resources[i];
        if (SameName(name, resource.name)) {
            *data = resource.data;
            *size = resource.size;
            return 1;
        }
    }
    return 0;
}
