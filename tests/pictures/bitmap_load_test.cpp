// Loading BMP pictures: the variants read pixel for pixel.

#include "bitmap_load_fixture.h"

namespace tarvin {
namespace {

using namespace bitmap_load_test;

// One file that must load. The size is the one the picture reports, so `height` is positive for
// top-down files as well.
struct VariantCase {
    std::string name;
    std::function<Bytes()> bytes;
    int width;
    int height;
    int bitsPerPixel;                             // what the fixture's header holds
    std::function<std::vector<Colour>()> pixels;  // top row first
};

void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << c.name;
}

// Bytes and pixels are fetched by separate calls that each build the image anew; the two agree
// because the pattern depends on nothing but the arguments. A name not listed, such as "QtRgb",
// gives the RGB32 image.
QtFixture fixtureFor(const std::string& name)
{
    if (name == "QtMono")
        return qtFixture(QImage::Format_Mono, 13, 3, 2);
    // Qt stores an indexed image of at most 16 colours at 4 bits a pixel, so 5 entries give a
    // 4-bit file and the 40 below an 8-bit one.
    if (name == "QtFourBit")
        return qtFixture(QImage::Format_Indexed8, 7, 3, 5);
    if (name == "QtEightBit")
        return qtFixture(QImage::Format_Indexed8, 9, 3, 40);
    return qtFixture(QImage::Format_RGB32, 5, 3, 0);
}

// Stored rows run from the bottom up unless the height is negative, while `pixels` always lists
// the top row first; in most two-row cases the data therefore starts with the second half of the
// expected colours.
const VariantCase variantCases[] = {
    {.name = "QtMono",
     .bytes = [] { return fixtureFor("QtMono").bytes; },
     .width = 13,
     .height = 3,
     .bitsPerPixel = 1,
     .pixels = [] { return fixtureFor("QtMono").pixels; }},
    {.name = "QtFourBit",
     .bytes = [] { return fixtureFor("QtFourBit").bytes; },
     .width = 7,
     .height = 3,
     .bitsPerPixel = 4,
     .pixels = [] { return fixtureFor("QtFourBit").pixels; }},
    {.name = "QtEightBit",
     .bytes = [] { return fixtureFor("QtEightBit").bytes; },
     .width = 9,
     .height = 3,
     .bitsPerPixel = 8,
     .pixels = [] { return fixtureFor("QtEightBit").pixels; }},
    {.name = "QtTwentyFourBit",
     .bytes = [] { return fixtureFor("QtRgb").bytes; },
     .width = 5,
     .height = 3,
     .bitsPerPixel = 24,
     .pixels = [] { return fixtureFor("QtRgb").pixels; }},
    // 1 bpp whose first entry is the lighter one: the reader swaps entries and bits, the pixels stay.
    {.name = "MonoLightFirst",
     .bytes =
         [] {
             // The bits are read from the top of the byte: 0, 1, 0 gives entry 0, entry 1, entry
             // 0. Three more bytes fill the row to 4.
             return bmpBytes({.width = 3, .height = 1, .bitsPerPixel = 1}, colourTable({{250, 250, 250}, c0}),
                             {0b01000000, 0, 0, 0});
         },
     .width = 3,
     .height = 1,
     .bitsPerPixel = 1,
     .pixels =
         [] {
             return std::vector<Colour>{{250, 250, 250}, c0, {250, 250, 250}};
         }},
    {.name = "EightBitSmallTable",
     .bytes =
         [] {
             // Indices 2, 0, 1 and one pad byte. The table stops at the 3 entries stated, so the
             // pixels start right after 12 bytes of it.
             return bmpBytes({.width = 3, .height = 1, .bitsPerPixel = 8, .coloursUsed = 3}, colourTable({c0, c1, c2}),
                             {2, 0, 1, 0});
         },
     .width = 3,
     .height = 1,
     .bitsPerPixel = 8,
     .pixels =
         [] {
             return std::vector<Colour>{c2, c0, c1};
         }},
    {.name = "TopDownEightBit",
     .bytes =
         [] {
             // With the height negative the first stored row, 0 1 and two pad bytes, is the top
             // one.
             return bmpBytes({.width = 2, .height = -2, .bitsPerPixel = 8, .coloursUsed = 4},
                             colourTable({c0, c1, c2, c3}), {0, 1, 0, 0, 2, 3, 0, 0});
         },
     .width = 2,
     .height = 2,
     .bitsPerPixel = 8,
     .pixels =
         [] {
             return std::vector<Colour>{c0, c1, c2, c3};
         }},
    {.name = "TwentyFourBitPadded",
     .bytes = [] { return bmpBytes({.width = 3, .height = 2}, {}, rows24(false)); },
     .width = 3,
     .height = 2,
     .bitsPerPixel = 24,
     .pixels = [] { return sixColours; }},
    {.name = "TopDownTwentyFourBit",
     .bytes = [] { return bmpBytes({.width = 3, .height = -2}, {}, rows24(true)); },
     .width = 3,
     .height = 2,
     .bitsPerPixel = 24,
     .pixels = [] { return sixColours; }},
    // The image-size field may be 0 or wrong; it plays no part.
    {.name = "ImageSizeWrong",
     .bytes = [] { return bmpBytes({.width = 3, .height = 2, .imageSize = 49154}, {}, rows24(false)); },
     .width = 3,
     .height = 2,
     .bitsPerPixel = 24,
     .pixels = [] { return sixColours; }},
    {.name = "GapBeforePixels",
     .bytes = [] { return bmpBytes({.pixelsOffset = 70, .width = 3, .height = 2}, {}, rows24(false)); },
     .width = 3,
     .height = 2,
     .bitsPerPixel = 24,
     .pixels = [] { return sixColours; }},
    {.name = "InfoHeader124",
     .bytes = [] { return bmpBytes({.infoSize = 124, .width = 3, .height = 2}, {}, rows24(false)); },
     .width = 3,
     .height = 2,
     .bitsPerPixel = 24,
     .pixels = [] { return sixColours; }},
    // The fourth byte of a 32-bit pixel is not alpha in a 40-byte header.
    {.name = "ThirtyTwoBit",
     .bytes =
         [] {
             // Bytes 30, 20, 10 are blue, green, red, hence c0. The fourth bytes, 0x7F and 0,
             // differ and must leave no trace in the colours.
             return bmpBytes({.width = 2, .height = 1, .bitsPerPixel = 32}, {}, {30, 20, 10, 0x7F, 255, 255, 255, 0});
         },
     .width = 2,
     .height = 1,
     .bitsPerPixel = 32,
     .pixels =
         [] {
             return std::vector<Colour>{c0, {255, 255, 255}};
         }},
    // 16 bpp without masks is 5-5-5; channels widen by a shift, as on Windows: 31 gives 248.
    {.name = "SixteenBit555",
     .bytes =
         [] {
             // The first two words are the bottom row. 0x0443 splits into red 1, green 2 and blue
             // 3, and a shift by 3 makes these 8, 16, 24. Two words fill 4 bytes, so no padding is
             // needed.
             return bmpBytes({.width = 2, .height = 2, .bitsPerPixel = 16}, {},
                             words16({0x001F, 0x0443, 0x7C00, 0x03E0}));
         },
     .width = 2,
     .height = 2,
     .bitsPerPixel = 16,
     .pixels =
         [] {
             return std::vector<Colour>{{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {8, 16, 24}};
         }},
    {.name = "SixteenBitBitfields565",
     .bytes =
         [] {
             // 0x0821 has a 1 in each channel: red and blue have 5 bits and widen to 8, green has
             // 6 and widens to 4. So 0xFFFF gives 248, 252, 248. The last word is padding.
             return bmpBytes({.width = 3, .height = 1, .bitsPerPixel = 16, .compression = 3},
                             maskBytes(0xF800, 0x07E0, 0x001F), words16({0xF800, 0x0821, 0xFFFF, 0}));
         },
     .width = 3,
     .height = 1,
     .bitsPerPixel = 16,
     .pixels =
         [] {
             return std::vector<Colour>{{248, 0, 0}, {8, 4, 8}, {248, 252, 248}};
         }},
    {.name = "ThirtyTwoBitBitfieldsSwapped",
     .bytes =
         [] {
             // The red mask covers the lowest byte, so 10, 20, 30 are read as red, green, blue,
             // the reverse of the usual order.
             return bmpBytes({.width = 1, .height = 1, .bitsPerPixel = 32, .compression = 3},
                             maskBytes(0x000000FF, 0x0000FF00, 0x00FF0000), {10, 20, 30, 0});
         },
     .width = 1,
     .height = 1,
     .bitsPerPixel = 32,
     .pixels = [] { return std::vector<Colour>{c0}; }},
    // A 108-byte header with an alpha mask: transparent pixels keep their colour.
    {.name = "InfoHeader108WithAlpha",
     .bytes =
         [] {
             // This header holds the masks itself, so no table follows it. The second pixel has
             // 200 in its lowest byte, the blue one, which makes it c3.
             return bmpBytes({.infoSize = 108,
                              .width = 2,
                              .height = 1,
                              .bitsPerPixel = 32,
                              .compression = 3,
                              .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
                             {}, {30, 20, 10, 0x00, 200, 0, 0, 0xFF});
         },
     .width = 2,
     .height = 1,
     .bitsPerPixel = 32,
     .pixels =
         [] {
             return std::vector<Colour>{c0, c3};
         }},
    // Rows bottom first: 4 x 1 | absolute 2 3 0, then 1 x 1 | 2 x 3, 2 x 2, end of picture.
    {.name = "RunLength8",
     .bytes =
         [] {
             // The literal 2 3 0 is three bytes long and takes a pad byte, so the run 01 01 after
             // it starts at an even place. Its zero is an index, not a code.
             return bmpBytes({.width = 4, .height = 3, .bitsPerPixel = 8, .compression = 1, .coloursUsed = 4},
                             colourTable({c0, c1, c2, c3}),
                             {0x04, 0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x03, 0x00, 0x00,
                              0x01, 0x01, 0x00, 0x00, 0x02, 0x03, 0x02, 0x02, 0x00, 0x01});
         },
     .width = 4,
     .height = 3,
     .bitsPerPixel = 8,
     .pixels = [] { return std::vector<Colour>{c3, c3, c2, c2, c2, c3, c0, c1, c1, c1, c1, c1}; }},
    // The last row full ends the picture without an end marker.
    {.name = "RunLength8WithoutEndMarker",
     .bytes =
         [] {
             // The data stops after 01 00 and 01 01, the two pixels of the top row; nothing
             // remains to be filled, so the missing 00 01 does no harm.
             return bmpBytes({.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1, .coloursUsed = 2},
                             colourTable({c0, c1}), {0x02, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01});
         },
     .width = 2,
     .height = 2,
     .bitsPerPixel = 8,
     .pixels =
         [] {
             return std::vector<Colour>{c0, c1, c1, c1};
         }},
    // A run past the end of its row is cut there; the next row is coded on its own.
    {.name = "RunLength8RunCutAtTheRowEnd",
     .bytes =
         [] {
             // Three pixels in a row of two: the third is dropped and not carried into the top
             // row, which gets its c0 c0 from the run after the row mark.
             return runLength8({0x03, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01});
         },
     .width = 2,
     .height = 2,
     .bitsPerPixel = 8,
     .pixels =
         [] {
             return std::vector<Colour>{c0, c0, c1, c1};
         }},
    {.name = "RunLength8AbsoluteRunCutAtTheRowEnd",
     .bytes =
         [] {
             // The literal holds 1, 0, 1 and a pad byte. The row keeps the first two, and the end
             // mark is found behind the pad.
             return runLength8({0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01}, 2, 1);
         },
     .width = 2,
     .height = 1,
     .bitsPerPixel = 8,
     .pixels =
         [] {
             return std::vector<Colour>{c1, c0};
         }},
    {.name = "RunLength8RunsAfterTheLastRowCut",
     .bytes =
         [] {
             // Both rows are full after 02 00; the run 02 01 behind them has no place left and
             // changes nothing.
             return runLength8({0x02, 0x01, 0x00, 0x00, 0x02, 0x00, 0x02, 0x01});
         },
     .width = 2,
     .height = 2,
     .bitsPerPixel = 8,
     .pixels =
         [] {
             return std::vector<Colour>{c0, c0, c1, c1};
         }},
    // 255 pixels wide, each row coded 256 long: 255 + 1 | 250, 5, 1 | 10, 11, 235 (the pad in the last run).
    {.name = "RunLength8OddRowsCodedOneLonger",
     .bytes =
         [] {
             // The bottom row, y = 2, is passed first. After its pixel 20 come 234 of index 0, and
             // the pad makes them 235. Row 0 would need 256, more than the count byte holds, so it
             // takes two runs.
             return runLength8(support::rle8Padded({wideRow(2), wideRow(1), wideRow(0)}), wideSide, 3);
         },
     .width = wideSide,
     .height = 3,
     .bitsPerPixel = 8,
     .pixels = [] { return widePixels(); }},
    {.name = "RunLength4RunCutAtTheRowEnd",
     .bytes =
         [] {
             // 0x12 repeats as 1 2 1 2; the row takes 1 2 1 and the fourth pixel is dropped.
             return bmpBytes({.width = 3, .height = 1, .bitsPerPixel = 4, .compression = 2, .coloursUsed = 3},
                             colourTable({c0, c1, c2}), {0x04, 0x12, 0x00, 0x01});
         },
     .width = 3,
     .height = 1,
     .bitsPerPixel = 4,
     .pixels =
         [] {
             return std::vector<Colour>{c1, c2, c1};
         }},
    // A run past the end of an upper row is cut there too: the row below keeps its pixels.
    {.name = "RunLength8RunCutAtTheEndOfAnUpperRow",
     .bytes =
         [] {
             // The run of five is on the top row, stored second. Three of its pixels stay, two are
             // dropped, and the c0 row under it is unchanged.
             return runLength8({0x03, 0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x01}, 3, 2);
         },
     .width = 3,
     .height = 2,
     .bitsPerPixel = 8,
     .pixels = [] { return std::vector<Colour>{c1, c1, c1, c0, c0, c0}; }},
    // A literal run cut at the row's end still spans all its bytes: what follows them is read as codes.
    {.name = "RunLength8AbsoluteRunCutSpansItsBytes",
     .bytes =
         [] {
             // Five values and a pad byte follow 00 05, though the row keeps two. A reader going
             // on right after those two would meet 00 02 and take it for a jump.
             return bmpBytes({.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1, .coloursUsed = 3},
                             colourTable({c0, c1, c2}),
                             {0x00, 0x05, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x01});
         },
     .width = 2,
     .height = 2,
     .bitsPerPixel = 8,
     .pixels =
         [] {
             return std::vector<Colour>{c2, c2, c1, c1};
         }},
    // Bottom: 5 pixels alternating 1 2; top: absolute 2 0 1 1 2 (three bytes and a pad byte).
    {.name = "RunLength4",
     .bytes =
         [] {
             // The literal nibbles are 2 0, 1 1, 2 0, and the last 0 is not a pixel, as the count
             // is 5. The three bytes are followed by a pad byte before the end mark.
             return bmpBytes({.width = 5, .height = 2, .bitsPerPixel = 4, .compression = 2, .coloursUsed = 3},
                             colourTable({c0, c1, c2}),
                             {0x05, 0x12, 0x00, 0x00, 0x00, 0x05, 0x20, 0x11, 0x20, 0x00, 0x00, 0x01});
         },
     .width = 5,
     .height = 2,
     .bitsPerPixel = 4,
     .pixels = [] { return std::vector<Colour>{c2, c0, c1, c1, c2, c1, c2, c1, c2, c1}; }},
};

class LoadVariant : public testing::TestWithParam<VariantCase> { };

TEST_P(LoadVariant, GivesExactlyTheFilesPixels)
{
    const VariantCase& c = GetParam();
    const Bytes bytes = c.bytes();
    ASSERT_GE(bytes.size(), 30u);
    // Bytes 28 and 29 hold the depth, low byte first. QImage picks the depth of its files itself,
    // so this makes sure the case tests the depth it is listed for; the size check before it keeps
    // the reads in range.
    ASSERT_EQ(bytes[28] | bytes[29] << 8, c.bitsPerPixel) << "the fixture is not the variant it should be";
    const std::vector<Colour> expected = c.pixels();
    // The pixel loop indexes `expected` by y * width + x, so a table row with a wrong count must
    // stop here.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.width * c.height));

    const Picture picture = loadPictureFromBytes(bytes, "variant.bmp");
    ASSERT_EQ(picture.width(), c.width);
    ASSERT_EQ(picture.height(), c.height);
    EXPECT_EQ(picture.format(), PixelFormat::Rgb32);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(show(picture.pixel(x, y)), show(expected[static_cast<std::size_t>(y * c.width + x)]))
                << "pixel " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Bmp, LoadVariant, testing::ValuesIn(variantCases),
                         [](const testing::TestParamInfo<VariantCase>& row) { return row.param.name; });

}  // namespace
}  // namespace tarvin
