#pragma once

// A picture of any colours reduced to the colours that a coding stores: the 8-bit codes, the 16-bit codes
// or a palette, with a choice of dither. Plain arithmetic on pixel buffers (rows top first).
//
//   none      each pixel takes the nearest colour
//   ordered   tied to the position by a Bayer 8 x 8 threshold, so a frame that changes a little changes a few
//             pixels only. The fixed codings take in each channel the lower or upper of the two shown levels
//             around the value, the upper for as many of the 64 thresholds as leave the least error after a blur
//             of one pixel (near the value's share of the gap; see ordered_noise.h); a palette mixes, for each
//             colour, 16 entries around that colour, ordered by
//             lightness, and the threshold picks one. The 16 are taken one by one as the nearest to the colour
//             plus the error of those before (this reaches between any two entries, whatever their distance),
//             or, where that shows more error after a blur of one pixel, as the nearest along the grey axis
//             spread over a typical step between entries (fewer and nearer ones where entries lie close).
//   diffuse   error diffusion, serpentine (rows alternate direction), half of the error ahead and a quarter
//             each behind below and below: the best for stills. The error a pixel takes on is held to one step
//             of the coding around its own colour, so that a distant colour never wins by an error piled up
//             over many pixels; with a palette a pixel passes on errors up to 4 levels a channel whole and 0.6
//             of the part beyond, which keeps the mean between close entries with fewer dots between far ones.
//             A search then moves the dots where a blur of one pixel hides them best and takes away those that
//             cost structural similarity for little of the mean (halftone_search.h), each pixel keeping to the
//             colours that bracket its source.
//
// In both dithers a flat area (a pixel whose 5 x 5 neighbourhood is all its colour) that lies within a quarter
// step and 4 levels a channel of a colour the coding has takes that colour and passes no error on: no dots
// where the source has none.
// A pixel marked still (as in the previous frame of an animation) keeps the previous frame's code, so that
// an animation's dither does not boil where the picture stands still.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    // nonzero: the pixel is as in the previous frame, and keeps the code given for it (empty: none is)
    std::span<const std::uint8_t> still = {};

    std::size_t size() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    bool isTransparent(std::size_t i) const { return !transparent.empty() && transparent[i] != 0; }
    bool isStill(std::size_t i) const { return !still.empty() && still[i] != 0; }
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

// The 16-bit channel level 0..31 whose shown value, 8 L + L / 4, is nearest to value; the values
// halfway between two levels take the lower and the upper in turn (4 the lower, 12 the upper, 20 the lower ...).
std::uint8_t nearestLevel5(std::uint8_t value);

// 8-bit codes. Opaque pixels take one of the 254 colours that the frame encoder keeps opaque: every code but
// the transparency code 0xC0 and 0x1C (opaque pure green, which the encoder turns into transparency).
// Transparent pixels take 0xC0.
// previous: the codes of the previous frame, which still pixels keep (needed when picture.still is given).
std::vector<std::uint8_t> reduceTo8(const PixelView& picture, Dither dither,
                                    std::span<const std::uint8_t> previous = {});
// 16-bit codes with the marker bit. Opaque pixels never take 0x07E0 (pure green, coded as transparency);
// transparent pixels take 0xE000.
std::vector<std::uint16_t> reduceTo16(const PixelView& picture, Dither dither,
                                      std::span<const std::uint16_t> previous = {});

// Palette indices. Opaque pixels take the nearest entry other than transparentIndex; transparent pixels take
// transparentIndex (-1: the palette has no transparent entry, and transparent pixels are taken as opaque).
std::vector<std::uint8_t> reduceToPalette(const PixelView& picture, std::span<const Colour> palette,
                                          int transparentIndex, Dither dither);

// reduceToPalette for many pictures of one palette: what it learns of the palette (the nearest entries of
// each part of the colour cube, each colour's mix) is kept from one picture to the next.
class PaletteReducer {
public:
    PaletteReducer(std::span<const Colour> palette, int transparentIndex);
    ~PaletteReducer();
    PaletteReducer(const PaletteReducer&) = delete;
    PaletteReducer& operator=(const PaletteReducer&) = delete;

    std::vector<std::uint8_t> reduce(const PixelView& picture, Dither dither,
                                     std::span<const std::uint8_t> previous = {});
    // The ordered dither's mixes of these colours, made ahead on a few threads: the result of reduce is the
    // same, made sooner when the pictures hold many colours.
    void prepareOrdered(std::span<const Colour> colours, unsigned threads);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The typical distance between neighbouring entries, spread over the three channels.
double paletteSpread(std::span<const Colour> palette, int transparentIndex = -1);

}  // namespace tarvin
