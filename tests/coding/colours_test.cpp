/*
 * Checks the conversions between screen colours and the three stored forms: 8-bit codes, 16-bit
 * codes and palette entries with four bits per channel. Worked examples come first, then round
 * trips that decode and re-encode all stored values, then a pass over all 24-bit colours for the
 * transparency rules. Pure green stands for transparent on the screen side, so opaque pure green
 * can't survive a round trip. The expected levels are written out here, so an error in the tested
 * tables can't hide itself.
 */
#include "coding/colours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "colour_print.h"

namespace tarvin {

// Must stay outside the unnamed namespace, because colour_print.h declares it for other test files
// to link to. The int casts print channels as numbers and not as characters.
void PrintTo(const Colour& c, std::ostream* os)
{
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace {

// The level table, written out here rather than taken from the code under test.
constexpr std::uint8_t decodedLevel[8] = {0, 36, 73, 109, 146, 182, 219, 255};
// Red in the table is one higher than the decoded level at levels 1 and 3: 37 for 36 and 110 for
// 109.
constexpr std::uint8_t tableRed[8] = {0, 37, 73, 110, 146, 182, 219, 255};
constexpr std::uint8_t blueLevel[4] = {0, 85, 170, 255};

TEST(ColourTable8, EntriesFollowTheLevelTable)
{
    for (unsigned i = 0; i < 256; ++i) {
        // A code holds red in its top three bits, green in the next three and blue in the last
        // two. For 0x73 that is 3, 4 and 3, so the entry is (110, 146, 255).
        const Colour expected{tableRed[i >> 5], decodedLevel[(i >> 2) & 7], blueLevel[i & 3]};
        EXPECT_EQ(colourTable8[i], expected) << "entry " << i;
    }
}

TEST(ColourTable8, NamedEntries)
{
    EXPECT_EQ(colourTable8[0x1C], transparencyColour);
    // The table shows the transparency code as dark red, while decodeColour8 turns the same code
    // into pure green; the next test skips it for that reason.
    EXPECT_EQ(colourTable8[0xC0], (Colour{219, 0, 0}));
    EXPECT_EQ(colourTable8[0x00], (Colour{0, 0, 0}));
    EXPECT_EQ(colourTable8[0xFF], (Colour{255, 255, 255}));
    EXPECT_EQ(colourTable8[0x20], (Colour{37, 0, 0}));
    EXPECT_EQ(colourTable8[0x60], (Colour{110, 0, 0}));
}

// Every code but 0xC0 keeps its own entry in a picture carrying the table: red is off by at most 1.
TEST(ColourTable8, DiffersFromDecodingOnlyInRedAtLevels1And3)
{
    for (unsigned code = 0; code < 256; ++code) {
        if (code == transparencyCode8)
            continue;
        const Colour decoded = decodeColour8(static_cast<std::uint8_t>(code));
        const Colour entry = colourTable8[code];
        const unsigned redLevel = code >> 5;
        EXPECT_EQ(entry.red - decoded.red, (redLevel == 1 || redLevel == 3) ? 1 : 0) << "code " << code;
        EXPECT_EQ(entry.green, decoded.green) << "code " << code;
        EXPECT_EQ(entry.blue, decoded.blue) << "code " << code;
    }
}

TEST(DecodeColour8, LevelsOfEveryCode)
{
    for (unsigned code = 0; code < 256; ++code) {
        const Colour expected =
            code == 0xC0 ? transparencyColour
                         : Colour{decodedLevel[code >> 5], decodedLevel[(code >> 2) & 7], blueLevel[code & 3]};
        EXPECT_EQ(decodeColour8(static_cast<std::uint8_t>(code)), expected) << "code " << code;
    }
}

struct Decode8Case {
    std::uint8_t code;
    Colour colour;
};

TEST(DecodeColour8, WorkedExamples)
{
    const Decode8Case cases[] = {
        {0x00, {0, 0, 0}},       {0xFF, {255, 255, 255}}, {0x25, {36, 36, 85}}, {0x6E, {109, 109, 170}},
        {0xDB, {219, 219, 255}}, {0xA0, {182, 0, 0}},     {0xC0, {0, 255, 0}},  // the transparency code
        {0x1C, {0, 255, 0}},                                                    // opaque pure green
    };
    for (const Decode8Case& c : cases)
        EXPECT_EQ(decodeColour8(c.code), c.colour) << "code " << int(c.code);
}

struct Encode8Case {
    Colour colour;
    std::uint8_t code;
};

// Channels are cut to their top bits, not rounded: (100, 150, 200) gives 100 >> 5 = 3, 150 >> 5 =
// 4 and 200 >> 6 = 3, which is 0x73. A dark red that would land on 0xC0 goes to 0xA0 instead, so
// it can't turn transparent.
TEST(EncodeColour8, WorkedExamples)
{
    const Encode8Case cases[] = {
        {{100, 150, 200}, 0x73},
        // Near the transparency code: red moves down a level.
        {{200, 10, 10}, 0xA0},
        {{219, 0, 0}, 0xA0},
        {{192, 31, 63}, 0xA0},
        // Nearly pure green is transparent.
        {{0, 255, 0}, 0xC0},
        {{10, 230, 50}, 0xC0},
        {{31, 224, 63}, 0xC0},
        // Just outside both rules.
        {{32, 224, 63}, 0x3C},
        {{191, 31, 63}, 0xA0},
        {{224, 0, 0}, 0xE0},
        {{192, 32, 0}, 0xC4},
        {{192, 0, 64}, 0xC1},
        {{31, 223, 63}, 0x18},
        {{31, 224, 64}, 0x1D},
    };
    for (const Encode8Case& c : cases)
        EXPECT_EQ(encodeColour8(c.colour), c.code) << ::testing::PrintToString(c.colour);
}

struct Decode16Case {
    std::uint16_t code;
    Colour colour;
};

// Red is in bits 15 to 11, green in 10 to 6, the marker in bit 5 and blue in 4 to 0. 0xE000
// without the marker is the transparency code, while 0xE020 with it is a plain red: level 28 gives
// 28 * 8 + 28 / 4 = 231.
TEST(DecodeColour16, WorkedExamples)
{
    const Decode16Case cases[] = {
        {0xE000, {0, 255, 0}},     {0xFFFF, {255, 255, 255}}, {0x0020, {0, 0, 0}},   {0x0000, {0, 0, 0}},
        {0x7BEF, {123, 123, 123}}, {0xF800, {255, 0, 0}},     {0x001F, {0, 0, 255}}, {0x07E0, {0, 255, 0}},
        {0xE020, {231, 0, 0}},     {0x07C0, {0, 255, 0}},  // opaque green without the marker bit
    };
    for (const Decode16Case& c : cases)
        EXPECT_EQ(decodeColour16(c.code), c.colour) << std::hex << "code 0x" << c.code;
}

TEST(DecodeColour16, WidensEveryChannelValue)
{
    for (unsigned v = 0; v < 32; ++v) {
        const auto wide = static_cast<std::uint8_t>(v * 8 + v / 4);
        EXPECT_EQ(decodeColour16(static_cast<std::uint16_t>(v << 11 | 0x20)), (Colour{wide, 0, 0})) << v;
        EXPECT_EQ(decodeColour16(static_cast<std::uint16_t>(v << 6 | 0x20)), (Colour{0, wide, 0})) << v;
        // Blue goes without the marker bit here, so this also shows that a code lacking it still
        // decodes.
        EXPECT_EQ(decodeColour16(static_cast<std::uint16_t>(v)), (Colour{0, 0, wide})) << v;
    }
}

struct Encode16Case {
    Colour colour;
    std::uint16_t code;
};

// The marker keeps (231, 7, 7) apart from transparent: it is cut to red level 28, which would be
// 0xE000 without the bit. (0, 254, 0) has the same levels as pure green but stays opaque, as
// 16-bit transparency needs the exact colour.
TEST(EncodeColour16, WorkedExamples)
{
    const Encode16Case cases[] = {
        {{0, 255, 0}, 0xE000}, {{0, 254, 0}, 0x07E0},     {{255, 255, 255}, 0xFFFF},
        {{0, 0, 0}, 0x0020},   {{123, 123, 123}, 0x7BEF}, {{255, 0, 0}, 0xF820},
        {{231, 7, 7}, 0xE020}, {{1, 255, 0}, 0x07E0},     {{0, 255, 1}, 0x07E0},
    };
    for (const Encode16Case& c : cases)
        EXPECT_EQ(encodeColour16(c.colour), c.code) << ::testing::PrintToString(c.colour);
}

struct PaletteDecodeCase {
    std::uint8_t first;
    std::uint8_t second;
    Colour colour;
};

// The second byte holds alpha and red, the first green and blue, four bits apiece, and a level
// widens by 17: 0x4A, 0xF7 gives red 7 * 17 = 119, green 68 and blue 170.
TEST(DecodePaletteEntry, WorkedExamples)
{
    const PaletteDecodeCase cases[] = {
        {0x4A, 0xF7, {119, 68, 170}}, {0xFF, 0x0F, {0, 255, 0}},  // alpha 0
        {0x00, 0x0F, {0, 255, 0}},                                // alpha 0, whatever the colour bits hold
        {0x00, 0x00, {0, 255, 0}},    {0x00, 0x10, {0, 0, 0}},    // alpha 1 is opaque
        {0x00, 0xFD, {221, 0, 0}},    {0xFF, 0xFF, {255, 255, 255}}, {0x21, 0x83, {51, 34, 17}},
    };
    for (const PaletteDecodeCase& c : cases)
        EXPECT_EQ(decodePaletteEntry(c.first, c.second), c.colour) << std::hex << int(c.first) << " " << int(c.second);
}

struct PaletteEncodeCase {
    Colour colour;
    std::uint16_t entry;
    std::uint8_t first;
    std::uint8_t second;
};

// Channels keep their top four bits, so green 245 (0xF5) gives 15, the same level as 255. It is
// still stored opaque, because the transparent range starts at 246.
TEST(EncodePaletteEntry, WorkedExamples)
{
    const PaletteEncodeCase cases[] = {
        {{119, 68, 170}, 0xF74A, 0x4A, 0xF7}, {{0, 255, 0}, 0x0FFF, 0xFF, 0x0F}, {{5, 250, 3}, 0x0FFF, 0xFF, 0x0F},
        {{7, 246, 7}, 0x0FFF, 0xFF, 0x0F},    {{8, 250, 3}, 0xF0F0, 0xF0, 0xF0}, {{0, 245, 0}, 0xF0F0, 0xF0, 0xF0},
        {{0, 250, 8}, 0xF0F0, 0xF0, 0xF0},    {{0, 0, 0}, 0xF000, 0x00, 0xF0},   {{219, 0, 0}, 0xFD00, 0x00, 0xFD},
    };
    for (const PaletteEncodeCase& c : cases) {
        const std::uint16_t entry = encodePaletteEntry(c.colour);
        EXPECT_EQ(entry, c.entry) << ::testing::PrintToString(c.colour);
        EXPECT_EQ(entry & 0xFF, c.first) << ::testing::PrintToString(c.colour);
        EXPECT_EQ(entry >> 8, c.second) << ::testing::PrintToString(c.colour);
    }
}

TEST(ColourRoundTrip, Every8BitCode)
{
    for (unsigned code = 0; code < 256; ++code) {
        const unsigned expected = code == 0x1C ? 0xC0 : code;  // opaque pure green turns transparent
        EXPECT_EQ(encodeColour8(decodeColour8(static_cast<std::uint8_t>(code))), expected) << "code " << code;
    }
}

TEST(ColourRoundTrip, Every16BitCode)
{
    // The counter is wider than 16 bits; a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // wouldn't end.
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        unsigned expected = code | markerBit16;
        // Pure green turns transparent, with or without the marker bit; the transparency code stays.
        if (code == 0x07E0 || code == 0x07C0 || code == transparencyCode16)
            expected = transparencyCode16;
        ASSERT_EQ(encodeColour16(decodeColour16(static_cast<std::uint16_t>(code))), expected)
            << std::hex << "code 0x" << code;
    }
}

TEST(ColourRoundTrip, EveryPaletteEntry)
{
    for (unsigned entry = 0; entry <= 0xFFFF; ++entry) {
        // Alpha 0 decodes to pure green whatever its colour bits, and colour bits 0x0F0 are pure
        // green at any alpha, so both come back as the one transparent entry.
        const unsigned alpha = entry >> 12;
        unsigned expected = 0xF000 | (entry & 0x0FFF);  // opaque entries come back with alpha 15
        if (alpha == 0 || (entry & 0x0FFF) == 0x00F0)
            expected = transparentPaletteEntry;
        const Colour colour =
            decodePaletteEntry(static_cast<std::uint8_t>(entry & 0xFF), static_cast<std::uint8_t>(entry >> 8));
        ASSERT_EQ(encodePaletteEntry(colour), expected) << std::hex << "entry 0x" << entry;
    }
}

// Which screen colours each coding stores as transparent, checked over every colour.
TEST(ColourTransparency, StoredAsTransparentExactlyWhenTheRuleSays)
{
    for (unsigned r = 0; r < 256; ++r) {
        for (unsigned g = 0; g < 256; ++g) {
            for (unsigned b = 0; b < 256; ++b) {
                const Colour c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                               static_cast<std::uint8_t>(b)};
                // These limits are level boundaries: red level 0, green level 7 and blue level 0,
                // which would otherwise give 0x1C.
                const bool transparent8 = r < 32 && g >= 224 && b < 64;
                const bool transparent16 = r == 0 && g == 255 && b == 0;
                const bool transparentEntry = r <= 7 && g >= 246 && b <= 7;
                // Checked with a plain if first: three million gtest assertions would take too long.
                if ((encodeColour8(c) == transparencyCode8) != transparent8)
                    FAIL() << "8-bit " << ::testing::PrintToString(c);
                if ((encodeColour16(c) == transparencyCode16) != transparent16)
                    FAIL() << "16-bit " << ::testing::PrintToString(c);
                if ((encodePaletteEntry(c) == transparentPaletteEntry) != transparentEntry)
                    FAIL() << "palette entry " << ::testing::PrintToString(c);
                if (!transparent16 && (encodeColour16(c) & markerBit16) == 0)
                    FAIL() << "16-bit code without marker bit " << ::testing::PrintToString(c);
                if (!transparentEntry && (encodePaletteEntry(c) >> 12) != 15)
                    FAIL() << "opaque entry without alpha 15 " << ::testing::PrintToString(c);
            }
        }
    }
}

// A palette colour collected from a picture: shown transparent until saved, then opaque.
TEST(ColourTransparency, CollectedDarkRedBecomesOpaqueWhenSaved)
{
    const std::uint16_t entry = encodePaletteEntry(shownTransparent);
    EXPECT_EQ(entry, 0xFD00);
    // 0xFD00 is alpha 15 and red level 13, which widens to 13 * 17 = 221.
    EXPECT_EQ(decodePaletteEntry(entry & 0xFF, entry >> 8), (Colour{221, 0, 0}));
}

}  // namespace
}  // namespace tarvin
