// How near the reduced pictures look to the source: both blurred as the eye blurs neighbouring pixels,
// then the mean error of each channel against a fixed bound, for every coding and dither and for the
// quantizer's palettes. A dither that stops mixing one channel, or a quantizer that wastes its entries,
// shows here as that channel's error rising well past its bound.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "coding/dither.h"
#include "coding/quantize.h"

namespace tarvin {
namespace {

constexpr int width = 96;
constexpr int height = 64;

// A smooth field of colours, each channel waving at its own rate and angle: every channel passes through
// every level slowly, where an undithered coding shows bands.
std::vector<Colour> scene()
{
    std::vector<Colour> colours;
    const auto level = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colours.push_back(Colour{level(128 + 110 * std::sin(x / 13.0 + y / 29.0)),
                                     level(128 + 110 * std::sin(y / 11.0 - x / 37.0 + 1)),
                                     level(128 + 115 * std::sin((x + y) / 17.0 + 2))});
    return colours;
}

using Channels = std::array<double, 3>;

// A Gaussian blur of sigma 1.5 pixels, rows then columns, the edges repeated.
std::vector<Channels> blurred(const std::vector<Colour>& colours)
{
    constexpr int radius = 4;
    std::array<double, 2 * radius + 1> kernel{};
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<std::size_t>(i + radius)] = std::exp(-i * i / (2 * 1.5 * 1.5));
    for (double& k : kernel)
        k /= sum;
    const auto at = [](int x, int y) { return static_cast<std::size_t>(y * width + x); };
    std::vector<Channels> in(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        in[i] = {double(colours[i].red), double(colours[i].green), double(colours[i].blue)};
    std::vector<Channels> rows(in.size(), Channels{});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = -radius; i <= radius; ++i)
                for (std::size_t c = 0; c < 3; ++c)
                    rows[at(x, y)][c] +=
                        kernel[static_cast<std::size_t>(i + radius)] * in[at(std::clamp(x + i, 0, width - 1), y)][c];
    std::vector<Channels> out(in.size(), Channels{});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = -radius; i <= radius; ++i)
                for (std::size_t c = 0; c < 3; ++c)
                    out[at(x, y)][c] +=
                        kernel[static_cast<std::size_t>(i + radius)] * rows[at(x, std::clamp(y + i, 0, height - 1))][c];
    return out;
}

// The mean absolute error of each channel between the two pictures blurred, away from the edges.
Channels blurredError(const std::vector<Colour>& source, const std::vector<Colour>& shown)
{
    const std::vector<Channels> a = blurred(source);
    const std::vector<Channels> b = blurred(shown);
    constexpr int margin = 4;
    Channels error{};
    int count = 0;
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x, ++count)
            for (std::size_t c = 0; c < 3; ++c)
                error[c] += std::abs(a[static_cast<std::size_t>(y * width + x)][c]
                                     - b[static_cast<std::size_t>(y * width + x)][c]);
    for (double& e : error)
        e /= count;
    return error;
}

std::string channelsText(const Channels& c)
{
    return "red " + std::to_string(c[0]) + ", green " + std::to_string(c[1]) + ", blue " + std::to_string(c[2]);
}

// The scene's palette of stored colours (4 bits a channel), as a palette animation gets it: 32 entries far
// apart, or 256 close together.
std::vector<Colour> scenePalette(const std::vector<Colour>& colours, int entries = 32)
{
    ColourHistogram histogram;
    histogram.add(colours);
    return quantize(histogram, {.maxColours = entries, .bitsPerChannel = 4, .excluded = {}, .iterations = 16});
}

struct QualityCase {
    const char* name;
    // The scene reduced and shown.
    std::function<std::vector<Colour>(const std::vector<Colour>&)> reduce;
    Channels bound;  // the largest mean error allowed in each channel
};

void PrintTo(const QualityCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<Colour> shownCodes8(const std::vector<Colour>& colours, Dither dither)
{
    const PixelView view{width, height, colours, {}};
    std::vector<Colour> shown;
    for (const std::uint8_t code : reduceTo8(view, dither))
        shown.push_back(colourTable8[code]);
    return shown;
}

std::vector<Colour> shownCodes16(const std::vector<Colour>& colours, Dither dither)
{
    const PixelView view{width, height, colours, {}};
    std::vector<Colour> shown;
    for (const std::uint16_t code : reduceTo16(view, dither))
        shown.push_back(decodeColour16(code));
    return shown;
}

std::vector<Colour> shownPalette(const std::vector<Colour>& colours, Dither dither, int entries = 32)
{
    const std::vector<Colour> palette = scenePalette(colours, entries);
    const PixelView view{width, height, colours, {}};
    std::vector<Colour> shown;
    for (const std::uint8_t index : reduceToPalette(view, palette, -1, dither))
        shown.push_back(palette.at(index));
    return shown;
}

// Each pixel as its nearest palette entry: the quantizer alone.
std::vector<Colour> shownQuantized(const std::vector<Colour>& colours, int maxColours, int bits)
{
    const QuantizedPicture q =
        quantizePixels(colours, {.maxColours = maxColours, .bitsPerChannel = bits, .excluded = {}, .iterations = 16});
    std::vector<Colour> shown;
    for (const std::uint8_t index : q.indices)
        shown.push_back(q.palette.at(index));
    return shown;
}

class DitherQuality : public testing::TestWithParam<QualityCase> { };

TEST_P(DitherQuality, TheBlurredErrorOfEachChannelStaysWithinItsBound)
{
    const QualityCase& c = GetParam();
    const std::vector<Colour> source = scene();
    const std::vector<Colour> shown = c.reduce(source);
    ASSERT_EQ(shown.size(), source.size());
    const Channels error = blurredError(source, shown);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_LE(error[k], c.bound[k]) << channelsText(error);
    RecordProperty("error", channelsText(error));
}

INSTANTIATE_TEST_SUITE_P(
    Codings, DitherQuality,
    testing::Values(
        QualityCase{"Colour8None", [](const auto& s) { return shownCodes8(s, Dither::None); }, {4.5, 4.5, 18}},
        QualityCase{"Colour8Ordered", [](const auto& s) { return shownCodes8(s, Dither::Ordered); }, {1.15, 1.45, 2.8}},
        QualityCase{"Colour8Diffuse", [](const auto& s) { return shownCodes8(s, Dither::Diffuse); }, {0.56, 0.6, 1.45}},
        QualityCase{"Colour16None", [](const auto& s) { return shownCodes16(s, Dither::None); }, {0.8, 0.8, 1.4}},
        QualityCase{
            "Colour16Ordered", [](const auto& s) { return shownCodes16(s, Dither::Ordered); }, {0.34, 0.33, 0.47}},
        QualityCase{
            "Colour16Diffuse", [](const auto& s) { return shownCodes16(s, Dither::Diffuse); }, {0.125, 0.135, 0.115}},
        QualityCase{"PaletteNone", [](const auto& s) { return shownPalette(s, Dither::None); }, {13, 13, 13}},
        QualityCase{"PaletteOrdered", [](const auto& s) { return shownPalette(s, Dither::Ordered); }, {8.3, 7.7, 7.3}},
        QualityCase{"PaletteDiffuse", [](const auto& s) { return shownPalette(s, Dither::Diffuse); }, {8.5, 7.8, 8}},
        QualityCase{
            "Palette256Ordered", [](const auto& s) { return shownPalette(s, Dither::Ordered, 256); }, {1.9, 1.5, 2.35}},
        QualityCase{
            "Palette256Diffuse", [](const auto& s) { return shownPalette(s, Dither::Diffuse, 256); }, {1.6, 1.35, 2.0}},
        QualityCase{"Quantize16Stored", [](const auto& s) { return shownQuantized(s, 16, 4); }, {20, 22, 20}},
        QualityCase{"Quantize256Stored", [](const auto& s) { return shownQuantized(s, 256, 4); }, {3, 3, 3.2}},
        QualityCase{"Quantize64Any", [](const auto& s) { return shownQuantized(s, 64, 8); }, {7.5, 8.5, 7.5}}),
    [](const testing::TestParamInfo<QualityCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tarvin
