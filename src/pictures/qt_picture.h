#pragma once

#include <QImage>

#include <span>
#include <vector>

#include "coding/picture.h"

namespace tarvin {

// The picture as a QImage of the same format and colour table (RGB32 or Indexed8), sharing no memory.
QImage toQImage(const Picture& picture);
// Colours in scan order as an RGB32 image of width x height; all black when their count is not its pixels'.
QImage imageOfColours(std::span<const Colour> colours, int width, int height);
// The image's pixels in scan order, their alpha left out.
std::vector<Colour> coloursOfImage(const QImage& image);

}  // namespace tarvin
