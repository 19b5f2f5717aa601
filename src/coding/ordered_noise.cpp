#include "coding/ordered_noise.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "coding/dither.h"

namespace tarvin {
namespace {

// A Gaussian of one pixel folded onto a period, normalised: the blur of a pattern that repeats with it.
template <std::size_t Period> std::array<double, Period> foldedKernel()
{
    std::array<double, Period> k{};
    double sum = 0;
    for (std::size_t d = 0; d < Period; ++d) {
        for (int m = -6; m <= 6; ++m) {
            const double x = static_cast<double>(d) + static_cast<double>(Period) * m;
            k[d] += std::exp(-x * x / 2);
        }
        sum += k[d];
    }
    for (double& v : k)
        v /= sum;
    return k;
}

template <std::size_t Period> double tileError(std::span<const double> tile, double wanted)
{
    static const std::array<double, Period> kernel = foldedKernel<Period>();
    // The blur is separable: across the rows, then down the columns.
    std::array<double, Period * Period> rows{};
    for (std::size_t y = 0; y < Period; ++y)
        for (std::size_t x = 0; x < Period; ++x)
            for (std::size_t d = 0; d < Period; ++d)
                rows[y * Period + x] += kernel[d] * (tile[y * Period + (x + d) % Period] - wanted);
    double error = 0;
    for (std::size_t y = 0; y < Period; ++y)
        for (std::size_t x = 0; x < Period; ++x) {
            double v = 0;
            for (std::size_t d = 0; d < Period; ++d)
                v += kernel[d] * rows[((y + d) % Period) * Period + x];
            error += v * v;
        }
    return error / static_cast<double>(Period * Period);
}

// The blurred error of the Bayer tile with its first k cells on (1) and the rest off (0), against k / 64.
std::array<double, 65> bayerNoise()
{
    std::array<double, 65> noise{};
    for (int k = 0; k <= 64; ++k) {
        std::array<double, 64> tile{};
        for (std::size_t y = 0; y < 8; ++y)
            for (std::size_t x = 0; x < 8; ++x)
                tile[y * 8 + x] = bayer8[y][x] < k ? 1.0 : 0.0;
        noise[static_cast<std::size_t>(k)] = tileError<8>(tile, k / 64.0);
    }
    return noise;
}

}  // namespace

double blurredTileError(std::span<const double> tile, std::size_t period, double wanted)
{
    if (tile.size() != period * period)
        throw std::invalid_argument("tile size and period disagree");
    switch (period) {
    case 4: return tileError<4>(tile, wanted);
    case 8: return tileError<8>(tile, wanted);
    default: throw std::invalid_argument("no such tile period");
    }
}

int bayerUpperCount(double share)
{
    static const std::array<double, 65> noise = bayerNoise();
    int best = 0;
    double bestError = -1;
    for (int k = 0; k <= 64; ++k) {
        const double off = k / 64.0 - share;
        const double error = off * off + noise[static_cast<std::size_t>(k)];
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = k;
        }
    }
    return best;
}

}  // namespace tarvin
