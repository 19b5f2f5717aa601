#pragma once

#include <QImage>

#include "coding/picture.h"

namespace tarvin {

// The picture as a QImage of the same format and colour table (RGB32 or Indexed8), sharing no memory.
QImage toQImage(const Picture& picture);
// A QImage as a picture: indexed images stay Indexed8 with their table, all others become Rgb32.
Picture fromQImage(const QImage& image);

}  // namespace tarvin
