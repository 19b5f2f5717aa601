#include "coding/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "coding/decoder.h"

namespace tarvin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture of width x height whose pixels, in scan order, have the given colours.
Picture pictureOf(int width, int height, const std::vector<Colour>& colours)
{
    Picture picture(width, height, PixelFormat::Rgb32);
    // Pixel n goes to column n % width, row n / width: at width 3, n = 4 is (1, 1). A picture of
    // width 0 must come with no colours, or this would divide by zero. The list must not be longer
    // than width * height.
    for (std::size_t n = 0; n < colours.size(); ++n)
        picture.setPixel(static_cast<int>(n % static_cast<std::size_t>(width)),
                         static_cast<int>(n / static_cast<std::size_t>(width)), colours[n]);
    return picture;
}

// Colours that code back to the given codes (8-bit: any code but 0x1C; 16-bit: marker bit set, not 0x07E0).
std::vector<Colour> coloursOf(ColourMode mode, const std::vector<std::uint16_t>& codes)
{
    std::vector<Colour> colours;
    for (std::uint16_t code : codes)
        colours.push_back(mode == ColourMode::Colour16 ? decodeColour16(code)
                                                       : decodeColour8(static_cast<std::uint8_t>(code)));
    return colours;
}

// Any mode but Colour16 goes to encodeFrame8. Palette frames also need a palette and a listener,
// so their tests call encodeFramePalette directly.
Bytes encode(ColourMode mode, const Picture& picture)
{
    return mode == ColourMode::Colour16 ? encodeFrame16(picture) : encodeFrame8(picture);
}

// n codes in which no two neighbours are equal.
std::vector<std::uint16_t> distinctCodes(ColourMode mode, int n, int first = 1)
{
    std::vector<std::uint16_t> codes;
    for (int i = 0; i < n; ++i) {
        // Only neighbours are sure to differ: in 8-bit, odd v stays below 0x40 and even v lands at
        // 0x40 or above (1 gives 0x01, 2 gives 0x42), and the codes come round again after 64. In
        // 16-bit, v must stay below 1024, where red would outgrow its five bits.
        const int v = first + i;
        // 16-bit: red and blue count up (never the green 0x07E0); 8-bit: below and above 0x40 in turn (never 0x1C).
        codes.push_back(mode == ColourMode::Colour16
                            ? static_cast<std::uint16_t>(((v / 32) << 11) | markerBit16 | (v % 32))
                            : static_cast<std::uint16_t>(v % 2 == 0 ? 0x40 + v % 64 : v % 64));
    }
    return codes;
}

std::vector<std::uint16_t> repeated(std::uint16_t code, int n)
{
    return std::vector<std::uint16_t>(static_cast<std::size_t>(n), code);
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pixel units of codes, one or two bytes each.
Bytes units(ColourMode mode, const std::vector<std::uint16_t>& codes)
{
    Bytes out;
    for (std::uint16_t c : codes) {
        // Low byte first: 0xF820 is written as 20 F8.
        out.push_back(static_cast<std::uint8_t>(c));
        if (mode == ColourMode::Colour16)
            out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the table. codes must hold width * height entries, and each must survive decoding to
// a colour and encoding again, since the test builds its picture that way.
struct EncodeCase {
    std::string name;
    ColourMode mode;
    int width;
    int height;
    std::vector<std::uint16_t> codes;  // in scan order
    Bytes expected;
};

constexpr auto C8 = ColourMode::Colour8;
constexpr auto C16 = ColourMode::Colour16;

std::vector<EncodeCase> encodeCases()
{
    const auto d8 = [](int n, int first = 1) { return distinctCodes(C8, n, first); };
    const auto d16 = [](int n) { return distinctCodes(C16, n); };
    const auto u8 = [](const std::vector<std::uint16_t>& c) { return units(C8, c); };
    const auto u16 = [](const std::vector<std::uint16_t>& c) { return units(C16, c); };
    std::vector<std::uint16_t> upTo7E;
    // No colour codes to 0x1C (opaque pure green becomes transparent): 0x9C stands in for it.
    for (std::uint16_t c = 0x01; c <= 0x7E; ++c)
        upTo7E.push_back(c == 0x1C ? 0x9C : c);
    Bytes oneColour8, oneColour16;
    // 128 x 128 is 16384 = 129 * 127 + 1, so one colour takes 129 full runs and then a repeat run
    // of a single pixel.
    for (int i = 0; i < 129; ++i) {
        oneColour8 = oneColour8 + Bytes{0x7F, 0x25};
        oneColour16 = oneColour16 + Bytes{0x7F, 0x3F, 0x00};
    }
    oneColour8 = oneColour8 + Bytes{0x01, 0x25};
    oneColour16 = oneColour16 + Bytes{0x01, 0x3F, 0x00};
    const auto distinct130 = d8(130);
    const auto distinct200 = d16(200);
    // The long stretches are split here where the encoder must cut them. 127 literal units have
    // the control byte 256 - 127 = 0x81; the 3 left of 130 have 0xFD, and the 73 left of 200 have
    // 0xB7.
    const std::vector<std::uint16_t> codes127(distinct130.begin(), distinct130.begin() + 127);
    const std::vector<std::uint16_t> codes3(distinct130.begin() + 127, distinct130.end());
    const std::vector<std::uint16_t> codes16a(distinct200.begin(), distinct200.begin() + 127);
    const std::vector<std::uint16_t> codes16b(distinct200.begin() + 127, distinct200.end());

    // In worked_example_8, 03 00 is the first span, and FC (256 - 4) carries the literals FF 73 73
    // C0, taking the pair of 73 along. The four A0 end that stretch and become 04 A0. The pair of
    // FF then stands at the start of a run, so it is 02 FF, and the lone 00 is a literal run of
    // one, FF 00. A span cut at 127 stays a repeat run to its end: 128 pixels give 7F 25 01 25,
    // not a literal for the last one.
    return {
        // Spans (00,3) (FF,1) (73,2) (C0,1) (A0,4) (FF,2) (00,1): the pair after a repeat run is a repeat run.
        {"worked_example_8",
         C8,
         14,
         1,
         {0x00, 0x00, 0x00, 0xFF, 0x73, 0x73, 0xC0, 0xA0, 0xA0, 0xA0, 0xA0, 0xFF, 0xFF, 0x00},
         {0x03, 0x00, 0xFC, 0xFF, 0x73, 0x73, 0xC0, 0x04, 0xA0, 0x02, 0xFF, 0xFF, 0x00}},
        // With 16-bit codes a pair ends the literal stretch.
        {"worked_example_16",
         C16,
         10,
         1,
         {0x0020, 0x0020, 0xF820, 0x003F, 0x003F, 0xFFFF, 0xFFFF, 0xFFFF, 0xE000, 0xF820},
         {0x02, 0x20, 0x00, 0xFF, 0x20, 0xF8, 0x02, 0x3F, 0x00, 0x03, 0xFF, 0xFF, 0xFE, 0x00, 0xE0, 0x20, 0xF8}},
        {"no_pixels_8", C8, 0, 5, {}, {}},
        {"no_pixels_16", C16, 5, 0, {}, {}},
        {"single_pixel_8", C8, 1, 1, {0xE3}, {0xFF, 0xE3}},
        {"single_pixel_16", C16, 1, 1, {0xF820}, {0xFF, 0x20, 0xF8}},
        {"one_colour_128x128_8", C8, 128, 128, repeated(0x25, 16384), oneColour8},
        {"one_colour_128x128_16", C16, 128, 128, repeated(0x003F, 16384), oneColour16},
        {"span_127", C8, 127, 1, repeated(0x25, 127), {0x7F, 0x25}},
        {"span_128", C8, 128, 1, repeated(0x25, 128), {0x7F, 0x25, 0x01, 0x25}},
        {"span_254", C8, 254, 1, repeated(0x25, 254), {0x7F, 0x25, 0x7F, 0x25}},
        {"span_300", C16, 300, 1, repeated(0x003F, 300), {0x7F, 0x3F, 0x00, 0x7F, 0x3F, 0x00, 0x2E, 0x3F, 0x00}},
        {"first_span_pair_8", C8, 3, 1, {0x25, 0x25, 0xFF}, {0x02, 0x25, 0xFF, 0xFF}},
        {"first_span_pair_16", C16, 3, 1, {0x003F, 0x003F, 0xFFFF}, {0x02, 0x3F, 0x00, 0xFF, 0xFF, 0xFF}},
        // With one-byte units a pair inside a stretch is literal, also at its end.
        {"pair_inside_stretch_8", C8, 5, 1, {0x01, 0x02, 0x02, 0x03, 0x03}, {0xFB, 0x01, 0x02, 0x02, 0x03, 0x03}},
        {"triple_ends_stretch_8", C8, 5, 1, {0x01, 0x02, 0x03, 0x03, 0x03}, {0xFE, 0x01, 0x02, 0x03, 0x03}},
        {"distinct_130_8", C8, 130, 1, distinct130, Bytes{0x81} + u8(codes127) + Bytes{0xFD} + u8(codes3)},
        // The pair C8 C8 is split by the cut at 127 units.
        {"pair_split_at_cut_8", C8, 129, 1, upTo7E + std::vector<std::uint16_t>{0xC8, 0xC8, 0xC9},
         Bytes{0x81} + u8(upTo7E) + Bytes{0xC8, 0xFE, 0xC8, 0xC9}},
        {"distinct_200_16", C16, 200, 1, distinct200, Bytes{0x81} + u16(codes16a) + Bytes{0xB7} + u16(codes16b)},
        // Runs cross the ends of rows.
        {"row_crossing_3x2", C8, 3, 2, repeated(0x25, 6), {0x06, 0x25}},
        {"literal_across_rows_2x2",
         C16,
         2,
         2,
         {0x0020, 0xF820, 0x003F, 0xFFFF},
         {0xFC, 0x20, 0x00, 0x20, 0xF8, 0x3F, 0x00, 0xFF, 0xFF}},
    };
}

// GoogleTest finds this overload through the namespace of EncodeCase, so it must stay beside the
// type. A failing case is then printed by its name and not as raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EncodeTable : public testing::TestWithParam<EncodeCase> { };

TEST_P(EncodeTable, WritesTheExpectedRuns)
{
    const EncodeCase& c = GetParam();
    // The codes take the way through colours, so a case also fails if a colour function no longer
    // gives back the code it came from.
    const Bytes bytes = encode(c.mode, pictureOf(c.width, c.height, coloursOf(c.mode, c.codes)));
    EXPECT_EQ(bytes, c.expected);
}

// GoogleTest needs the case names to be unique and made of letters, digits and underscores,
// because they become part of the test names.
INSTANTIATE_TEST_SUITE_P(Frames, EncodeTable, testing::ValuesIn(encodeCases()),
                         [](const testing::TestParamInfo<EncodeCase>& test) { return test.param.name; });

TEST(EncodeFrame8, WorkedExampleFromColours)
{
    // The near-colour rules: (0, 255, 0) is transparent, (200, 10, 10) codes as A0.
    const Colour black{0, 0, 0}, white{255, 255, 255}, blueish{100, 150, 200}, green{0, 255, 0}, red{200, 10, 10};
    // Channels are cut, not rounded: (100, 150, 200) gives 100 / 32 = 3, 150 / 32 = 4, 200 / 64 =
    // 3, which is 011 100 11 = 0x73. Cutting (200, 10, 10) would give 0xC0, the code that green
    // takes here, so 0xA0 is expected, one red level lower.
    const Picture picture = pictureOf(
        14, 1, {black, black, black, white, blueish, blueish, green, red, red, red, red, white, white, black});
    EXPECT_EQ(encodeFrame8(picture),
              (Bytes{0x03, 0x00, 0xFC, 0xFF, 0x73, 0x73, 0xC0, 0x04, 0xA0, 0x02, 0xFF, 0xFF, 0x00}));
}

TEST(EncodeFrame16, WorkedExampleFromColours)
{
    const Colour black{0, 0, 0}, red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255}, green{0, 255, 0};
    // Opaque colours carry the marker bit 0x0020, so black is 0x0020 and blue 0x003F. Green
    // becomes 0xE000, without that bit, and shows up as 00 E0 in the last run.
    const Picture picture = pictureOf(10, 1, {black, black, red, blue, blue, white, white, white, green, red});
    EXPECT_EQ(encodeFrame16(picture), (Bytes{0x02, 0x20, 0x00, 0xFF, 0x20, 0xF8, 0x02, 0x3F, 0x00, 0x03, 0xFF, 0xFF,
                                             0xFE, 0x00, 0xE0, 0x20, 0xF8}));
}

TEST(EncodeFramePalette, WorkedExampleBuildsThePalette)
{
    const Colour green{0, 255, 0}, white{255, 255, 255}, red{255, 0, 0};
    std::vector<Colour> palette;
    PaletteChange change = PaletteChange::None;
    const Bytes bytes =
        encodeFramePalette(pictureOf(7, 1, {green, green, green, white, red, red, white}), palette, &change);
    EXPECT_EQ(bytes, (Bytes{0x03, 0x00, 0xFC, 0x01, 0x02, 0x02, 0x01}));
    EXPECT_EQ(palette, (std::vector<Colour>{green, white, red}));
    EXPECT_EQ(change, PaletteChange::Grew);
}

TEST(EncodeFramePalette, ColoursBeyondAFullPaletteTakeIndexZero)
{
    std::vector<Colour> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(Colour{static_cast<std::uint8_t>(i), 0, 1});
    PaletteChange change = PaletteChange::None;
    const Colour known{7, 0, 1};
    const Bytes bytes =
        encodeFramePalette(pictureOf(3, 1, {Colour{1, 2, 3}, known, Colour{4, 5, 6}}), palette, &change);
    EXPECT_EQ(bytes, (Bytes{0xFD, 0x00, 0x07, 0x00}));
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_EQ(change, PaletteChange::Overflow);
}

TEST(FrameCapacity, LargestFrames)
{
    // The bound is the pixel units plus one control byte for every 127 pixels begun: 16384 / 127
    // rounds up to 130, giving 16384 + 130 = 16514, or 32768 + 130 = 32898 with two-byte units.
    EXPECT_EQ(frameCapacity(ColourMode::Colour8, 128 * 128), 16514u);
    EXPECT_EQ(frameCapacity(ColourMode::Palette, 128 * 128), 16514u);
    EXPECT_EQ(frameCapacity(ColourMode::Colour16, 128 * 128), 32898u);
    EXPECT_EQ(frameCapacity(ColourMode::Colour8, 0), 0u);
}

TEST(FrameCapacity, ReachedExactlyWithoutEqualNeighbours)
{
    for (ColourMode mode : {C8, C16}) {
        // Sizes on both sides of the cut. Without equal neighbours all runs are literal, so in
        // 8-bit 127 pixels take 128 bytes and 128 pixels take 130, as the last pixel needs a
        // control byte of its own.
        for (int n : {1, 126, 127, 128, 254, 255, 1000}) {
            const Bytes bytes = encode(mode, pictureOf(n, 1, coloursOf(mode, distinctCodes(mode, n))));
            EXPECT_EQ(bytes.size(), frameCapacity(mode, static_cast<std::size_t>(n))) << n;
        }
    }
}

// The decoded codes of one-byte units, read back through a palette of 256 distinct colours.
std::vector<std::uint16_t> decodedByteCodes(const Bytes& code, int width, int height)
{
    // Distinct entries let the stored index stand for the byte itself. The blue of 7 also keeps
    // out {219, 0, 0} and pure green, which the palette decoder's own tests treat specially.
    std::vector<Colour> identity;
    for (int i = 0; i < 256; ++i)
        identity.push_back(Colour{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    Picture picture = framePicture(ColourMode::Palette, width, height, identity);
    decodeFrameInto(code, ColourMode::Palette, identity, picture);
    std::vector<std::uint16_t> codes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            codes.push_back(picture.pixelIndex(x, y));
    return codes;
}

// The runs the rules give for codes in scan order, one code at a time: two or more equal codes are
// repeat runs; a lone code begins literal runs that go on to the first two equal codes (16-bit units)
// or the first three (one-byte units, whose stretch takes pairs along); runs hold at most 127.
Bytes runsByTheRules(const std::vector<std::uint16_t>& codes, std::size_t unitBytes)
{
    Bytes out;
    auto putUnit = [&](std::uint16_t code) {
        out.push_back(static_cast<std::uint8_t>(code));
        if (unitBytes == 2)
            out.push_back(static_cast<std::uint8_t>(code >> 8));
    };
    const std::size_t n = codes.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t end = i + 1;
        while (end < n && codes[end] == codes[i])
            ++end;
        if (end - i >= 2) {
            // Taking off min(left, 127) brings left to exactly 0, so the unsigned count cannot
            // wrap. A span of 300 gives runs of 127, 127 and 46.
            for (std::size_t left = end - i; left > 0; left -= std::min<std::size_t>(left, 127)) {
                out.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(left, 127)));
                putUnit(codes[i]);
            }
            i = end;
            continue;
        }
        // Without a stopping place the stretch runs to the end of the picture, taking a closing
        // pair along when units are one byte.
        std::size_t stop = n;
        // The bound keeps codes[k + 2], or codes[k + 1] for 16-bit units, inside the vector. The
        // search can begin at i + 1 because codes[i] is already known to differ from its
        // neighbour.
        for (std::size_t k = i + 1; k + (unitBytes == 1 ? 2 : 1) < n; ++k)
            if (codes[k] == codes[k + 1] && (unitBytes == 2 || codes[k + 1] == codes[k + 2])) {
                stop = k;
                break;
            }
        // The whole stretch is written before spans are looked at again. A pair that falls at or
        // across a cut therefore stays literal, as in pair_split_at_cut_8.
        for (; i < stop;) {
            const std::size_t m = std::min<std::size_t>(stop - i, 127);
            // m is 1 to 127, so the control byte lies between 0xFF and 0x81.
            out.push_back(static_cast<std::uint8_t>(256 - m));
            for (std::size_t k = 0; k < m; ++k)
                putUnit(codes[i + k]);
            i += m;
        }
    }
    return out;
}

// Random pictures with runs of all lengths: encoding, then decoding, gives back every pixel's code,
// the size bound holds, and the runs are the rules' runs, byte for byte.
TEST(EncodeRoundTrip, DecodingGivesBackTheCodes)
{
    std::mt19937 random(20260101);
    for (int round = 0; round < 300; ++round) {
        const int width = std::uniform_int_distribution<int>(1, 128)(random);
        const int height = std::uniform_int_distribution<int>(1, 128)(random);
        const int colourCount = std::uniform_int_distribution<int>(1, round % 3 == 0 ? 300 : 6)(random);
        std::vector<Colour> choices;
        for (int i = 0; i < colourCount; ++i)
            choices.push_back(Colour{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                     static_cast<std::uint8_t>(random())});
        std::vector<Colour> colours;
        const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        while (colours.size() < pixels) {
            const Colour c = choices[random() % choices.size()];
            const int run = random() % 4 == 0 ? std::uniform_int_distribution<int>(1, 300)(random)
                                              : std::uniform_int_distribution<int>(1, 3)(random);
            for (int i = 0; i < run && colours.size() < pixels; ++i)
                colours.push_back(c);
        }
        const Picture picture = pictureOf(width, height, colours);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << width << "x" << height);

        const Bytes code8 = encodeFrame8(picture);
        EXPECT_LE(code8.size(), frameCapacity(C8, pixels));
        std::vector<std::uint16_t> expected8;
        for (const Colour& c : colours)
            expected8.push_back(encodeColour8(c));
        EXPECT_EQ(decodedByteCodes(code8, width, height), expected8);
        EXPECT_EQ(code8, runsByTheRules(expected8, 1));

        std::vector<Colour> palette;
        const Bytes codeP = encodeFramePalette(picture, palette);
        EXPECT_LE(codeP.size(), frameCapacity(ColourMode::Palette, pixels));
        std::vector<std::uint16_t> expectedP;
        for (const Colour& c : colours)
            expectedP.push_back(
                static_cast<std::uint16_t>(std::find(palette.begin(), palette.end(), c) - palette.begin()));
        for (std::uint16_t& index : expectedP)
            if (index >= 256)
                index = 0;
        EXPECT_EQ(decodedByteCodes(codeP, width, height), expectedP);
        EXPECT_EQ(codeP, runsByTheRules(expectedP, 1));

        const Bytes code16 = encodeFrame16(picture);
        EXPECT_LE(code16.size(), frameCapacity(C16, pixels));
        Picture decoded = framePicture(C16, width, height, {});
        decodeFrameInto(code16, C16, {}, decoded);
        bool same = true;
        for (std::size_t n = 0; n < pixels && same; ++n)
            same = decoded.pixel(static_cast<int>(n % static_cast<std::size_t>(width)),
                                 static_cast<int>(n / static_cast<std::size_t>(width)))
                   == decodeColour16(encodeColour16(colours[n]));
        EXPECT_TRUE(same);
        std::vector<std::uint16_t> expected16;
        for (const Colour& c : colours)
            expected16.push_back(encodeColour16(c));
        EXPECT_EQ(code16, runsByTheRules(expected16, 2));

        // Neither 0x00 nor 0x80 is ever a control byte: walk the runs.
        for (const auto& [code, unit] : {std::pair{&code8, 1u}, std::pair{&codeP, 1u}, std::pair{&code16, 2u}}) {
            std::size_t p = 0;
            while (p < code->size()) {
                const unsigned c = (*code)[p];
                ASSERT_NE(c, 0x00u);
                ASSERT_NE(c, 0x80u);
                p += 1 + (c >= 0x80 ? (256 - c) * unit : unit);
            }
            EXPECT_EQ(p, code->size());
        }
    }
}

}  // namespace
}  // namespace tarvin
