#pragma once

// tarvin-cli thumbnail: one frame as a square PNG, for file managers that follow the freedesktop
// thumbnail standard.

#include <QImage>

#include "cli/command_line.h"
#include "coding/picture.h"

namespace tarvin::cli {

inline constexpr int defaultThumbnailSize = 128;
// Freedesktop's largest size is 1024; a larger square is refused rather than allocated.
inline constexpr int maxThumbnailSize = 1024;

// The frame on a transparent size x size square, centred: enlarged by the largest whole factor that
// fits, pixel by pixel, or reduced smoothly to fit when the frame is larger than the square. Pure green,
// the colour the codings show their transparent pixels in, becomes transparent.
QImage thumbnailImage(const Picture& frame, int size);

int thumbnailCommand(const Invocation& call);

}  // namespace tarvin::cli
