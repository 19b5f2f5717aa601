#pragma once

// tarvin-cli thumbnail: one frame as a square PNG, for file managers that follow the freedesktop
// thumbnail standard. Runs without Qt: only a frame larger than the square is reduced by the picture
// commands' module.

#include "cli/command_line.h"

namespace tarvin::cli {

inline constexpr int defaultThumbnailSize = 128;
// Freedesktop's largest size is 1024; a larger square is refused rather than allocated.
inline constexpr int maxThumbnailSize = 1024;

// The frame on a transparent square, centred: enlarged by the largest whole factor that fits, pixel by
// pixel, or reduced smoothly to fit when the frame is larger than the square. Pure green, the colour the
// codings show their transparent pixels in, becomes transparent.
int thumbnailCommand(const Invocation& call);

}  // namespace tarvin::cli
