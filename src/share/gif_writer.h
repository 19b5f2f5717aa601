#pragma once

// An animation as an animated GIF (GIF89a), written with giflib to memory.
//
//   header, logical screen (the frame size x scale), global colour table when all frames together
//   have at most 256 colours
//   "NETSCAPE2.0" application extension, loop count 0 (for ever): only when the animation loops
//   per frame: graphic control extension (15/100 s, left in place), image descriptor with the
//   rectangle that changed since the frame before (the whole first frame), its own colour table when
//   there is no global one, LZW-coded indices
//
// Colours are exact: a frame of at most 256 colours keeps them all; a frame of more (16-bit codes only)
// is reduced to 256 and written whole.

#include <cstdint>
#include <string>
#include <vector>

#include "document/animation.h"
#include "document/phone_model.h"
#include "document/work_progress.h"

namespace tarvin {

// The phone's pause in the unit of GIF delays.
inline constexpr int gifDelayCentis = framePauseMs / 10;
static_assert(gifDelayCentis * 10 == framePauseMs);

struct GifAnimation {
    std::vector<std::uint8_t> bytes;
    int reducedFrames = 0;  // frames of more than 256 colours, reduced
};

// Every frame of doc (which holds frames), each pixel a scale x scale square. nameForErrors names the
// file in errors (FileError CannotStore when giflib refuses). progress, if any, counts a step a frame.
GifAnimation gifBytes(const Animation& doc, bool loop, int scale, const std::string& nameForErrors,
                      WorkProgress* progress = nullptr);

}  // namespace tarvin
