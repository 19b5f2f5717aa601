#pragma once

#include <QImage>

#include <span>
#include <vector>

#include "coding/picture.h"
#include "document/argb_picture.h"

namespace tarvin {

// The picture as a QImage of the same format and colour table (RGB32 or Indexed8), sharing no memory.
QImage toQImage(const Picture& picture);
// An ARGB32 QImage of the pixels, sharing no memory.
QImage toQImage(const ArgbPicture& picture);
// An ARGB32 QImage over the pixels themselves, read only and valid while they are: for showing or
// saving them without a copy.
QImage imageOver(ArgbView pixels);
// The image in any format as straight-alpha pixels (a null image gives a null picture).
ArgbPicture argbPicture(const QImage& image);
// Colours in scan order as an RGB32 image of width x height; all black when their count is not its pixels'.
QImage imageOfColours(std::span<const Colour> colours, int width, int height);
// The image's pixels in scan order, their alpha left out.
std::vector<Colour> coloursOfImage(const QImage& image);

}  // namespace tarvin
