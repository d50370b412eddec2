#pragma once

#include <QByteArray>
#include <QImage>

// The glyphs of the button picture store, drawn at build time.
namespace ButtonGlyphs {

/// The glyph size in pixels.
inline constexpr int Size = 16;

/// The transparent colour around the glyphs (olive, as glyph bitmaps have it).
inline constexpr QRgb TransparentColor = 0xFF808000;

/// Picture n of the store (MoxImg::Picture) as a 16 x 16 RGB32 picture on the
/// transparent colour; a null picture for an unknown number.
QImage Draw(int number);

/// The bitmap resource of a picture: the BMP file form without its 14-byte
/// file header.
QByteArray ToResource(const QImage &picture);

} // namespace ButtonGlyphs
