#pragma once

// The thumbnail of a frame larger than its square, reduced through Qt Gui: the one part of the
// thumbnail command that lives in the picture commands' module.

#include <cstdint>
#include <span>
#include <vector>

namespace tarvin::cli {

// The width x height pixels (0xAARRGGBB, not premultiplied, row by row) averaged down to fit a
// size x size square, keeping their shape, centred on transparency; transparency is weighed in.
std::vector<std::uint32_t> reduceThumbnail(std::span<const std::uint32_t> pixels, int width, int height, int size);

}  // namespace tarvin::cli
