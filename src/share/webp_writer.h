#pragma once

// An animation as a lossless animated WebP, to memory: every pixel exact, 150 ms per frame, looping for
// ever when the animation loops, else played once. A frame that repeats the one before is joined to
// it, with the summed duration: it plays the same. Each other frame is stored as the rectangle that
// changed since the frame before, coded by libwebp's lossless encoder on several threads at once, and
// the frames are put together with libwebp's mux.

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
