/*
 * Feeds BMP files, written by QImage or put together byte by byte, to the picture loader and the
 * header probe and checks what comes back. Three tables drive the parameterised tests: files that
 * must load with exactly the listed pixels, files that must be refused with a given cause and
 * message part, and headers whose fields must come back unaltered. Rows of the first two hold
 * functions, so their bytes are built when a test runs. The plain tests use files on disk, a FIFO
 * and an endless device, where both readers have to stop by themselves.
 */
#include "pictures/bitmap.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "pictures/qt_picture.h"
#include "support/bmp_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using support::bmpBytes;
using support::Bytes;
using support::colourTable;
using support::maskBytes;
using support::with16;
using support::with32;
using support::words16;
namespace field = support::bmpField;
using Cause = FileError::Cause;

// Pixels are compared through this text, so a failure prints the channels. Different colours give
// different texts.
std::string show(Colour c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// QImage::save writes through the buffer into `data`. A failed write throws, so the case fails
// here and not later on an empty fixture.
Bytes qtBmp(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw std::runtime_error("QImage could not write the fixture");
    return Bytes(data.begin(), data.end());
}

// A QImage fixture with its colours in a pattern, and its pixels as expected.
struct QtFixture {
    // The file and the colours come from the same image in memory; the expected pixels don't
    // depend on reading the file back.
    Bytes bytes;
    std::vector<Colour> pixels;
};

// `colours` counts table entries and matters just for the two indexed formats; the others ignore
// it.
QtFixture qtFixture(QImage::Format format, int width, int height, int colours)
{
    QImage image(width, height, format);
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        // Green falls by 5 an entry, so all entries differ up to the 40 used here and a wrong
        // index shows. Red passes 255 from entry 36 on, where qRgb keeps the low eight bits: 262
        // becomes 6.
        for (int i = 0; i < colours; ++i)
            table.push_back(qRgb(7 * i + 10, 255 - 5 * i, (40 * i) % 256));
        // Set before the pixels, because in an indexed image setPixel takes an index and Qt checks
        // it against the table.
        image.setColorTable(table);
        // Each row starts 3 further on in the table than the one before, so swapped rows show:
        // with 5 colours the rows begin at 0, 3 and 1.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, static_cast<uint>((x + 3 * y) % colours));
    } else {
        // Here setPixel takes a colour. Red tells the column and green the row, so a pixel out of
        // place has a wrong value.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(40 * x + 1, 60 * y + 2, (x * y * 13) % 256));
    }
    return {qtBmp(image), coloursOfImage(image)};
}

// Three different channels, so exchanged red and blue are noticed; the next three colours have one
// channel set each.
const Colour c0{10, 20, 30};
const Colour c1{200, 0, 0};
const Colour c2{0, 200, 0};
const Colour c3{0, 0, 200};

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

// Six pixels 3 x 2 at 24 bpp, top row first; rows are stored in the file order the caller wants.
const std::vector<Colour> sixColours{{1, 2, 3}, {40, 50, 60}, {255, 254, 253}, {0, 255, 0}, {9, 8, 7}, {128, 0, 255}};

Bytes rows24(bool topDown)
{
    Bytes out;
    for (int row = 0; row < 2; ++row) {
        // Bottom up, the first row in the file is y = 1; top down it is y = 0.
        const int y = topDown ? row : 1 - row;
        for (int x = 0; x < 3; ++x) {
            const Colour& c = sixColours[static_cast<std::size_t>(3 * y + x)];
            // The file holds blue first, then green and red.
            out.insert(out.end(), {c.blue, c.green, c.red});
        }
        out.insert(out.end(), {0, 0, 0});  // 9 bytes padded to 12
    }
    return out;
}

// Compression 1 is the 8-bit run-length code. The table has two entries, so indices 0 and 1 are
// valid and anything higher must be refused.
Bytes runLength8(const Bytes& data, std::int32_t width = 2, std::int32_t height = 2)
{
    return bmpBytes({.width = width, .height = height, .bitsPerPixel = 8, .compression = 1, .coloursUsed = 2},
                    colourTable({c0, c1}), data);
}

// Rows 255 pixels wide, top first: all index 0; index 1 from 250 on; index 1 from 10 to 20.
constexpr int wideSide = 255;

Bytes wideRow(int y)
{
    Bytes row(wideSide, 0);
    // The conditional covers the whole test: row 1 has index 1 at 250 to 254, row 2 at 10 to 20,
    // and row 0 nowhere.
    for (int x = 0; x < wideSide; ++x)
        row[static_cast<std::size_t>(x)] = (y == 1 && x >= 250) || (y == 2 && x >= 10 && x <= 20) ? 1 : 0;
    return row;
}

// The same rows as colours, row 0 first, to set against the loaded picture.
std::vector<Colour> widePixels()
{
    std::vector<Colour> out;
    for (int y = 0; y < 3; ++y)
        for (std::uint8_t index : wideRow(y))
            out.push_back(index == 0 ? c0 : c1);
    return out;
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

// Drops the last n bytes, or everything when there are fewer; a plain subtraction would wrap round
// to a huge size. The argument is a copy, so the caller's bytes stay whole.
Bytes cut(Bytes b, std::size_t n)
{
    b.resize(b.size() > n ? b.size() - n : 0);
    return b;
}

// Red is the column, green the row. A side of 128 gives 128 x 3 = 384 bytes a row, 49152 in all,
// the figure in several of the messages below.
Bytes square24(int side)
{
    return support::bmp(side, side, [](int x, int y) {
        return Colour{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7};
    });
}

// Five shades of red at most, 0 to 160 in steps of 40, so the picture fits an 8-bit colour table.
Bytes square8(int side)
{
    return support::bmp(side, side,
                        [](int x, int y) {
                            return Colour{static_cast<std::uint8_t>((x + y) % 5 * 40), 0, 0};
                        },
                        {.bitsPerPixel = 8});
}

// One file that must not load. `reason` is searched for in the message, so it has to be particular
// enough to tell this refusal from the others.
struct RefusedCase {
    std::string name;
    std::function<Bytes()> bytes;
    std::string reason;  // a part of the message
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Many rows take a good file and overwrite a single field, so just that field is wrong. The cuts
// are counted: a 1 x 1 file has 54 bytes of headers and 4 of pixels, so less 5 it has 53, and less
// 4 the headers remain. The most negative height has no positive counterpart in 32 bits, so it
// can't simply be negated.
const RefusedCase refusedCases[] = {
    {"Empty", [] { return Bytes{}; }, "shorter than the 54 bytes"},
    {"FiftyThreeBytes", [] { return cut(square24(1), 5); }, "only 53 bytes"},
    {"NoSignature", [] { return with16(square24(2), field::signature, 0x4142); }, "signature"},
    {"PixelsCutShortByOne", [] { return cut(square24(128), 1); }, "cut short: 49152 bytes expected, 49151 there"},
    {"PixelsCutShortBy100", [] { return cut(square24(128), 100); }, "cut short: 49152 bytes expected, 49052 there"},
    {"EightBitCutShortBy100", [] { return cut(square8(128), 100); }, "cut short"},
    {"HeadersOnly", [] { return cut(square24(1), 4); }, "no pixel data after the headers"},
    {"OffsetPastTheEnd", [] { return with32(square24(4), field::pixelsOffset, 5000); },
     "offset 5000 lies past the end"},
    {"OffsetIntoTheHeaders", [] { return with32(square24(4), field::pixelsOffset, 20); }, "points into the headers"},
    {"OffsetIntoTheColourTable", [] { return with32(square8(4), field::pixelsOffset, 60); }, "points into the headers"},
    {"WidthZero", [] { return with32(square24(4), field::width, 0); }, "no pixels"},
    {"HeightZero", [] { return with32(square24(4), field::height, 0); }, "no pixels"},
    {"WidthNegative", [] { return with32(square24(4), field::width, static_cast<std::uint32_t>(-4)); },
     "negative width"},
    {"WidthTooLarge", [] { return with32(square24(4), field::width, 40000); }, "impossible size"},
    {"HeightTooLarge", [] { return with32(square24(4), field::height, static_cast<std::uint32_t>(-40000)); },
     "impossible size"},
    {"HeightMostNegative", [] { return with32(square24(4), field::height, 0x80000000u); }, "impossible size"},
    {"TooManyPixels", [] { return with32(with32(square24(4), field::width, 30000), field::height, 30000); },
     "impossible size"},
    {"SizeBeyondTheData", [] { return with32(with32(square24(4), field::width, 3000), field::height, 3000); },
     "cut short"},
    {"ZeroBitsPerPixel", [] { return with16(square24(2), field::bitsPerPixel, 0); }, "0 bits per pixel"},
    {"SevenBitsPerPixel", [] { return with16(square24(2), field::bitsPerPixel, 7); }, "7 bits per pixel"},
    {"SixtyFourBitsPerPixel", [] { return with16(square24(2), field::bitsPerPixel, 64); }, "64 bits per pixel"},
    {"TwoPlanes", [] { return with16(square24(2), field::planes, 2); }, "2 colour planes"},
    {"TooManyColoursAtEightBits", [] { return with32(square8(4), field::coloursUsed, 257); },
     "257 colours at 8 bits per pixel"},
    {"TooManyColoursAtOneBit",
     [] {
         // One bit can name two colours, so a third entry is refused although the file really
         // holds it.
         return bmpBytes({.width = 1, .height = 1, .bitsPerPixel = 1, .coloursUsed = 3}, colourTable({c0, c1, c2}),
                         {0, 0, 0, 0});
     },
     "3 colours at 1 bits per pixel"},
    {"ColourTablePastTheEnd",
     [] {
         // The header states 200 entries, 800 bytes, where one entry of 4 is there. The pixel
         // offset, 54 + 4 = 58, fits the bytes present, not the count.
         return bmpBytes({.pixelsOffset = 58, .width = 1, .height = 1, .bitsPerPixel = 8, .coloursUsed = 200},
                         colourTable({c0}), {0, 0, 0, 0});
     },
     "colour table or bit masks run past the end"},
    {"MasksPastTheEnd",
     [] {
         // Three masks take 12 bytes and 3 are there; the offset of 57 is the end of the file.
         return bmpBytes({.pixelsOffset = 57, .width = 1, .height = 1, .bitsPerPixel = 16, .compression = 3},
                         {0xFF, 0, 0}, {});
     },
     "past the end"},
    {"InfoHeader12", [] { return with32(square24(2), field::infoSize, 12); }, "info header of 12 bytes"},
    {"InfoHeader56", [] { return with32(square24(2), field::infoSize, 56); }, "info header of 56 bytes"},
    {"InfoHeaderZero", [] { return with32(square24(2), field::infoSize, 0); }, "info header of 0 bytes"},
    {"InfoHeaderPastTheEnd", [] { return with32(square24(2), field::infoSize, 124); }, "info header runs past the end"},
    {"RunLengthAtTwentyFourBits", [] { return with32(square24(2), field::compression, 1); },
     "compression 1 at 24 bits per pixel"},
    {"BitfieldsAtEightBits", [] { return with32(square8(2), field::compression, 3); },
     "compression 3 at 8 bits per pixel"},
    {"UnknownCompression", [] { return with32(square24(2), field::compression, 4); }, "compression 4"},
    {"IndexBeyondTheTable",
     [] {
         // The first pixel is valid and the second is not, so checking one pixel is not enough.
         return bmpBytes({.width = 2, .height = 1, .bitsPerPixel = 8, .coloursUsed = 2}, colourTable({c0, c1}),
                         {1, 5, 0, 0});
     },
     "pixel index of 5 beyond the 2 colours"},
    {"FourBitIndexBeyondTheTable",
     [] {
         // The nibbles are 1, 2, 3 and an unused 0. The table ends at index 2, so the third pixel,
         // in the upper half of the second byte, is the bad one.
         return bmpBytes({.width = 3, .height = 1, .bitsPerPixel = 4, .coloursUsed = 3}, colourTable({c0, c1, c2}),
                         {0x12, 0x30, 0, 0});
     },
     "pixel index of 3 beyond"},
    {"MonoIndexBeyondTheTable",
     [] {
         // Seven pixels have index 0; the eighth, in the lowest bit, names a second entry that the
         // table lacks.
         return bmpBytes({.width = 8, .height = 1, .bitsPerPixel = 1, .coloursUsed = 1}, colourTable({c0}),
                         {0x01, 0, 0, 0});
     },
     "pixel index of 1 beyond the 1 colours"},
    {"RunLengthCutShort",
     [] {
         // One full row, its end mark, then nothing. Rows in these messages count from 0 in the
         // order stored, so the unfinished one is row 1.
         return runLength8({0x02, 0x01, 0x00, 0x00});
     },
     "ends in row 1"},
    {"RunLengthValueMissing",
     [] {
         // The last byte is a count of 2 whose value is absent; reading it would go past the data.
         return runLength8({0x02, 0x01, 0x00, 0x00, 0x02});
     },
     "ends in row 1"},
    {"RunLengthEndsEarly",
     [] {
         // The end mark comes straight after the first row, with no row mark before it, so the
         // reader is still in row 0.
         return runLength8({0x02, 0x01, 0x00, 0x01});
     },
     "ends before the last pixel, in row 0"},
    {"RunLengthRowLeftShort",
     [] {
         // The row mark comes after one pixel of two. The second would have no value, so the file
         // is refused rather than filled in.
         return runLength8({0x01, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01});
     },
     "leaves pixels undefined"},
    {"RunLengthJump",
     [] {
         // 00 02 is the jump code and the 01 01 after it its two distances, across and along the
         // rows.
         return runLength8({0x02, 0x01, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x00, 0x01});
     },
     "jump"},
    // What a run cut at the end of its row leaves over fills nothing of the next row.
    {"RunLengthCutRunFillsNoNextRow",
     [] {
         // The codes give 3 + 1 = 4 pixels, just as many as a 2 x 2 picture has. If the surplus
         // ran on into the next row, this file would load.
         return runLength8({0x03, 0x01, 0x01, 0x01, 0x00, 0x01});
     },
     "ends before the last pixel, in row 0"},
    {"RunLengthAbsoluteCutShort",
     [] {
         // Four literal values are announced and two are there.
         return runLength8({0x00, 0x04, 0x01, 0x01}, 4, 1);
     },
     "ends in row 0"},
    {"RunLengthIndexBeyondTheTable",
     [] {
         // Index 9 in a table of two; the check has to cover indices that come from runs as well
         // as plain pixels.
         return runLength8({0x02, 0x09, 0x00, 0x00, 0x02, 0x01});
     },
     "pixel index of 9"},
    {"RunLength4AbsoluteCutShort",
     [] {
         // Six pixels at 4 bits need three bytes, and the data ends after two.
         return bmpBytes({.width = 6, .height = 1, .bitsPerPixel = 4, .compression = 2, .coloursUsed = 2},
                         colourTable({c0, c1}), {0x00, 0x06, 0x01, 0x10});
     },
     "ends in row 0"},
    // What QImage's reader refused as well: a mask of all 32 bits, more than 2^25 pixels.
    {"BitFieldMaskOfAllBits",
     [] {
         return bmpBytes({.width = 1, .height = 1, .bitsPerPixel = 32, .compression = 3},
                         maskBytes(0xFFFFFFFF, 0x0000FF00, 0x000000FF), {1, 2, 3, 4});
     },
     "could not decode"},
    {"AlphaMaskOfAllBits",
     [] {
         // The colour masks are the usual 5-5-5 ones, so the alpha mask alone is the reason for
         // the refusal.
         return bmpBytes({.infoSize = 108,
                          .width = 1,
                          .height = 1,
                          .bitsPerPixel = 16,
                          .compression = 3,
                          .masks = {0x7C00, 0x03E0, 0x001F, 0xFFFFFFFF}},
                         {}, {1, 2, 3, 4});
     },
     "could not decode"},
    {"MorePixelsThanTheReaderDecodes",
     [] {
         // 16384 x 2048 is 2^25 exactly, so the 2049th row takes the picture over the limit.
         constexpr int width = 16384;
         constexpr int height = 2049;
         Bytes rows;
         for (int y = 0; y < height; ++y) {
             // 128 runs of 128 pixels fill a row. The data is complete and ends in a proper mark,
             // so the refusal can come from the size alone, and coded this way the file takes
             // about half a megabyte.
             for (int x = 0; x < width; x += 128)
                 rows.insert(rows.end(), {128, 0});
             rows.insert(rows.end(), {0, static_cast<std::uint8_t>(y + 1 == height ? 1 : 0)});
         }
         return runLength8(rows, width, height);
     },
     "could not decode"},
    {"RunLength4SecondNibbleBeyondTheTable",
     [] {
         // The run's value 0x1F alternates index 1 and index 15. The first is valid, so both
         // halves have to be checked.
         return bmpBytes({.width = 2, .height = 1, .bitsPerPixel = 4, .compression = 2, .coloursUsed = 2},
                         colourTable({c0, c1}), {0x02, 0x1F});
     },
     "pixel index of 15"},
};

class LoadRefused : public testing::TestWithParam<RefusedCase> { };

TEST_P(LoadRefused, BrokenPictureNamedWithItsReason)
{
    const RefusedCase& c = GetParam();
    try {
        // Another kind of exception is not caught below and fails the test as well, so a refusal
        // must come as a FileError.
        const Picture picture = loadPictureFromBytes(c.bytes(), "lying.bmp");
        ADD_FAILURE() << "loaded a picture of " << picture.width() << " x " << picture.height();
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), Cause::BadPicture);
        EXPECT_EQ(e.path(), "lying.bmp");
        const std::string message = e.what();
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("lying.bmp"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, LoadRefused, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& row) { return row.param.name; });

TEST(LoadPicture, ReadsTheFileAndNamesItInErrors)
{
    support::TempFolder folder;
    const std::string good = folder.path("good.bmp");
    support::writeFile(good, bmpBytes({.width = 3, .height = 2}, {}, rows24(false)));
    const Picture picture = loadPicture(good);
    ASSERT_EQ(picture.width(), 3);
    // Column 2 of row 1 is the last of the six colours, 3 x 1 + 2 = 5.
    EXPECT_EQ(show(picture.pixel(2, 1)), show(sixColours[5]));

    struct Row {
        std::string file;
        Cause cause;
    };
    const std::string cutShort = folder.path("short.bmp");
    support::writeFile(cutShort, cut(square24(128), 100));
    // Nobody writes to it: opening it must not wait, and it reads as empty.
    const std::string fifo = folder.path("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The cause tells a path that can't be opened as a file from a file whose content is no
    // picture. The FIFO and the endless device count as the second kind.
    const Row rows[] = {
        {folder.path("missing.bmp"), Cause::FileNotFound},
        {folder.root().string(), Cause::InvalidFileName},  // a folder
        {"", Cause::InvalidFileName},
        {cutShort, Cause::BadPicture},
        {fifo, Cause::BadPicture},
        {"/dev/zero", Cause::BadPicture},  // endless: read only so far
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        try {
            loadPicture(row.file);
            ADD_FAILURE() << "loaded";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), row.cause) << e.what();
            EXPECT_NE(std::string(e.what()).find(row.file), std::string::npos) << e.what();
        }
    }
}

// The file's bytes as they are, the file only read; clearing the lowest image-size byte of a picture
// stating 49154 bytes of pixels gives one stating 49152, and bytes too short to hold it stay as they are.
TEST(LoadPicture, ReadingAndClearingTheImageSizeByte)
{
    support::TempFolder folder;
    const Bytes exact = square24(128);
    // 49154 is 0xC002, so zeroing its low byte leaves 0xC000, which is 49152, the true size of the
    // pixels.
    const Bytes stated = with32(exact, field::imageSize, 49154);
    const std::string name = folder.write("stated.bmp", stated);
    Bytes bytes = readPictureFile(name);
    EXPECT_EQ(bytes, stated);
    clearImageSizeByte(bytes);
    EXPECT_EQ(bytes, exact);
    // Clearing works on the bytes in memory; the file must still state 49154.
    EXPECT_EQ(support::readFile(name), stated);

    // The byte cleared is at offset 34, so 34 bytes are the longest input without it and 35 the
    // shortest with it.
    for (const std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{34}, std::size_t{35}}) {
        SCOPED_TRACE(size);
        const Bytes head(stated.begin(), stated.begin() + static_cast<std::ptrdiff_t>(size));
        Bytes cleared = head;
        clearImageSizeByte(cleared);
        Bytes expected = head;
        if (size == 35)
            expected[34] = 0;
        EXPECT_EQ(cleared, expected);
    }
}

// One header and the fields expected from it. These bytes are built when the table is, not when
// the test runs.
struct ProbeCase {
    std::string name;
    Bytes bytes;
    PictureHeader expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The headers alone, with the fields the probe reads as given.
Bytes header54(std::int32_t width, std::int32_t height, std::uint16_t bpp, std::uint16_t signature = 0x4D42)
{
    // No table and no pixels: the probe has to manage with the headers.
    return bmpBytes({.signature = signature, .width = width, .height = height, .bitsPerPixel = bpp}, {}, {});
}

// The probe reports and does not judge: negative sizes, an impossible depth and a wrong signature
// come back as stored. In the last row the bytes of the three fields run 01 to 0A in file order,
// so one taken from the wrong place or in the wrong order shows.
const ProbeCase probeCases[] = {
    {"Plain", square24(128), {128, 128, 24}},
    {"TopDownNegativeHeight", support::bmp(4, 3, [](int, int) { return Colour{}; }, {.topDown = true}), {4, -3, 24}},
    {"NegativeWidth", header54(-101, 80, 8), {-101, 80, 8}},
    {"MostNegative",
     header54(std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF, 1),
     {std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF, 1}},
    {"AllBitsOfTheDepth", header54(1, 2, 0xFFFF), {1, 2, 0xFFFF}},
    {"NoSignatureChecked", header54(5, 6, 32, 'X'), {5, 6, 32}},
    {"FirstFieldsOnly", header54(0x04030201, 0x08070605, 0x0A09), {0x04030201, 0x08070605, 0x0A09}},
};

class Probe : public testing::TestWithParam<ProbeCase> { };

TEST_P(Probe, ReadsTheFieldsAsTheyStand)
{
    const ProbeCase& c = GetParam();
    // The same bytes go through both entries, first from memory and then from a file, and must
    // give the same fields.
    for (int viaFile = 0; viaFile < 2; ++viaFile) {
        PictureHeader got{};
        if (viaFile) {
            support::TempFolder folder;
            support::writeFile(folder.path("p.bmp"), c.bytes);
            got = probePicture(folder.path("p.bmp"));
        } else {
            got = probePictureBytes(c.bytes, "p.bmp");
        }
        EXPECT_EQ(got.width, c.expected.width) << "from file " << viaFile;
        EXPECT_EQ(got.height, c.expected.height) << "from file " << viaFile;
        EXPECT_EQ(got.bitsPerPixel, c.expected.bitsPerPixel) << "from file " << viaFile;
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, Probe, testing::ValuesIn(probeCases),
                         [](const testing::TestParamInfo<ProbeCase>& row) { return row.param.name; });

TEST(Probe, FileShorterThanTheHeaderIsRefused)
{
    support::TempFolder folder;
    // Nothing at all, the 14-byte file header alone, and one byte less than the 54 needed.
    for (const std::size_t length : {std::size_t{0}, std::size_t{14}, std::size_t{53}}) {
        SCOPED_TRACE(length);
        Bytes bytes = square24(2);
        bytes.resize(length);
        const std::string name = folder.path("short" + std::to_string(length) + ".bmp");
        support::writeFile(name, bytes);
        for (int viaFile = 0; viaFile < 2; ++viaFile) {
            try {
                // Both calls get the same name, the one in memory too, so the checks on the
                // message hold for either.
                viaFile ? probePicture(name) : probePictureBytes(bytes, name);
                ADD_FAILURE() << "probed";
            } catch (const FileError& e) {
                // Unlike the loader, which calls a short file a bad picture, the probe reports a
                // read beyond the end and how many bytes there were.
                EXPECT_EQ(e.cause(), Cause::ReadBeyondEnd);
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("holds " + std::to_string(length)), std::string::npos) << e.what();
            }
        }
    }
    EXPECT_THROW(probePicture(folder.path("missing.bmp")), FileError);

    // Nobody writes to this FIFO, so opening it must not block. It reads as empty and counts as a
    // file that is too short.
    const std::string fifo = folder.path("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    try {
        probePicture(fifo);
        ADD_FAILURE() << "probed";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), Cause::ReadBeyondEnd) << e.what();
    }
}

// An endless file: the probe takes its 54 bytes and stops.
TEST(Probe, ReadsNoMoreThanTheHeader)
{
    // Its zeros are taken as a header with all fields 0, since the probe asks for no signature;
    // the loader refuses the same device.
    const PictureHeader header = probePicture("/dev/zero");
    EXPECT_EQ(header.width, 0);
    EXPECT_EQ(header.height, 0);
    EXPECT_EQ(header.bitsPerPixel, 0);
}

}  // namespace
}  // namespace tarvin
