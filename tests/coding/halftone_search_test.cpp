#include "coding/halftone_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvin {
namespace {

constexpr int width = 32;
constexpr int height = 24;

// A grey source of one value, each pixel free to take the level below it or the one above (one channel's
// view of a coding's two levels around it), starting at the one below; the pixels of column 0 have only that.
HalftoneField field(float source, float below, float above, double similarity)
{
    HalftoneField f;
    f.width = width;
    f.height = height;
    f.similarityWeight = similarity;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            f.start.push_back(static_cast<std::uint32_t>(f.options.size()));
            f.source.push_back({source, source, source});
            f.options.push_back({below - source, below - source, below - source});
            if (x > 0)
                f.options.push_back({above - source, above - source, above - source});
        }
    f.start.push_back(static_cast<std::uint32_t>(f.options.size()));
    f.chosen.assign(static_cast<std::size_t>(width * height), 0);
    return f;
}

// The error of each pixel's chosen option (one channel: all three are alike).
std::vector<double> errors(const HalftoneField& f)
{
    std::vector<double> e;
    for (std::size_t i = 0; i + 1 < f.start.size(); ++i)
        e.push_back(f.options[f.start[i] + f.chosen[i]][0]);
    return e;
}

// The root mean square of the error after a Gaussian blur of one pixel, away from the edges.
double blurredError(const std::vector<double>& e)
{
    double sum = 0, weight = 0;
    for (int k = -3; k <= 3; ++k)
        weight += std::exp(-k * k / 2.0);
    double squares = 0;
    int count = 0;
    for (int y = 4; y < height - 4; ++y)
        for (int x = 5; x < width - 4; ++x, ++count) {
            sum = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    sum +=
                        std::exp(-(dx * dx + dy * dy) / 2.0) * e[static_cast<std::size_t>((y + dy) * width + x + dx)];
            sum /= weight * weight;
            squares += sum * sum;
        }
    return std::sqrt(squares / count);
}

double above(const HalftoneField& f)
{
    return static_cast<double>(std::count(f.chosen.begin(), f.chosen.end(), 1));
}

TEST(HalftoneSearch, FindsTheMixThatABlurHidesAndKeepsWhatHasNoChoice)
{
    // A third of the way from 0 to 36: all on the level below is 12 off everywhere.
    HalftoneField f = field(12, 0, 36, 0);
    const double before = blurredError(errors(f));
    refineHalftone(f, 8);
    const std::vector<double> e = errors(f);
    EXPECT_LT(blurredError(e), before / 6);
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(f.chosen[static_cast<std::size_t>(y * width)], 0) << y;
    // The mean of the pixels that could move is the source's.
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 1; x < width; ++x)
            sum += e[static_cast<std::size_t>(y * width + x)];
    EXPECT_NEAR(sum / (height * (width - 1)), 0, 1.5);
}

TEST(HalftoneSearch, TheSimilarityTakesAwayDotsThatBuyLittleOfTheMean)
{
    // Two levels above 109 of a 37 step: the blurred error alone wants one dot in 18, which costs a smooth area
    // most of its similarity; with it the area stays (nearly) flat. A source halfway, started as the diffusion
    // leaves it (a checker), keeps its mix.
    HalftoneField blurOnly = field(111, 109, 146, 0);
    HalftoneField withSimilarity = field(111, 109, 146, 8);
    refineHalftone(blurOnly, 8);
    refineHalftone(withSimilarity, 8);
    EXPECT_GT(above(blurOnly), 20);
    EXPECT_LT(above(withSimilarity), above(blurOnly) / 2);

    HalftoneField halfway = field(127.5f, 109, 146, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 1; x < width; ++x)
            halfway.chosen[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>((x + y) % 2);
    refineHalftone(halfway, 8);
    EXPECT_NEAR(above(halfway) / (height * (width - 1)), 0.5, 0.1);
}

}  // namespace
}  // namespace tarvin
