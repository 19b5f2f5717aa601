#pragma once

// Quality figures of a reduced picture against its source, on plain colour buffers (rows top first).

#include <cstddef>
#include <span>
#include <vector>

#include "document/colour.h"

namespace tarvin {

constexpr int squaredDistance(Colour a, Colour b)
{
    const int dr = a.red - b.red;
    const int dg = a.green - b.green;
    const int db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

// The mean of the squared channel differences, over every channel of every pixel; both the same size.
double meanSquaredError(std::span<const Colour> a, std::span<const Colour> b);
// 10 log10(255^2 / MSE) in dB; equal pictures give infinity.
double psnrOf(double meanSquaredError);
double psnr(std::span<const Colour> a, std::span<const Colour> b);

// A Gaussian blur of the given sigma, separable, with the edge pixels repeated; rounded back to colours.
std::vector<Colour> gaussianBlur(std::span<const Colour> pixels, int width, int height, double sigma);
// PSNR after blurring both by sigma 1 (compared unrounded): closer to what the eye sees of a dithered picture at real
// size.
double blurredPsnr(std::span<const Colour> a, std::span<const Colour> b, int width, int height);

// The share (0..1) of pixels that differ between two pictures of the same size.
double changedShare(std::span<const Colour> a, std::span<const Colour> b);

}  // namespace tarvin
