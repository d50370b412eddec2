#pragma once

class QImage;
class QIODevice;

// GIF files written through giflib.
namespace GifWriter {

/// Writes picture, an 8-bit indexed picture (Format_Indexed8) of at most 256
/// colours and at most 65535 pixels each way, as one GIF image to device,
/// which must be open for writing. False when the picture is not such a
/// picture or the device refuses the data; the device may then hold part of
/// a file.
bool Write(const QImage &picture, QIODevice &device);

} // namespace GifWriter
