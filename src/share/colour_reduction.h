#pragma once

// A frame of more than 256 colours brought down to 256 for GIF.

#include <cstdint>
#include <vector>

#include "document/colour.h"

namespace tarvin {

struct ReducedFrame {
    std::vector<Colour> table;          // at most 256 colours
    std::vector<std::uint8_t> indices;  // one per pixel, row by row
};

// pixels: width x height Rgb32 words (0xffRRGGBB), row by row, no padding. Throws std::runtime_error
// when the quantizer fails.
ReducedFrame reduceTo256(const std::vector<std::uint32_t>& pixels, int width, int height);

}  // namespace tarvin
