#include "coding/dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

#include "coding/colour_metrics.h"
#include "coding/colours.h"
#include "coding/ordered_noise.h"
#include "coding/quantize.h"

namespace tarvin {
namespace {

constexpr Colour grey(int v)
{
    return Colour{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)};
}

// Every colour on a grid of the given steps per channel, from 0 up to 255.
std::vector<Colour> colourGrid(int stepR, int stepG, int stepB)
{
    std::vector<Colour> grid;
    for (int r = 0; r < 256; r += stepR)
        for (int g = 0; g < 256; g += stepG)
            for (int b = 0; b < 256; b += stepB)
                grid.push_back(
                    Colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
    return grid;
}

// A picture of width x height of one colour.
struct Flat {
    Flat(int w, int h, Colour c) : width(w), height(h), colours(static_cast<std::size_t>(w * h), c) { }
    PixelView view() const { return PixelView{width, height, colours, transparent}; }
    int width;
    int height;
    std::vector<Colour> colours;
    std::vector<std::uint8_t> transparent;
};

// The level of a 16-bit code's red channel.
int red5(std::uint16_t code)
{
    return code >> 11;
}

TEST(NearestLevel5, TakesTheLevelWhoseShownValueIsNearest)
{
    // value, level: shown values are 8 L + L / 4 (0, 8, 16, ..., 123 at 15, ..., 247 at 30, 255 at 31).
    const std::vector<std::pair<int, int>> cases{{0, 0},
                                                 {3, 0},
                                                 {4, 0} /* the first tie: the lower */,
                                                 {12, 2} /* the second: the upper */,
                                                 {20, 2} /* the third: the lower */,
                                                 {5, 1},
                                                 {7, 1} /* truncation gives 0 */,
                                                 {123, 15},
                                                 {127, 15},
                                                 {128, 16},
                                                 {251, 31} /* the last, the 24th: the upper */,
                                                 {252, 31},
                                                 {255, 31}};
    for (const auto& [value, level] : cases)
        EXPECT_EQ(nearestLevel5(static_cast<std::uint8_t>(value)), level) << value;
    // Never more than half a step (4) away, where truncation is up to 8 off.
    for (int v = 0; v < 256; ++v)
        EXPECT_LE(std::abs(widen5(nearestLevel5(static_cast<std::uint8_t>(v))) - v), 4) << v;
}

TEST(NearestLevel5, AFineTextureKeepsItsMean)
{
    // Every value once in each channel, the channels in different orders: the ties (24 of the 256 values)
    // going down every time would take 0.375 off each channel; in turn they leave the mean where it was.
    std::vector<Colour> texture;
    for (int v = 0; v < 256; ++v)
        texture.push_back(Colour{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>((v * 37 + 11) % 256),
                                 static_cast<std::uint8_t>((v * 101 + 7) % 256)});
    const std::vector<std::uint16_t> codes = reduceTo16(PixelView{16, 16, texture, {}}, Dither::None);
    std::array<double, 3> error{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Colour shown = decodeColour16(codes[i]);
        error[0] += shown.red - texture[i].red;
        error[1] += shown.green - texture[i].green;
        error[2] += shown.blue - texture[i].blue;
    }
    for (double e : error)
        EXPECT_LE(std::abs(e / 256), 0.05) << e / 256;
}

TEST(ReduceTo16, NearestCodesAndTransparency)
{
    Flat p(4, 1, grey(7));
    p.colours[1] = Colour{0, 255, 0};  // opaque pure green: not the transparency code
    p.colours[2] = Colour{255, 255, 255};
    p.transparent = {0, 0, 0, 1};
    const std::vector<std::uint16_t> codes = reduceTo16(p.view(), Dither::None);
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], 0x0861);  // level 1 in each channel, marker bit
    EXPECT_NE(codes[1], 0x07E0);
    EXPECT_NE(codes[1], transparencyCode16);
    EXPECT_EQ(squaredDistance(decodeColour16(codes[1]), Colour{0, 255, 0}), 8 * 8);  // one step off
    EXPECT_EQ(codes[2], 0xFFFF);
    EXPECT_EQ(codes[3], transparencyCode16);
}

TEST(ReduceTo8, NearestCodesAndTheTwoLeftOut)
{
    struct Case {
        Colour colour;
        std::uint8_t code;
    };
    const std::vector<Case> cases{
        {{100, 150, 200}, 0x72},  // rounded: 110, 146, 170 as shown (the BMP path's truncation gives 0x73)
        {{0, 0, 0}, 0x00},
        {{255, 255, 255}, 0xFF},
        {{219, 0, 0}, 0xE0},    // 0xC0 is transparency: red one level up (a tie with green one up)
        {{0, 255, 0}, 0x18},    // 0x1C would be coded as transparency: green one level down (36), nearer than
                                // red one up, shown as 37
        {{10, 230, 50}, 0x19},  // nearest to (0, 219, 85), no transparency rule
    };
    for (const Case& c : cases) {
        Flat p(1, 1, c.colour);
        EXPECT_EQ(reduceTo8(p.view(), Dither::None)[0], c.code) << int(c.code);
    }
    Flat t(2, 1, Colour{0, 255, 0});
    t.transparent = {1, 0};
    const std::vector<std::uint8_t> codes = reduceTo8(t.view(), Dither::Diffuse);
    EXPECT_EQ(codes[0], transparencyCode8);
    EXPECT_NE(codes[1], transparencyCode8);
}

TEST(ReduceTo8, NoOpaquePixelEverTakesALeftOutCode)
{
    const std::vector<Colour> all = colourGrid(5, 5, 15);
    for (Dither d : {Dither::None, Dither::Ordered, Dither::Diffuse}) {
        const std::vector<std::uint8_t> codes8 = reduceTo8(PixelView{static_cast<int>(all.size()), 1, all, {}}, d);
        EXPECT_EQ(std::count(codes8.begin(), codes8.end(), transparencyCode8), 0);
        EXPECT_EQ(std::count(codes8.begin(), codes8.end(), 0x1C), 0);
        const std::vector<std::uint16_t> codes16 = reduceTo16(PixelView{static_cast<int>(all.size()), 1, all, {}}, d);
        EXPECT_EQ(std::count(codes16.begin(), codes16.end(), transparencyCode16), 0);
        EXPECT_EQ(std::count(codes16.begin(), codes16.end(), 0x07E0), 0);
    }
}

TEST(Bayer8, EveryThresholdOnce)
{
    std::set<int> seen;
    for (const auto& row : bayer8)
        for (std::uint8_t v : row)
            seen.insert(v);
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(*seen.rbegin(), 63);
}

TEST(OrderedDither, KeepsColoursOnALevelAndTheMeanBetweenLevels)
{
    // On a level: the dither reaches less than half a step, so nothing moves.
    Flat onLevel(8, 8, Colour{109, 146, 170});
    for (std::uint8_t code : reduceTo8(onLevel.view(), Dither::Ordered))
        EXPECT_EQ(code, 0x72);
    // A quarter of the way from level 2 (16) to level 3 (24) of 16-bit: a quarter of the tile at level 3.
    Flat between(8, 8, grey(18));
    const std::vector<std::uint16_t> codes = reduceTo16(between.view(), Dither::Ordered);
    const int up = static_cast<int>(std::count_if(codes.begin(), codes.end(), [](auto c) { return red5(c) == 3; }));
    const int down = static_cast<int>(std::count_if(codes.begin(), codes.end(), [](auto c) { return red5(c) == 2; }));
    EXPECT_EQ(up + down, 64);
    EXPECT_EQ(up, 16);
}

TEST(OrderedDither, TheShareOfUpperLevelsFollowsTheColour)
{
    // How many of the 64 thresholds take the upper level: none on the lower level, all on the upper, never fewer
    // for a value further up (a gradient never turns back), and near enough the share that the mean of a
    // gradient keeps to the source (the counts whose patterns blur away draw it a little, not into bands).
    EXPECT_EQ(bayerUpperCount(0), 0);
    EXPECT_EQ(bayerUpperCount(1), 64);
    EXPECT_EQ(bayerUpperCount(0.5), 32);
    int before = 0;
    for (int i = 0; i <= 1000; ++i) {
        const double share = i / 1000.0;
        const int count = bayerUpperCount(share);
        EXPECT_GE(count, before) << share;
        EXPECT_LE(std::abs(count - share * 64), 4) << share;
        before = count;
    }
}

TEST(OrderedDither, ThePatternIsTiedToThePlace)
{
    // A pixel changed in the source changes that pixel only; the tile repeats every 8 pixels.
    Flat p(16, 16, grey(100));
    const std::vector<std::uint8_t> before = reduceTo8(p.view(), Dither::Ordered);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(before[static_cast<std::size_t>(y * 16 + x)], before[static_cast<std::size_t>(y * 16 + x + 8)]);
    p.colours[5 * 16 + 5] = grey(160);
    const std::vector<std::uint8_t> after = reduceTo8(p.view(), Dither::Ordered);
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    EXPECT_LE(changed, 1);
    // Error diffusion carries the change on to the pixels after it.
    const std::vector<std::uint8_t> diffusedBefore = reduceTo8(Flat(16, 16, grey(100)).view(), Dither::Diffuse);
    const std::vector<std::uint8_t> diffusedAfter = reduceTo8(p.view(), Dither::Diffuse);
    int carried = 0;
    for (std::size_t i = 0; i < diffusedBefore.size(); ++i)
        carried += diffusedBefore[i] != diffusedAfter[i];
    EXPECT_GT(carried, 1);
}

TEST(DiffuseDither, KnownSmallPicture)
{
    // Grey 4 in 16-bit lies halfway between levels 0 and 1 (shown 0 and 8). By hand, with 7/16, 3/16, 5/16,
    // 1/16 and the second row right to left: row 0 gives levels 0 1 0, row 1 gives 1 0 1.
    Flat p(3, 2, grey(4));
    const std::vector<std::uint16_t> codes = reduceTo16(p.view(), Dither::Diffuse);
    std::vector<int> levels;
    for (std::uint16_t c : codes)
        levels.push_back(red5(c));
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    // Without dither every pixel takes the lower level of the tie (the first tie of the channel goes down).
    for (std::uint16_t c : reduceTo16(p.view(), Dither::None))
        EXPECT_EQ(red5(c), 0);
}

TEST(DiffuseDither, KeepsTheMeanOfAFlatArea)
{
    for (int v : {18, 60, 200}) {
        Flat p(32, 32, grey(v));
        const std::vector<std::uint8_t> codes = reduceTo8(p.view(), Dither::Diffuse);
        double sum = 0;
        for (std::uint8_t c : codes)
            sum += decodeColour8(c).green;
        EXPECT_NEAR(sum / static_cast<double>(codes.size()), v, 1.5) << v;
    }
}

TEST(ReduceToPalette, NearestOpaqueEntryAndTheTransparentOne)
{
    const std::vector<Colour> palette{{0, 0, 0}, {255, 255, 255}, {0, 255, 0}, {136, 136, 136}};
    Flat p(4, 1, Colour{0, 250, 0});
    p.colours[1] = grey(200);
    p.colours[2] = grey(120);
    p.transparent = {0, 0, 0, 1};
    // Opaque green is nearest to the grey entry, never to the transparent one.
    EXPECT_EQ(reduceToPalette(p.view(), palette, 2, Dither::None), (std::vector<std::uint8_t>{3, 1, 3, 2}));
    // Without a transparent entry, the transparent pixels are taken as they are.
    EXPECT_EQ(reduceToPalette(p.view(), palette, -1, Dither::None), (std::vector<std::uint8_t>{2, 1, 3, 2}));
    EXPECT_THROW(reduceToPalette(p.view(), std::vector<Colour>{{0, 255, 0}}, 0, Dither::None), std::invalid_argument);
    EXPECT_THROW(reduceToPalette(PixelView{3, 2, p.colours, {}}, palette, -1, Dither::None), std::invalid_argument);
}

TEST(ReduceToPalette, OrderedDitherMixesTheTwoNearestEntries)
{
    const std::vector<Colour> palette{grey(0), grey(68), grey(136)};
    EXPECT_NEAR(paletteSpread(palette), 68, 1e-9);
    Flat p(8, 8, grey(34));
    const std::vector<std::uint8_t> indices = reduceToPalette(p.view(), palette, -1, Dither::Ordered);
    const auto count = [&](std::uint8_t i) { return std::count(indices.begin(), indices.end(), i); };
    EXPECT_EQ(count(2), 0);
    EXPECT_EQ(count(1), 32);
    EXPECT_EQ(count(0), 32);
}

TEST(ReduceToPalette, MixesMadeAheadOnThreadsGiveTheSameCodes)
{
    // Mixes made ahead, each thread with a search of its own, are the ones the reduction would make itself,
    // whether all, some or some twice were made ahead.
    const std::vector<Colour> palette = colourGrid(51, 51, 51);
    Flat p(64, 48, grey(0));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            p.colours[static_cast<std::size_t>(y * 64 + x)] =
                Colour{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5),
                       static_cast<std::uint8_t>(3 * x + 2 * y)};
    PaletteReducer plain(palette, -1);
    const std::vector<std::uint8_t> expected = plain.reduce(p.view(), Dither::Ordered);
    PaletteReducer all(palette, -1);
    all.prepareOrdered(p.colours, 4);
    EXPECT_EQ(all.reduce(p.view(), Dither::Ordered), expected);
    PaletteReducer some(palette, -1);
    const std::span<const Colour> colours(p.colours);
    some.prepareOrdered(colours.first(100), 3);
    some.prepareOrdered(colours.first(300), 2);
    EXPECT_EQ(some.reduce(p.view(), Dither::Ordered), expected);
}

// The three codings as one: a picture's shown colours, by each coding and dither.
struct Coding {
    const char* name;
    std::vector<Colour> palette = {};  // empty: the fixed codings
    bool sixteen = false;
};

std::vector<Colour> shownBy(const Coding& coding, const PixelView& view, Dither dither)
{
    std::vector<Colour> shown;
    if (!coding.palette.empty()) {
        for (std::uint8_t i : reduceToPalette(view, coding.palette, -1, dither))
            shown.push_back(coding.palette[i]);
    } else if (coding.sixteen) {
        for (std::uint16_t c : reduceTo16(view, dither))
            shown.push_back(decodeColour16(c));
    } else {
        for (std::uint8_t c : reduceTo8(view, dither))
            shown.push_back(colourTable8[c]);
    }
    return shown;
}

std::vector<Colour> storedGreys()
{
    std::vector<Colour> greys;
    for (int v = 0; v < 256; v += 17)
        greys.push_back(grey(v));
    return greys;
}

TEST(DitherFaults, AFlatAreaNearAColourStaysFlat)
{
    // A flat area a little off a colour of the coding, beside a busy one whose error could run into it. The
    // palette holds off-hue entries near the grey, which an error piled up over many pixels would pick.
    std::vector<Colour> palette = storedGreys();
    for (Colour tint : {Colour{187, 170, 204}, Colour{170, 187, 204}, Colour{204, 187, 187}})
        palette.push_back(tint);
    const struct {
        Coding coding;
        Colour flat;
    } cases[] = {
        {{"8-bit"}, Colour{40, 40, 88}},
        {{"16-bit", {}, true}, grey(17)},
        {{"palette", palette}, grey(190)},
    };
    for (const auto& c : cases) {
        Flat p(40, 20, c.flat);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 12; ++x)
                p.colours[static_cast<std::size_t>(y * 40 + x)] =
                    Colour{static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 12), 90};
        for (Dither d : {Dither::Ordered, Dither::Diffuse}) {
            const std::vector<Colour> shown = shownBy(c.coding, p.view(), d);
            std::set<std::uint32_t> inside;
            for (int y = 0; y < 20; ++y)
                for (int x = 14; x < 40; ++x) {
                    const Colour s = shown[static_cast<std::size_t>(y * 40 + x)];
                    inside.insert((std::uint32_t{s.red} << 16) | (std::uint32_t{s.green} << 8) | s.blue);
                }
            EXPECT_EQ(inside.size(), 1u) << c.coding.name << " dither " << int(d);
        }
    }
}

TEST(DitherFaults, TheCodingsOwnColoursComeBackCodeForCode)
{
    // A picture of colours as the coding shows them (the 8-bit red as the frame's table shows it, 37 and 110 at
    // levels 1 and 3), none flat: every dither gives back each pixel's own colour, no dots and no drift, so
    // the dithers aim at what is shown.
    std::vector<Colour> colours8;
    for (int k = 0; k < 256; ++k)
        if (const int code = (k * 97) % 256; code != transparencyCode8 && code != 0x1C)
            colours8.push_back(colourTable8[static_cast<std::size_t>(code)]);
    // Only the reds where the table shows other than decoding: an error of one taken for each would pile up.
    std::vector<Colour> red8;
    for (int k = 0; k < 256; ++k)
        if (const int code = (k * 97) % 256; (code >> 5) == 1 || (code >> 5) == 3)
            red8.push_back(colourTable8[static_cast<std::size_t>(code)]);
    for (std::size_t k = 0; red8.size() < 256; ++k)
        red8.push_back(red8[(k * 5) % 64]);
    std::vector<Colour> colours16;
    for (int k = 0; k < 1024; ++k) {
        const auto code = static_cast<std::uint16_t>((k * 7919) % 32768);
        if (code != 0x07E0 && decodeColour16(code) != transparencyColour)
            colours16.push_back(decodeColour16(code));
    }
    std::vector<Colour> palette = storedGreys();
    for (int v = 0; v < 256; v += 51)
        palette.push_back(Colour{255, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v)});
    std::vector<Colour> coloursPalette;
    for (int k = 0; k < 256; ++k)
        coloursPalette.push_back(palette[static_cast<std::size_t>(k * 7) % palette.size()]);
    const struct {
        Coding coding;
        const std::vector<Colour>& colours;
    } cases[] = {{{"8-bit"}, colours8},
                 {{"8-bit red 37 and 110"}, red8},
                 {{"16-bit", {}, true}, colours16},
                 {{"palette", palette}, coloursPalette}};
    for (const auto& c : cases)
        for (Dither d : {Dither::None, Dither::Ordered, Dither::Diffuse}) {
            const int width = 16;
            const int height = static_cast<int>(c.colours.size()) / width;
            const std::span<const Colour> picture(c.colours.data(), static_cast<std::size_t>(width * height));
            EXPECT_TRUE(std::ranges::equal(shownBy(c.coding, PixelView{width, height, picture, {}}, d), picture))
                << c.coding.name << " dither " << int(d);
        }
}

TEST(DitherFaults, AGradientHasNoWideBands)
{
    // A grey ramp of one level a pixel, 8 rows: a band is a stretch of columns all of one colour from top to
    // bottom. Where the coding's colours are 17 to 85 apart, a dither that reaches a full step mixes the two
    // around each column except near a colour: no band is a quarter of a 34 step (without dither one is a step). The
    // palette's greys are 34 apart beside a crowd of reds 17 apart: a reach guessed from the typical distance between
    // entries would be too short for the greys.
    std::vector<Colour> palette;
    for (int v = 0; v < 255; v += 34)
        palette.push_back(grey(v));
    palette.push_back(grey(255));
    for (int v = 0; v < 256; v += 17)
        for (int g : {0, 17})
            palette.push_back(Colour{255, static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(v)});
    const Coding codings[] = {{"8-bit"}, {"16-bit", {}, true}, {"palette", palette}};
    Flat ramp(256, 8, grey(0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.colours[static_cast<std::size_t>(y * 256 + x)] = grey(x);
    for (const Coding& coding : codings)
        for (Dither d : {Dither::Ordered, Dither::Diffuse}) {
            const std::vector<Colour> shown = shownBy(coding, ramp.view(), d);
            const auto uniform = [&](int x) {
                for (int y = 1; y < 8; ++y)
                    if (shown[static_cast<std::size_t>(y * 256 + x)] != shown[static_cast<std::size_t>(x)])
                        return false;
                return true;
            };
            int band = 0, widest = 0;
            for (int x = 0; x < 256; ++x) {
                const bool continues =
                    uniform(x)
                    && (band > 0 && shown[static_cast<std::size_t>(x)] == shown[static_cast<std::size_t>(x - 1)]);
                band = uniform(x) ? (continues ? band + 1 : 1) : 0;
                widest = std::max(widest, band);
            }
            // Error diffusion on a palette damps the part of an error beyond a few levels, which leaves some
            // more of each of the greys' wide steps flat: at most 12 of its 34 levels.
            const int most = !coding.palette.empty() && d == Dither::Diffuse ? 12 : 8;
            EXPECT_LE(widest, most) << coding.name << " dither " << int(d);
        }
}

TEST(DitherFaults, ADarkSceneKeepsItsBlackAndItsHue)
{
    // A dark scene: black, with dim grey shapes whose colours round to black or to the darkest stored colours.
    // Its colours fit the table as they are: the table must still hold colours on both sides of them, and
    // error diffusion must neither speckle the black nor tint the rest.
    Flat scene(64, 48, grey(0));
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 56; ++x) {
            const int v = 3 + (x * 7 + y * 13) % 11;  // 3..13, noisy
            scene.colours[static_cast<std::size_t>(y * 64 + x)] =
                Colour{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v)};
        }
    ColourHistogram histogram;
    histogram.add(scene.colours);
    QuantizeOptions options;
    options.bitsPerChannel = 4;
    options.excluded = {Colour{0, 255, 0}};
    std::vector<Colour> palette = quantize(histogram, options);
    bracketPalette(palette, histogram, options);
    for (Dither d : {Dither::Ordered, Dither::Diffuse}) {
        std::vector<std::uint8_t> indices = reduceToPalette(scene.view(), palette, -1, d);
        std::array<double, 3> shownSum{}, sourceSum{};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const auto i = static_cast<std::size_t>(y * 64 + x);
                const Colour s = palette[indices[i]];
                const bool inside = x >= 8 && x < 56 && y >= 8 && y < 40;
                if (!inside && (x < 6 || x >= 58 || y < 6 || y >= 42)) {
                    EXPECT_EQ(s, grey(0)) << x << "," << y;
                }
                if (inside) {
                    shownSum[0] += s.red;
                    shownSum[1] += s.green;
                    shownSum[2] += s.blue;
                    sourceSum[0] += scene.colours[i].red;
                    sourceSum[1] += scene.colours[i].green;
                    sourceSum[2] += scene.colours[i].blue;
                }
            }
        const double n = 48.0 * 32.0;
        for (std::size_t ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(shownSum[ch] / n, sourceSum[ch] / n, 1.5) << "dither " << int(d) << " channel " << ch;
    }
}

}  // namespace
}  // namespace tarvin
