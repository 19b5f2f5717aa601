#pragma once

// A picture of any colours reduced to the colours that a coding stores: the 8-bit codes, the 16-bit codes
// or a palette, with a choice of dither. Plain arithmetic on pixel buffers (rows top first).
//
//   none      each pixel takes the nearest colour
//   ordered   a Bayer 8 x 8 threshold is added before the nearest colour is taken: the pattern is tied to
//             the position, so a frame that changes a little changes a few pixels only
//   diffuse   Floyd-Steinberg error diffusion, serpentine (rows alternate direction): the best for stills

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/colour.h"

namespace tarvin {

enum class Dither { None, Ordered, Diffuse };

// The pixels of one picture, with which of them are transparent (empty: none is).
struct PixelView {
    int width = 0;
    int height = 0;
    std::span<const Colour> colours;
    std::span<const std::uint8_t> transparent;  // nonzero: the pixel is transparent

    std::size_t size() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    bool isTransparent(std::size_t i) const { return !transparent.empty() && transparent[i] != 0; }
};

// Each entry 0..63: the order in which the cells of an 8 x 8 tile turn on.
inline constexpr std::array<std::array<std::uint8_t, 8>, 8> bayer8{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// The 16-bit channel level 0..31 whose shown value, 8 L + L / 4, is nearest to value (the lower on a tie).
std::uint8_t nearestLevel5(std::uint8_t value);

// 8-bit codes. Opaque pixels take one of the 254 colours that the frame encoder keeps opaque: every code but
// the transparency code 0xC0 and 0x1C (opaque pure green, which the encoder turns into transparency).
// Transparent pixels take 0xC0.
std::vector<std::uint8_t> reduceTo8(const PixelView& picture, Dither dither);
// 16-bit codes with the marker bit. Opaque pixels never take 0x07E0 (pure green, coded as transparency);
// transparent pixels take 0xE000.
std::vector<std::uint16_t> reduceTo16(const PixelView& picture, Dither dither);

// Palette indices. Opaque pixels take the nearest entry other than transparentIndex; transparent pixels take
// transparentIndex (-1: the palette has no transparent entry, and transparent pixels are taken as opaque).
// spread is the reach of the ordered dither in each channel; 0 gives paletteSpread(palette).
std::vector<std::uint8_t> reduceToPalette(const PixelView& picture, std::span<const Colour> palette,
                                          int transparentIndex, Dither dither, double spread = 0);
// A reach for the ordered dither that suits the palette: the typical distance between neighbouring entries.
double paletteSpread(std::span<const Colour> palette, int transparentIndex = -1);

}  // namespace tarvin
