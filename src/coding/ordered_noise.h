#pragma once

// What an ordered dither's pattern leaves after a Gaussian blur of one pixel, the blur of an eye that does not
// resolve single pixels: the measure by which the ordered dithers choose their patterns.

#include <cstddef>
#include <span>

namespace tarvin {

// The mean squared error, after a Gaussian blur of one pixel, of a tile of period x period values (rows top
// first) repeated over a plane, against the value wanted. period: 4 or 8.
double blurredTileError(std::span<const double> tile, std::size_t period, double wanted);

// How many of the 64 thresholds of the Bayer 8 x 8 tile take the upper of two levels for a value that lies a
// share 0..1 of the way from the lower to the upper: of the counts 0..64, the one whose pattern shows the least
// error after a blur of one pixel, its mean's error counted with it. Not simply share x 64: the patterns of a
// few counts (a quarter, a half) blur to almost nothing, those between them leave coarser dots, and a value
// near a level shows better undithered than with a dot every few pixels.
int bayerUpperCount(double share);

}  // namespace tarvin
