#include "drawing/code_plane.h"

#include <gtest/gtest.h>

#include <random>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "coding/encoder.h"
#include "drawing/shown_colours.h"

namespace tarvin::drawing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Units = std::vector<Unit>;

struct DecodeCase {
    const char* name;
    ColourMode mode;
    int width;
    int height;
    Bytes code;
    Units units;  // in scan order
};

void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

const DecodeCase decodeCases[] = {
    {"repeatRun", ColourMode::Colour8, 3, 1, {0x03, 0x1C}, {0x1C, 0x1C, 0x1C}},
    {"literalRun", ColourMode::Colour8, 3, 1, {0xFD, 0xC0, 0x01, 0x02}, {0xC0, 0x01, 0x02}},
    {"acrossRows", ColourMode::Palette, 2, 2, {0x03, 0x07, 0xFF, 0x09}, {7, 7, 7, 9}},
    // Pixels that no run reaches hold black; a last byte alone is no run.
    {"shortCode", ColourMode::Colour8, 2, 2, {0x01, 0x44, 0x05}, {0x44, 9, 9, 9}},
    {"literalCutShort", ColourMode::Colour8, 4, 1, {0xFC, 0x10, 0x11}, {0x10, 0x11, 9, 9}},
    {"pastTheLastPixel", ColourMode::Colour8, 2, 1, {0x05, 0x33, 0x02, 0x44}, {0x33, 0x33}},
    {"zeroRepeat", ColourMode::Colour8, 2, 1, {0x00, 0x55, 0x02, 0x66}, {0x66, 0x66}},
    // 16-bit units as stored: the marker bit kept or not, transparency, low byte first.
    {"units16", ColourMode::Colour16, 3, 1, {0xFD, 0x00, 0x00, 0x20, 0x00, 0x00, 0xE0}, {0x0000, 0x0020, 0xE000}},
    {"repeat16", ColourMode::Colour16, 2, 1, {0x02, 0x34, 0x12}, {0x1234, 0x1234}},
    {"halfUnit16", ColourMode::Colour16, 2, 1, {0x01, 0x34, 0x12, 0x01, 0x56}, {0x1234, 9}},
    {"literalHalfUnit16", ColourMode::Colour16, 2, 1, {0xFE, 0x34, 0x12, 0x56}, {0x1234, 9}},
};

class Decoding : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(Decoding, LaysUnitsOutAsTheDecoderDoes)
{
    const DecodeCase& c = GetParam();
    const CodePlane plane = decodePlane(c.code, c.mode, c.width, c.height, 9);
    EXPECT_EQ(Units(plane.units().begin(), plane.units().end()), c.units);
}

INSTANTIATE_TEST_SUITE_P(Drawing, Decoding, ::testing::ValuesIn(decodeCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Units drawn at random, in runs, as drawings have them.
CodePlane randomPlane(ColourMode mode, int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    CodePlane plane(width, height, mode, 0);
    Unit unit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (random() % 3 == 0)
                unit = static_cast<Unit>(mode == ColourMode::Colour16 ? random() & 0xFFFF : random() & 0xFF);
            plane.set(Point{x, y}, unit);
        }
    return plane;
}

const ColourMode modes[] = {ColourMode::Colour8, ColourMode::Colour16, ColourMode::Palette};

TEST(Planes, KeepEveryUnitThroughTheEncoder)
{
    for (const ColourMode mode : modes)
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            const CodePlane plane =
                randomPlane(mode, 1 + static_cast<int>(seed % 13), 1 + static_cast<int>(seed % 7), seed);
            const Bytes code = encodePlane(plane);
            EXPECT_EQ(decodePlane(code, mode, plane.width(), plane.height(), 0), plane) << seed;
            EXPECT_LE(code.size(), frameCapacity(mode, plane.units().size()));
        }
}

TEST(Planes, CodeAFrameTheEncoderMadeToTheSameBytes)
{
    // The encoder's own frame of a picture comes back byte for byte: a stroke that changes nothing
    // changes no byte.
    Picture picture(9, 5, PixelFormat::Rgb32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            picture.setPixel(x, y, x < 4 ? Colour{255, 0, 0} : Colour{static_cast<std::uint8_t>(30 * x), 40, 200});
    for (const ColourMode mode : modes) {
        std::vector<Colour> palette;
        const Bytes code = encodeFrame(picture, mode, palette);
        const ShownColours colours(mode, palette);
        EXPECT_EQ(encodePlane(decodePlane(code, mode, 9, 5, colours.black())), code);
    }
}

// Every unit of each coding in one frame: the decoder's picture shows each pixel in the colour
// ShownColours gives its unit.
struct ShownCase {
    const char* name;
    ColourMode mode;
    std::vector<Colour> palette;
};

void PrintTo(const ShownCase& c, std::ostream* out)
{
    *out << c.name;
}

const ShownCase shownCases[] = {
    {"codes8", ColourMode::Colour8, {}},
    {"codes16", ColourMode::Colour16, {}},
    {"emptyPalette", ColourMode::Palette, {}},
    {"shortPalette",
     ColourMode::Palette,
     {Colour{10, 20, 30}, shownTransparent, Colour{10, 20, 30}, Colour{255, 255, 255}}},
    {"paletteWithoutBlack", ColourMode::Palette, {Colour{200, 200, 200}, Colour{60, 70, 80}, transparencyColour}},
};

class Shown : public ::testing::TestWithParam<ShownCase> { };

TEST_P(Shown, IsWhatTheDecoderShows)
{
    const ShownCase& c = GetParam();
    const int width = 16;
    const int height = c.mode == ColourMode::Colour16 ? 64 : 16;
    CodePlane plane(width, height, c.mode, 0);
    // 16-bit: a spread of codes, with and without the marker.
    for (int i = 0; i < width * height; ++i) {
        plane.set(Point{i % width, i / width}, static_cast<Unit>(c.mode == ColourMode::Colour16 ? i * 63 + i / 7 : i));
    }
    if (c.mode == ColourMode::Colour16)
        plane.set(Point{0, 1}, transparencyCode16);
    Animation doc;
    doc.startAnimation(static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), c.mode);
    doc.setPalette(c.palette);
    const Bytes code = encodePlane(plane);
    const Picture full = decodeFrame(doc, code);
    const ShownColours colours(c.mode, c.palette);
    for (int i = 0; i < width * height; ++i) {
        const Point p{i % width, i / width};
        EXPECT_EQ(full.pixel(p.x, p.y), colours.of(plane.at(p))) << "unit " << plane.at(p);
    }
    // Where no run reaches, the decoder's black.
    const Picture empty = decodeFrame(doc, Bytes{});
    EXPECT_EQ(empty.pixel(3, 2), colours.of(colours.black()));
    EXPECT_EQ(colours.of(colours.black()), c.mode == ColourMode::Palette && !c.palette.empty()
                                               ? colours.of(nearestEntry(c.palette, Colour{}))
                                               : Colour{});
}

INSTANTIATE_TEST_SUITE_P(Drawing, Shown, ::testing::ValuesIn(shownCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct TransparencyCase {
    const char* name;
    ColourMode mode;
    std::vector<Colour> palette;
    std::optional<Unit> found;  // by transparencyUnit
    std::optional<Unit> made;   // by makeTransparencyUnit
    std::size_t paletteAfter;
};

void PrintTo(const TransparencyCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<Colour> red{Colour{255, 0, 0}};
std::vector<Colour> full(std::size_t n, std::optional<std::size_t> transparentAt = std::nullopt)
{
    std::vector<Colour> palette(n, Colour{1, 2, 3});
    if (transparentAt)
        palette[*transparentAt] = transparencyColour;
    return palette;
}

const TransparencyCase transparencyCases[] = {
    {"codes8", ColourMode::Colour8, {}, transparencyCode8, transparencyCode8, 0},
    {"codes16", ColourMode::Colour16, {}, transparencyCode16, transparencyCode16, 0},
    {"paletteEntry", ColourMode::Palette, {red[0], transparencyColour}, 1, 1, 2},
    // Saved as transparent though not quite pure green.
    {"nearGreenEntry", ColourMode::Palette, {red[0], Colour{3, 250, 5}, transparencyColour}, 1, 1, 3},
    {"shownTransparentIsNotSaved", ColourMode::Palette, {shownTransparent}, std::nullopt, 1, 2},
    {"added", ColourMode::Palette, red, std::nullopt, 1, 2},
    {"addedToEmpty", ColourMode::Palette, {}, std::nullopt, 0, 1},
    {"fullPalette", ColourMode::Palette, full(256), std::nullopt, std::nullopt, 256},
    {"lastEntry", ColourMode::Palette, full(256, 255), 255, 255, 256},
    {"pastTheIndices", ColourMode::Palette, full(300, 280), std::nullopt, std::nullopt, 300},
};

class Transparency : public ::testing::TestWithParam<TransparencyCase> { };

TEST_P(Transparency, IsTheUnitThatSavesTransparent)
{
    const TransparencyCase& c = GetParam();
    EXPECT_EQ(transparencyUnit(c.mode, c.palette), c.found);
    std::vector<Colour> palette = c.palette;
    EXPECT_EQ(makeTransparencyUnit(c.mode, palette), c.made);
    EXPECT_EQ(palette.size(), c.paletteAfter);
    if (c.made && c.mode == ColourMode::Palette) {
        EXPECT_EQ(encodePaletteEntry(palette[*c.made]), transparentPaletteEntry);
    }
}

INSTANTIATE_TEST_SUITE_P(Drawing, Transparency, ::testing::ValuesIn(transparencyCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ChosenColours, LieOnTheirCodingsLattice)
{
    EXPECT_EQ(colourOfEntry12(0xF80), (Colour{255, 136, 0}));
    EXPECT_EQ(colourOfEntry12(0x000), Colour{});
    for (unsigned entry = 0; entry < 0x1000; entry += 7)
        EXPECT_EQ(entry12Of(colourOfEntry12(entry)), entry);
    // What the file keeps of an entry, as the writer stores it.
    EXPECT_EQ(entry12Of(Colour{200, 100, 50}), encodePaletteEntry(Colour{200, 100, 50}) & 0xFFFu);
    EXPECT_EQ(code16Of(Colour{255, 0, 0}), Unit{0xF820});
    // Green stays a colour; transparency is the eraser's.
    EXPECT_EQ(code16Of(transparencyColour), Unit{0x07E0});
    EXPECT_EQ(code16Of(Colour{7, 7, 7}), Unit{0x0020});
    for (unsigned code = 0; code < 0x10000; code += 97) {
        if (code != transparencyCode16) {
            EXPECT_EQ(code16Of(decodeColour16(static_cast<std::uint16_t>(code))), Unit(code | markerBit16)) << code;
        }
    }
}

}  // namespace
}  // namespace tarvin::drawing
