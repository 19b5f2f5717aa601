#pragma once

// An animation as a lossless animated WebP, with libwebp's animation encoder, to memory: every pixel
// exact, 150 ms per frame, looping for ever when the animation loops, else played once. The encoder
// joins a frame that repeats the one before into it, with the summed duration: it plays the same.

#include <cstdint>
#include <string>
#include <vector>

#include "document/animation.h"
#include "document/work_progress.h"

namespace tarvin {

// Every frame of doc (which holds frames), each pixel a scale x scale square. A failure of the encoder
// is a FileError (CannotStore) naming nameForErrors. progress, if any, counts a step a frame.
std::vector<std::uint8_t> webpBytes(const Animation& doc, bool loop, int scale, const std::string& nameForErrors,
                                    WorkProgress* progress = nullptr);

}  // namespace tarvin
