#pragma once

// The pictures compiled into the store (generated at build time by
// moximg_generator into MoxImgData.cpp).
namespace MoxImgData {

struct TResource
{
    const char *name;          ///< "BMP" + number
    const unsigned char *data; ///< the bitmap without file header
    int size;
};

/// The pictures, ordered by number.
extern const TResource Resources[];
extern const int ResourceCount;

} // namespace MoxImgData
