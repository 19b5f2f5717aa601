#include "coding/quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "coding/colour_metrics.h"

namespace tarvin {
namespace {

// A set makes the comparison independent of palette order. It also drops repeats, so a set as
// large as its palette proves that no entry occurs twice.
std::set<std::tuple<int, int, int>> asSet(const std::vector<Colour>& colours)
{
    std::set<std::tuple<int, int, int>> s;
    for (Colour c : colours)
        s.insert({c.red, c.green, c.blue});
    return s;
}

// Four bits stretched to 0..255 give the multiples of 17, from 0 to 15 * 17 = 255.
bool onFourBitGrid(Colour c)
{
    return c.red % 17 == 0 && c.green % 17 == 0 && c.blue % 17 == 0;
}

TEST(Quantize, FewColoursAreKeptAsTheNearestStoredColours)
{
    ColourHistogram h;
    h.add(Colour{0, 0, 0}, 5);
    h.add(Colour{250, 10, 100}, 1);
    h.add(Colour{251, 9, 101}, 1);  // the same stored colour as the one before
    QuantizeOptions fourBit;
    fourBit.bitsPerChannel = 4;
    // On the grid 250 goes to 255, 10 to 17 (7 away, against 10 down to 0) and 100 to 102. 251, 9
    // and 101 land on the same three values, so three colours leave two entries.
    EXPECT_EQ(asSet(quantize(h, fourBit)), (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {255, 17, 102}}));
    EXPECT_EQ(quantize(h).size(), 3u);  // 8 bits a channel: all three as they are
    EXPECT_TRUE(quantize(ColourHistogram{}).empty());
}

TEST(Quantize, AnExcludedColourIsNeverGiven)
{
    ColourHistogram h;
    h.add(Colour{0, 255, 0}, 10);
    QuantizeOptions options;
    options.bitsPerChannel = 4;
    options.excluded = {Colour{0, 255, 0}};
    const std::vector<Colour> palette = quantize(h, options);
    ASSERT_EQ(palette.size(), 1u);
    EXPECT_NE(palette[0], (Colour{0, 255, 0}));
    EXPECT_TRUE(onFourBitGrid(palette[0]));
    // The squared distance of one grid step in a single channel; a step in two channels would
    // already give 578.
    EXPECT_EQ(squaredDistance(palette[0], Colour{0, 255, 0}), 17 * 17);  // one step away
}

TEST(Quantize, GroupsAreWeightedByTheirPixels)
{
    // Two entries for three colours: the dark pair shares one, at its pixels' mean.
    ColourHistogram h;
    h.add(Colour{0, 0, 0}, 90);
    h.add(Colour{40, 40, 40}, 10);
    h.add(Colour{255, 255, 255}, 100);
    QuantizeOptions two;
    two.maxColours = 2;
    // The dark mean is (90 * 0 + 10 * 40) / 100 = 4; without the weights it would be 20.
    EXPECT_EQ(asSet(quantize(h, two)), (std::set<std::tuple<int, int, int>>{{4, 4, 4}, {255, 255, 255}}));
}

TEST(Quantize, AGreyRampTakesEveryStoredGrey)
{
    std::vector<Colour> ramp;
    for (int v = 0; v < 256; ++v)
        ramp.push_back(
            Colour{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)});
    QuantizeOptions options;
    options.bitsPerChannel = 4;
    const QuantizedPicture q = quantizePixels(ramp, options);
    ASSERT_EQ(q.palette.size(), 16u);
    for (int v = 0; v < 256; ++v) {
        // Rounds to the nearest multiple of 17: 8 gives 16 / 17 = 0, 9 gives 17 / 17 = 1 and so
        // 17, and 255 gives 15 * 17 = 255.
        const int stored = (v + 8) / 17 * 17;
        EXPECT_EQ(q.palette[q.indices[static_cast<std::size_t>(v)]].red, stored) << v;
    }
}

// Eight tight clusters of noisy pixels, many more colours than entries: each cluster gets an entry near its
// centre, and no entry is wasted between them.
TEST(Quantize, ClustersEachGetTheirOwnEntry)
{
    const std::vector<Colour> centres{{20, 20, 20},   {230, 30, 40},  {30, 200, 60},   {40, 50, 220},
                                      {240, 240, 30}, {200, 60, 200}, {128, 128, 128}, {250, 250, 250}};
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 3);
    std::vector<Colour> pixels;
    for (int k = 0; k < 4000; ++k) {
        const Colour c = centres[static_cast<std::size_t>(k) % centres.size()];
        // Noise around 250 can pass 255, so the sum is clamped before the cast, which would
        // otherwise wrap a bright channel round to a dark one.
        const auto jitter = [&](int v) {
            return static_cast<std::uint8_t>(std::clamp(v + int(noise(random)), 0, 255));
        };
        pixels.push_back(Colour{jitter(c.red), jitter(c.green), jitter(c.blue)});
    }
    QuantizeOptions options;
    options.maxColours = 8;
    const std::vector<Colour> palette = quantizePixels(pixels, options).palette;
    ASSERT_EQ(palette.size(), 8u);
    for (Colour centre : centres) {
        // Above any squared distance between two colours, which is at most 3 * 255 * 255 = 195075.
        int best = 1 << 30;
        for (Colour entry : palette)
            best = std::min(best, squaredDistance(entry, centre));
        EXPECT_LE(best, 3 * 3 * 3) << int(centre.red) << "," << int(centre.green) << "," << int(centre.blue);
    }
}

// Random colours, far more than the merging limit: 256 entries on the 4-bit grid, all distinct, and the
// refinement does not lose to the first split (k-means only ever lowers the error).
TEST(Quantize, ManyColoursGiveAFullPaletteOfStoredColours)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<Colour> pixels(30000);
    for (Colour& c : pixels)
        c = Colour{static_cast<std::uint8_t>(channel(random)), static_cast<std::uint8_t>(channel(random)),
                   static_cast<std::uint8_t>(channel(random))};
    QuantizeOptions refined;
    refined.bitsPerChannel = 4;
    // Copied after the bit depth is set, so the two runs differ in the iterations alone.
    QuantizeOptions splitOnly = refined;
    splitOnly.iterations = 0;
    const QuantizedPicture a = quantizePixels(pixels, refined);
    const QuantizedPicture b = quantizePixels(pixels, splitOnly);
    EXPECT_EQ(a.palette.size(), 256u);
    EXPECT_EQ(asSet(a.palette).size(), a.palette.size());
    EXPECT_TRUE(std::all_of(a.palette.begin(), a.palette.end(), onFourBitGrid));
    // Turns the indices back into colours in pixel order, which psnr needs to compare them with
    // the source one by one.
    const auto shown = [&](const QuantizedPicture& q) {
        std::vector<Colour> out;
        for (std::uint8_t i : q.indices)
            out.push_back(q.palette[i]);
        return out;
    };
    EXPECT_GE(psnr(pixels, shown(a)), psnr(pixels, shown(b)));
    EXPECT_EQ(quantizePixels(pixels, refined).palette, a.palette);  // the same input, the same palette
}

TEST(Quantize, ThePaletteIsTheSameOnAnyNumberOfThreads)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, 255);
    // Random colours beyond the point where they are merged into bins, and a smooth field below it.
    ColourHistogram noise, field;
    for (int k = 0; k < 20000; ++k)
        noise.add(Colour{static_cast<std::uint8_t>(channel(random)), static_cast<std::uint8_t>(channel(random)),
                         static_cast<std::uint8_t>(channel(random))});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            field.add(Colour{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 4),
                             static_cast<std::uint8_t>((x + y) % 256)},
                      static_cast<std::uint32_t>(1 + (x * y) % 5));
    for (const ColourHistogram* histogram : {&noise, &field})
        for (const int bits : {4, 8}) {
            SCOPED_TRACE(std::to_string(histogram->distinctColours()) + " colours, " + std::to_string(bits) + " bits");
            QuantizeOptions one;
            one.bitsPerChannel = bits;
            const std::vector<Colour> alone = quantize(*histogram, one);
            ASSERT_EQ(alone.size(), 256u);
            for (const unsigned threads : {2u, 3u, 8u}) {
                QuantizeOptions many = one;
                many.threads = threads;
                EXPECT_EQ(quantize(*histogram, many), alone) << threads << " threads";
            }
        }
}

TEST(Quantize, BadOptionsAreRefused)
{
    // The histogram holds a colour, so the refusals below come from the options and not from an
    // empty input. The last check passes lists of unequal length, 3 and 2.
    ColourHistogram h;
    h.add(Colour{1, 2, 3});
    QuantizeOptions none;
    none.maxColours = 0;
    EXPECT_THROW(quantize(h, none), std::invalid_argument);
    QuantizeOptions bits;
    bits.bitsPerChannel = 5;
    EXPECT_THROW(quantize(h, bits), std::invalid_argument);
    EXPECT_THROW(h.add(std::vector<Colour>(3), std::vector<std::uint8_t>(2)), std::invalid_argument);
}

}  // namespace
}  // namespace tarvin
