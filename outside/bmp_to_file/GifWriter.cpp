/*
 * Encodes an indexed picture as a GIF with a single image, with giflib pushing its output into the
 * QIODevice through WriteToDevice. Write checks the picture, builds the colour map and then makes
 * the giflib calls in the order the format needs: screen, image, rows from top to bottom, close.
 * Smart pointers free the map and the encoder on the early returns.
 */
#include "outside/bmp_to_file/GifWriter.h"

#include <QIODevice>
#include <QImage>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace GifWriter {

namespace {

// UserData is the device pointer given to EGifOpen. A failed write returns -1 or a short count,
// which giflib compares with length to notice the error.
int WriteToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

struct GifFileCloser
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct ColorMapFreer
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

constexpr int MaxGifSide = 65535;

} // namespace

bool Write(const QImage &picture, QIODevice &device)
{
    if (picture.isNull() || picture.format() != QImage::Format_Indexed8)
        return false;
    const QList<QRgb> table = picture.colorTable();
    if (table.isEmpty() || table.size() > 256)
        return false;
    const int width = picture.width();
    const int height = picture.height();
    if (width > MaxGifSide || height > MaxGifSide)
        return false;

    // A GIF colour map has a power-of-two size of at least 2.
    const int mapSize = 1 << GifBitSize(std::max(2, int(table.size())));
    // Unused places stay black: 5 colours give a map of 8 with 3 of them filler, and a single
    // colour gives a map of 2.
    std::vector<GifColorType> colors(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < table.size(); ++i) {
        colors[std::size_t(i)] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                  GifByteType(qBlue(table[i]))};
    }
    const std::unique_ptr<ColorMapObject, ColorMapFreer> map(GifMakeMapObject(mapSize, colors.data()));
    if (!map)
        return false;

    int error = 0;
    std::unique_ptr<GifFileType, GifFileCloser> gif(EGifOpen(&device, WriteToDevice, &error));
    if (!gif)
        return false;
    // The map belongs to the screen; the null map of the image makes it use that one.
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR
        || EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR) {
        return false;
    }
    // EGifPutLine masks the pixels it is given in place: hand it a copy.
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const uchar *pixels = picture.constScanLine(y);
        std::copy(pixels, pixels + width, line.begin());
        if (EGifPutLine(gif.get(), line.data(), width) == GIF_ERROR)
            return false;
    }
    // Closing writes the end of the file and can still fail, so its result counts. release() keeps
    // the deleter from closing a second time.
    return EGifCloseFile(gif.release(), &error) != GIF_ERROR;
}

} // namespace GifWriter
