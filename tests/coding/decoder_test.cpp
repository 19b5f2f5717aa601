#include "coding/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "colour_print.h"
#include "support/animation_builder.h"
#include "support/reference_decoder.h"

namespace tarvin {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr Colour black{0, 0, 0};
constexpr Colour white{255, 255, 255};
constexpr Colour green = transparencyColour;

struct DecodeCase {
    std::string name;
    ColourMode mode;
    int width;
    int height;
    std::vector<Colour> palette;
    Bytes code;
    std::vector<Colour> colours;  // what each pixel shows, in scan order (8-bit: the decoded colour)
    std::vector<int> indices;     // the stored index of each pixel (indexed pictures)
    std::vector<Colour> table;    // palette frames: the colour table expected
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<Colour> repeated(Colour c, std::size_t n)
{
    return std::vector<Colour>(n, c);
}

std::vector<Colour> operator+(std::vector<Colour> a, const std::vector<Colour>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> repeated(int index, std::size_t n)
{
    return std::vector<int>(n, index);
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 0x80 then the codes 0..127: 128 literal pixels.
Bytes literal128()
{
    Bytes code{0x80};
    for (unsigned i = 0; i < 128; ++i)
        code.push_back(static_cast<std::uint8_t>(i));
    return code;
}

std::vector<int> count(int from, int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + i);
    return v;
}

std::vector<Colour> decoded8(const std::vector<int>& codes)
{
    std::vector<Colour> v;
    for (int code : codes)
        v.push_back(decodeColour8(static_cast<std::uint8_t>(code)));
    return v;
}

// 300 distinct colours: a palette that only a file can bring.
std::vector<Colour> longPalette()
{
    std::vector<Colour> v;
    for (int i = 0; i < 300; ++i)
        v.push_back(Colour{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >= 256 ? 77 : 0), 100});
    return v;
}

const std::vector<Colour> fourEntries{black, white, {219, 0, 0}, green};

const DecodeCase decodeCases[] = {
    {"EightBitFourByTwo",
     ColourMode::Colour8,
     4,
     2,
     {},
     {0x04, 0xE0, 0xFD, 0x1C, 0xC0, 0x03, 0x01, 0xFF},
     repeated({255, 0, 0}, 4) + std::vector<Colour>{green, green, {0, 0, 255}, white},
     {0xE0, 0xE0, 0xE0, 0xE0, 0x1C, 0x1C, 0x03, 0xFF},
     {}},
    {"SixteenBitTwoByTwo",
     ColourMode::Colour16,
     2,
     2,
     {},
     {0x02, 0x00, 0xE0, 0xFE, 0x20, 0x00, 0xFF, 0xFF},
     {green, green, black, white},
     {},
     {}},
    {"ZeroRepeatSkipsItsUnit",
     ColourMode::Colour8,
     2,
     1,
     {},
     {0x00, 0x55, 0x02, 0xFF},
     {white, white},
     {0xFF, 0xFF},
     {}},
    {"RepeatRunCrossesTheRowEnd",
     ColourMode::Colour8,
     3,
     2,
     {},
     {0x06, 0x25},
     repeated({36, 36, 85}, 6),
     repeated(0x25, 6),
     {}},
    {"Literal0x80Gives128Pixels",
     ColourMode::Colour8,
     16,
     8,
     {},
     literal128(),
     decoded8(count(0, 128)),
     count(0, 128),
     {}},
    {"Repeat0x7FGives127Pixels",
     ColourMode::Colour8,
     16,
     8,
     {},
     {0x7F, 0xFF},
     repeated(white, 127) + std::vector{black},
     repeated(0xFF, 127) + std::vector{0},
     {}},
    {"SixteenBitLiteral0x80",
     ColourMode::Colour16,
     16,
     8,
     {},
     [] {
         Bytes code{0x80};
         for (int i = 0; i < 128; ++i) {
             code.push_back(0xFF);
             code.push_back(0xFF);
         }
         return code;
     }(),
     repeated(white, 128),
     {},
     {}},
    {"LastByteIgnored", ColourMode::Colour8, 1, 1, {}, {0x01, 0xFF, 0x05}, {white}, {0xFF}, {}},
    // Read as a control byte, a last 0xFF would take a unit from beyond the code.
    {"LastLiteralControlIgnored",
     ColourMode::Colour8,
     2,
     1,
     {},
     {0x01, 0xE0, 0xFF},
     {{255, 0, 0}, black},
     {0xE0, 0x00},
     {}},
    {"ShortFrameLeftBlack",
     ColourMode::Colour8,
     2,
     2,
     {},
     {0x02, 0xFF},
     {white, white, black, black},
     {0xFF, 0xFF, 0x00, 0x00},
     {}},
    {"EmptyCodeAllBlack", ColourMode::Colour16, 3, 1, {}, {}, repeated(black, 3), {}, {}},
    {"PaletteFrame",
     ColourMode::Palette,
     3,
     1,
     fourEntries,
     {0xFD, 0x00, 0x01, 0x02},
     {black, white, green},
     {0, 1, 3},
     fourEntries},
    // Decisions of this project for what the format leaves open.
    {"IndexBeyondPaletteShowsNearestToBlack",
     ColourMode::Palette,
     3,
     1,
     {white, {50, 50, 50}},
     {0xFD, 0x00, 0x01, 0x07},
     {white, {50, 50, 50}, {50, 50, 50}},
     {0, 1, 1},
     {white, {50, 50, 50}}},
    {"PaletteOver256KeepsTheFirst256",
     ColourMode::Palette,
     2,
     1,
     longPalette(),
     {0xFE, 0x00, 0xFF},
     {{0, 0, 100}, {255, 0, 100}},
     {0, 255},
     [] {
         auto v = longPalette();
         v.resize(256);
         return v;
     }()},
    {"RepeatedPaletteColourShowsItsFirstIndex",
     ColourMode::Palette,
     5,
     1,
     {white, {50, 50, 50}, white, {50, 50, 50}, black},
     {0xFB, 0x00, 0x01, 0x02, 0x03, 0x04},
     {white, {50, 50, 50}, white, {50, 50, 50}, black},
     {0, 1, 0, 1, 4},
     {white, {50, 50, 50}, white, {50, 50, 50}, black}},
    {"EmptyPaletteGivesOneBlackEntry", ColourMode::Palette, 2, 1, {}, {0x02, 0x07}, {black, black}, {0, 0}, {black}},
    {"LiteralCutShortStoresTheUnitsThere",
     ColourMode::Colour8,
     4,
     1,
     {},
     {0xFC, 0x03, 0x0F},
     decoded8({0x03, 0x0F}) + repeated(black, 2),
     {0x03, 0x0F, 0x00, 0x00},
     {}},
    {"SixteenBitHalfUnitIgnored",
     ColourMode::Colour16,
     3,
     1,
     {},
     {0xFE, 0x00, 0xF8, 0x1F},
     {{255, 0, 0}, black, black},
     {},
     {}},
    {"SixteenBitRepeatWithoutItsWholeUnit",
     ColourMode::Colour16,
     3,
     1,
     {},
     {0x02, 0xFF, 0xFF, 0x05, 0xFF},
     {white, white, black},
     {},
     {}},
    {"PixelsBeyondTheFrameDropped",
     ColourMode::Colour8,
     2,
     1,
     {},
     {0x05, 0xE0, 0xFE, 0x03, 0x03},
     repeated({255, 0, 0}, 2),
     {0xE0, 0xE0},
     {}},
    {"PalettePixelsBeyondTheFrameDropped",
     ColourMode::Palette,
     2,
     1,
     fourEntries,
     {0xFD, 0x01, 0x01, 0x00, 0x7F, 0x00},
     {white, white},
     {1, 1},
     fourEntries},
};

class DecodeFrame : public testing::TestWithParam<DecodeCase> { };

TEST_P(DecodeFrame, ColoursFormatTableAndIndices)
{
    const DecodeCase& c = GetParam();
    const Animation doc = support::AnimationBuilder().size(c.width, c.height).mode(c.mode).palette(c.palette).build();
    const Picture picture = decodeFrame(doc, c.code);
    ASSERT_EQ(picture.width(), c.width);
    ASSERT_EQ(picture.height(), c.height);
    ASSERT_EQ(c.colours.size(), static_cast<std::size_t>(c.width * c.height)) << "the case itself";

    switch (c.mode) {
    case ColourMode::Colour16:
        EXPECT_EQ(picture.format(), PixelFormat::Rgb32);
        EXPECT_TRUE(picture.colourTable().empty());
        break;
    case ColourMode::Colour8:
        EXPECT_EQ(picture.format(), PixelFormat::Indexed8);
        EXPECT_EQ(picture.colourTable(), std::vector<Colour>(colourTable8.begin(), colourTable8.end()));
        break;
    case ColourMode::Palette:
        EXPECT_EQ(picture.format(), PixelFormat::Indexed8);
        EXPECT_EQ(picture.colourTable(), c.table);
        break;
    }

    for (int n = 0; n < c.width * c.height; ++n) {
        const int x = n % c.width;
        const int y = n / c.width;
        const auto i = static_cast<std::size_t>(n);
        if (picture.format() == PixelFormat::Rgb32) {
            EXPECT_EQ(picture.pixel(x, y), c.colours[i]) << "pixel " << n;
            continue;
        }
        ASSERT_EQ(c.indices.size(), c.colours.size()) << "the case itself";
        EXPECT_EQ(picture.pixelIndex(x, y), c.indices[i]) << "pixel " << n;
        // colourTable8's red differs from the decoded red by at most 1.
        const Colour entry = picture.pixel(x, y);
        EXPECT_LE(std::abs(entry.red - c.colours[i].red), c.mode == ColourMode::Colour8 ? 1 : 0) << "pixel " << n;
        EXPECT_EQ(entry.green, c.colours[i].green) << "pixel " << n;
        EXPECT_EQ(entry.blue, c.colours[i].blue) << "pixel " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeFrame, testing::ValuesIn(decodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& test) { return test.param.name; });

// The decoder by colour mode; only the frame's size bytes are decoded.
TEST(ShowCurrentFrame, ChoosesTheDecoderByColourMode)
{
    struct Row {
        ColourMode mode;
        PixelFormat format;
        std::size_t tableSize;
        Colour first;
        Colour second;
    };
    const Row rows[] = {
        {ColourMode::Palette, PixelFormat::Indexed8, 4, white, white},
        {ColourMode::Colour16, PixelFormat::Rgb32, 0, decodeColour16(0x0101), black},
        {ColourMode::Colour8, PixelFormat::Indexed8, 256, colourTable8[0x01], colourTable8[0x01]},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(row.mode));
        // The second frame is current; its size leaves out the run 02 03, which would fill the last pixel.
        const Animation doc = support::AnimationBuilder()
                                  .size(3, 1)
                                  .mode(row.mode)
                                  .palette(fourEntries)
                                  .frame(CodedFrame{{0x03, 0x00, 0x00}, 3})
                                  .frame(CodedFrame{{0x01, 0x01, 0x01, 0x01, 0x02, 0x03, 0x03}, 4})
                                  .current(1)
                                  .build();
        const Picture picture = decodeCurrentFrame(doc);
        EXPECT_EQ(picture.format(), row.format);
        EXPECT_EQ(picture.colourTable().size(), row.tableSize);
        EXPECT_EQ(picture.pixel(0, 0), row.first);
        EXPECT_EQ(picture.pixel(1, 0), row.second);
        EXPECT_EQ(picture.pixel(2, 0), black);
    }
}

// The unit value that reaches each pixel, by the reference decoder, or none for black.
std::vector<std::optional<unsigned>> referencePixels(const Bytes& code, std::size_t unitBytes, std::size_t pixels)
{
    const support::ReferenceRuns runs = support::referenceDecode(code, unitBytes, pixels);
    std::vector<std::optional<unsigned>> out(pixels);
    for (std::size_t n = 0; n < runs.units.size(); ++n)
        out[n] = runs.units[n];
    return out;
}

// The colour a one-byte unit shows.
Colour shownColour(ColourMode mode, const std::vector<Colour>& palette, unsigned value)
{
    if (mode == ColourMode::Colour8)
        return decodeColour8(static_cast<std::uint8_t>(value));
    if (value >= palette.size())
        return black;
    return palette[value] == Colour{219, 0, 0} ? green : palette[value];
}

// The entry nearest to c, lowest index on a tie.
int nearestIn(const std::vector<Colour>& table, Colour c)
{
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const long dr = table[i].red - c.red;
        const long dg = table[i].green - c.green;
        const long db = table[i].blue - c.blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Palettes of every length up to 256 entries and past it, drawn from few colours (so that many
// repeat, and colours share hash slots in every way) or from many: every index shows the entry
// nearest to its colour, the first on a tie, with the shown-transparent colour green and black past
// the palette, also where the palette holds black, pure green or the shown-transparent colour.
TEST(DecodeFrameProperty, EveryPaletteIndexShowsItsNearestEntry)
{
    std::mt19937 random(20261231);
    // The code shows every index once: a literal run of 128 and one of 127, then index 255.
    Bytes code{0x80};
    for (unsigned v = 0; v < 128; ++v)
        code.push_back(static_cast<std::uint8_t>(v));
    code.push_back(0x81);
    for (unsigned v = 128; v < 255; ++v)
        code.push_back(static_cast<std::uint8_t>(v));
    code.insert(code.end(), {0x01, 0xFF});
    const std::size_t lengths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 40, 100, 255, 256, 300};
    for (const std::size_t colours : {3u, 40u, 1u << 24}) {
        std::uniform_int_distribution<std::uint32_t> draw(0, static_cast<std::uint32_t>(colours) - 1);
        std::vector<Colour> drawn(std::min<std::size_t>(colours, 256));
        for (auto& c : drawn)
            c = unpackRgb32(static_cast<std::uint32_t>(random()));
        drawn[0] = black;
        if (drawn.size() > 2) {
            drawn[1] = Colour{219, 0, 0};
            drawn[2] = green;
        }
        for (const std::size_t length : lengths) {
            std::vector<Colour> palette(length);
            for (auto& c : palette)
                c = colours > 256 ? unpackRgb32(static_cast<std::uint32_t>(random()))
                                  : drawn[draw(random) % drawn.size()];
            Picture picture = framePicture(ColourMode::Palette, 16, 16, palette);
            decodeFrameInto(code, ColourMode::Palette, palette, picture);
            const std::vector<Colour>& table = picture.colourTable();
            for (unsigned v = 0; v < 256; ++v) {
                const int expected = nearestIn(table, shownColour(ColourMode::Palette, palette, v));
                ASSERT_EQ(picture.pixelIndex(static_cast<int>(v % 16), static_cast<int>(v / 16)), expected)
                    << "index " << v << " of a palette of " << length << " entries from " << colours << " colours";
            }
        }
    }
}

// A stream of runs in which every control byte occurs once, in a random order, with random units:
// 16384 pixels in all (literal runs 1 + ... + 128, repeat runs 0 + ... + 127), a 128 x 128 frame.
Bytes everyControlByte(std::mt19937& random, std::size_t unitBytes)
{
    std::vector<std::uint8_t> controls(256);
    for (std::size_t c = 0; c < 256; ++c)
        controls[c] = static_cast<std::uint8_t>(c);
    std::shuffle(controls.begin(), controls.end(), random);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes code;
    for (const std::uint8_t c : controls) {
        code.push_back(c);
        const std::size_t units = c >= 0x80 ? 256u - c : 1u;
        for (std::size_t i = 0; i < units * unitBytes; ++i)
            code.push_back(static_cast<std::uint8_t>(byte(random)));
    }
    return code;
}

struct Size {
    int width;
    int height;
};

// Prefixes of a random byte sequence and of a stream of runs that holds every control byte, in
// every mode and at several frame sizes: the same pixels as the reference, and (in the sanitizer
// build) no access outside the code or the picture. Every prefix up to 3000 bytes, which cuts runs
// at every point; the stream of runs also at the start of each run and one byte into it, up to the
// whole stream, which fills a 128 x 128 frame exactly; and a stream whose last runs store nothing.
TEST(DecodeFrameProperty, AnyBytesDecodeLikeTheReference)
{
    constexpr std::size_t longest = 3000;
    const Size sizes[] = {{0, 0}, {1, 1}, {8, 2}, {5, 3}, {37, 29}};  // 8 wide: rows without padding
    const Size whole{128, 128};
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes noise(longest);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(byte(random));

    std::vector<Colour> palette;
    for (int i = 0; i < 40; ++i)
        palette.push_back(Colour{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                                 static_cast<std::uint8_t>(byte(random))});
    palette[3] = Colour{219, 0, 0};
    palette[7] = green;

    for (const ColourMode mode : {ColourMode::Colour8, ColourMode::Colour16, ColourMode::Palette}) {
        const std::size_t unitBytes = mode == ColourMode::Colour16 ? 2 : 1;
        // What an indexed picture stores for each unit value and for black.
        const std::vector<Colour> table = framePicture(mode, 1, 1, palette).colourTable();
        std::vector<int> storedIndex(256);
        for (unsigned v = 0; v < 256; ++v)
            storedIndex[v] = nearestIn(table, shownColour(mode, palette, v));
        const int blackIndex = nearestIn(table, black);

        // Decodes the first length bytes of source at size, and compares every pixel with the reference.
        int failures = 0;
        auto check = [&](const Bytes& source, std::size_t length, Size size) {
            const auto pixels = static_cast<std::size_t>(size.width * size.height);
            // A copy of its own, so that a read past its end is caught.
            const Bytes code(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
            Picture picture = framePicture(mode, size.width, size.height, palette);
            decodeFrameInto(code, mode, palette, picture);
            const auto expected = referencePixels(code, unitBytes, pixels);
            for (std::size_t n = 0; n < pixels; ++n) {
                const int x = static_cast<int>(n % static_cast<std::size_t>(size.width));
                const int y = static_cast<int>(n / static_cast<std::size_t>(size.width));
                const bool same =
                    mode == ColourMode::Colour16
                        ? picture.pixel(x, y)
                              == (expected[n] ? decodeColour16(static_cast<std::uint16_t>(*expected[n])) : black)
                        : picture.pixelIndex(x, y) == (expected[n] ? storedIndex[*expected[n]] : blackIndex);
                if (!same) {
                    ADD_FAILURE() << "mode " << static_cast<int>(mode) << ", " << size.width << " x " << size.height
                                  << ", " << length << " bytes of " << (&source == &noise ? "noise" : "runs")
                                  << ": pixel " << n;
                    ++failures;
                    return;
                }
            }
        };

        const Bytes runs = everyControlByte(random, unitBytes);
        ASSERT_EQ(support::referenceDecode(runs, unitBytes).units.size(), 128u * 128u) << "the stream itself";
        for (const Bytes* source : std::initializer_list<const Bytes*>{&noise, &runs})
            for (const Size size : sizes)
                for (std::size_t length = 0; length <= longest && failures < 3; ++length)
                    check(*source, length, size);
        for (std::size_t p = 0; p < runs.size() && failures < 3;
             p += 1 + (runs[p] >= 0x80 ? 256u - runs[p] : 1u) * unitBytes)
            for (const std::size_t length : {p, p + 1})
                check(runs, length, sizes[4]);
        check(runs, runs.size(), whole);

        // Runs of one pixel, then runs of none: nothing stored ahead of the last pixel may stay.
        Bytes emptyTail;
        for (int i = 0; i < 300; ++i) {
            emptyTail.push_back(i < 200 ? 0x01 : 0x00);
            emptyTail.insert(emptyTail.end(), unitBytes, i < 200 ? 0x10 : 0xFF);
        }
        check(emptyTail, emptyTail.size(), whole);
    }
}

}  // namespace
}  // namespace tarvin
