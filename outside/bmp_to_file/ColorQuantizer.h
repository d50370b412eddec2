#pragma once

class QImage;

// Reduction of a picture to the 256 colours of an 8-bit indexed picture.
namespace ColorQuantizer {

/// The largest number of colours of an indexed picture.
inline constexpr int MaxColors = 256;

/// The picture as Format_Indexed8, alpha ignored. A picture of MaxColors or
/// fewer colours keeps them exactly (palette in order of first appearance);
/// one with more gets MaxColors colours chosen by median cut over its colour
/// histogram, each pixel taking the mean colour of its box (no dithering, so
/// text and lines stay clean). Resolution is kept. A null picture gives a
/// null picture.
QImage ToIndexed8(const QImage &picture);

} // namespace ColorQuantizer
