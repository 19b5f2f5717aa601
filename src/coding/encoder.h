#pragma once

// Codes a picture into the run-length code of decoder.h, in two passes: the pixels in scan order
// become spans of equal codes, and the spans are packed into runs:
//   - a span whose count is not 1 is repeat runs of at most 127 pixels;
//   - a span of count 1 starts a literal stretch that also takes the following spans of count 1
//     (and of count 2 with one-byte units); the stretch is cut into literal runs of at most 127 units.
// So the control bytes 0x00 and 0x80 are never written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "coding/palette_change.h"
#include "coding/picture.h"
#include "document/animation.h"

namespace tarvin {

// The most bytes a frame of this many pixels can code to: P + ceil(P / 127) with one-byte units,
// 2P + ceil(P / 127) with 16-bit codes.
std::size_t frameCapacity(ColourMode mode, std::size_t pixels);

std::vector<std::uint8_t> encodeFrame8(const Picture& picture);
std::vector<std::uint8_t> encodeFrame16(const Picture& picture);
// Adds the picture's new colours to palette; change, if given, takes in what they did to it.
std::vector<std::uint8_t> encodeFramePalette(const Picture& picture, std::vector<Colour>& palette,
                                             PaletteChange* change = nullptr);
// Units coded as they are, without a colour in between: 8-bit codes or palette indices, 16-bit codes.
// A frame drawn on in its own units comes back with exactly those units.
std::vector<std::uint8_t> encodeUnits8(std::span<const std::uint8_t> units);
std::vector<std::uint8_t> encodeUnits16(std::span<const std::uint16_t> units);
// The coding of the colour mode; palette mode adds the picture's new colours to palette.
std::vector<std::uint8_t> encodeFrame(const Picture& picture, ColourMode mode, std::vector<Colour>& palette,
                                      PaletteChange* change = nullptr);

}  // namespace tarvin
