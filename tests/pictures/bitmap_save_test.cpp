#include "pictures/bitmap.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "document/file_error.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using support::Bytes;
using support::get16;
using support::get32;
namespace field = support::bmpField;

// Colours are compared as text so that a failed check prints something like (219, 0, 0).
std::string show(Colour c)
{
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "(" + std::to_string(...).
    std::string text = "(";
    text += std::to_string(c.red);
    text += ", ";
    text += std::to_string(c.green);
    text += ", ";
    text += std::to_string(c.blue);
    return text + ")";
}

// Drops the alpha byte. qRed and its siblings return int, which braces would refuse to narrow
// without the casts; the values are 0 to 255, so nothing is lost.
Colour colourOf(QRgb rgb)
{
    return Colour{static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                  static_cast<std::uint8_t>(qBlue(rgb))};
}

// Has to stay above saveCases, which copies it during start-up: objects in one source file are
// initialised in the order they are written.
const std::vector<Colour> fourEntries{{0, 0, 0}, {255, 255, 255}, {219, 0, 0}, {0, 255, 0}};

// The picture the window shows for a frame, as the export saves it.
Picture frame(ColourMode mode, int width, int height, std::vector<Colour> palette, const Bytes& code)
{
    return decodeFrame(support::AnimationBuilder().size(width, height).mode(mode).palette(std::move(palette)).build(),
                       code);
}

// The picture is held as a function, so decoding happens inside the running test and a failure
// there is reported against that case. An empty table means the file has none, as in the 32-bit
// cases.
struct SaveCase {
    std::string name;
    std::function<Picture()> picture;
    std::uint16_t bitsPerPixel;
    std::vector<Colour> table;  // written as the file's colour table
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Blue runs down while red and green run up, so entry 10 is (10, 10, 245). All 256 entries differ,
// which makes a shifted or reordered table show up.
std::vector<Colour> grey(int n)
{
    std::vector<Colour> v;
    for (int i = 0; i < n; ++i)
        v.push_back(
            Colour{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i)});
    return v;
}

const SaveCase saveCases[] = {
    // Transparent, white, black, a red, a grey and a blue, over a row end; 3 x 4 bytes need no padding.
    {.name = "SixteenBitFrame",
     .picture =
         [] {
             // The lead byte 0xFA is -6 as a signed byte, and six two-byte pixels follow, filling
             // 3 x 2.
             return frame(ColourMode::Colour16, 3, 2, {},
                          {0xFA, 0x00, 0xE0, 0xFF, 0xFF, 0x20, 0x00, 0x20, 0xF8, 0xEF, 0x7B, 0x3F, 0x00});
         },
     .bitsPerPixel = 32,
     .table = {}},
    {.name = "SixteenBitFrameOnePixel",
     .picture =
         [] {
             return frame(ColourMode::Colour16, 1, 1, {}, {0x01, 0xEF, 0x7B});
         },
     .bitsPerPixel = 32,
     .table = {}},
    // 3 pixels a row: one byte of padding.
    {.name = "EightBitFrame",
     .picture =
         [] {
             return frame(ColourMode::Colour8, 3, 2, {}, {0xFA, 0xC0, 0x1C, 0xE0, 0x25, 0x03, 0xFF});
         },
     .bitsPerPixel = 8,
     .table = std::vector<Colour>(colourTable8.begin(), colourTable8.end())},
    {.name = "EightBitFrameFiveWide",
     .picture =
         [] {
             // A positive lead byte repeats the value after it: five pixels of 0x6E. Five bytes a
             // row round up to 8, giving three bytes of padding.
             return frame(ColourMode::Colour8, 5, 1, {}, {0x05, 0x6E});
         },
     .bitsPerPixel = 8,
     .table = std::vector<Colour>(colourTable8.begin(), colourTable8.end())},
    {.name = "PaletteFrame",
     .picture =
         [] {
             // No pixel uses the fourth entry, yet it must still reach the file: the table is
             // saved whole, not cut to the colours in use.
             return frame(ColourMode::Palette, 3, 1, fourEntries, {0xFD, 0x00, 0x01, 0x02});
         },
     .bitsPerPixel = 8,
     .table = fourEntries},
    {.name = "PaletteFrameOneEntry",
     .picture =
         [] {
             return frame(ColourMode::Palette, 2, 2, {{9, 8, 7}}, {0x04, 0x00});
         },
     .bitsPerPixel = 8,
     .table = {{9, 8, 7}}},
    {.name = "PaletteFrameFullTable",
     .picture =
         [] {
             // 0x80 is -128, so 128 separate indices follow, exactly 16 x 8. They run 1, 3, 5 up
             // to 255, which reaches the last entry of the table.
             Bytes code{0x80};
             for (int i = 0; i < 128; ++i)
                 code.push_back(static_cast<std::uint8_t>(2 * i + 1));
             return frame(ColourMode::Palette, 16, 8, grey(256), code);
         },
     .bitsPerPixel = 8,
     .table = grey(256)},
    // An empty table would read as one of 256 entries; the black its pixels show becomes the one entry.
    {.name = "EmptyTable",
     .picture = [] { return Picture(2, 1, PixelFormat::Indexed8); },
     .bitsPerPixel = 8,
     .table = {{0, 0, 0}}},
};

// Its cases run under the suite name Bmp/SavePicture, so the plain tests named SavePicture further
// down form a suite of their own and do not use this class.
class SavePicture : public testing::TestWithParam<SaveCase> { };

TEST_P(SavePicture, KeepsBitsPerPixelAndTable)
{
    const SaveCase& c = GetParam();
    const Picture picture = c.picture();
    const Bytes bytes = bmpBytes(picture);
    const int width = picture.width();
    const int height = picture.height();
    // Rows are rounded up to whole groups of 32 bits: 3 pixels of 8 bits give (24 + 31) / 32 * 4 =
    // 4 bytes, 3 pixels of 32 bits give 12.
    const std::size_t stride = (static_cast<std::size_t>(width) * c.bitsPerPixel + 31) / 32 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header; each table entry adds 4, so 256
    // entries put the pixels at 1078.
    const std::size_t offset = 54 + 4 * c.table.size();

    // Stops here if the headers are incomplete, since the reads below index straight into them.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes.size(), offset + stride * static_cast<std::size_t>(height));
    EXPECT_EQ(get32(bytes, field::fileSize), bytes.size());
    EXPECT_EQ(get32(bytes, field::reserved), 0u);
    EXPECT_EQ(get32(bytes, field::pixelsOffset), offset);
    EXPECT_EQ(get32(bytes, field::infoSize), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(get32(bytes, field::width)), width);
    EXPECT_EQ(static_cast<std::int32_t>(get32(bytes, field::height)), height) << "positive: bottom-up";
    EXPECT_EQ(get16(bytes, field::planes), 1u);
    EXPECT_EQ(get16(bytes, field::bitsPerPixel), c.bitsPerPixel);
    EXPECT_EQ(get32(bytes, field::compression), 0u) << "uncompressed";
    EXPECT_EQ(get32(bytes, field::imageSize), stride * static_cast<std::size_t>(height));
    EXPECT_EQ(get32(bytes, field::xPixelsPerMetre), 2835u) << "72 dpi";
    EXPECT_EQ(get32(bytes, field::yPixelsPerMetre), 2835u) << "72 dpi";
    EXPECT_EQ(get32(bytes, field::coloursUsed), c.table.size());
    EXPECT_EQ(get32(bytes, field::coloursImportant), 0u) << "all";
    // Repeats the size check as an ASSERT: the first one lets every header field be reported, this
    // one ends the test before the loops could index past the end.
    ASSERT_EQ(bytes.size(), offset + stride * static_cast<std::size_t>(height));

    for (std::size_t i = 0; i < c.table.size(); ++i) {
        const std::size_t at = 54 + 4 * i;
        // Entries are stored blue, green, red, then a zero byte, hence the reversed offsets.
        EXPECT_EQ(show(Colour{bytes[at + 2], bytes[at + 1], bytes[at]}), show(c.table[i])) << "entry " << i;
        EXPECT_EQ(bytes[at + 3], 0) << "entry " << i;
    }
    // Rows bottom first; padding zero.
    for (int y = 0; y < height; ++y) {
        // Picture row 0 is the last in the file: with height 2 it starts one stride after the
        // pixel offset.
        const std::size_t row = offset + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            if (c.bitsPerPixel == 8) {
                EXPECT_EQ(bytes[row + static_cast<std::size_t>(x)], picture.pixelIndex(x, y)) << x << ", " << y;
            } else {
                const std::size_t at = row + 4 * static_cast<std::size_t>(x);
                EXPECT_EQ(show(Colour{bytes[at + 2], bytes[at + 1], bytes[at]}), show(picture.pixel(x, y)))
                    << x << ", " << y;
            }
        }
        // Starts at the first byte after the pixels, 3 of 4 for a three-wide 8-bit row. With 32
        // bits the start equals the stride and the loop does nothing.
        for (std::size_t pad = static_cast<std::size_t>(width) * c.bitsPerPixel / 8; pad < stride; ++pad)
            EXPECT_EQ(bytes[row + pad], 0) << "padding of row " << y;
    }

    // Read back by QImage and by our own loader: the same pixels, and for QImage the same table and indices.
    const QImage image = QImage::fromData(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())), "BMP");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    const Picture loaded = loadPictureFromBytes(bytes, "saved.bmp");
    if (c.bitsPerPixel == 8) {
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        // A table written with a wrong count would change this number even where every pixel still
        // had the right colour.
        ASSERT_EQ(static_cast<std::size_t>(image.colorCount()), c.table.size());
        for (int i = 0; i < image.colorCount(); ++i)
            EXPECT_EQ(show(colourOf(image.color(i))), show(c.table[static_cast<std::size_t>(i)])) << "entry " << i;
    } else {
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (c.bitsPerPixel == 8) {
                // Two entries may hold the same colour, so matching colours alone would not prove
                // that the indices survived.
                EXPECT_EQ(image.pixelIndex(x, y), picture.pixelIndex(x, y)) << x << ", " << y;
            }
            EXPECT_EQ(show(colourOf(image.pixel(x, y))), show(picture.pixel(x, y))) << x << ", " << y;
            // The loaded picture is compared by colour alone; its format and table are left open.
            EXPECT_EQ(show(loaded.pixel(x, y)), show(picture.pixel(x, y))) << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Bmp, SavePicture, testing::ValuesIn(saveCases),
                         [](const testing::TestParamInfo<SaveCase>& row) { return row.param.name; });

// An index outside the table shows black; the file stores the entry nearest to black, not the index.
TEST(SavePicture, IndexOutsideTheTableStoredAsNearestToBlack)
{
    // Index 7 lies beyond the two entries. Of white and (40, 40, 40) the second is nearer to
    // black, so the stored byte must be 1, while the valid index 0 stays as it is.
    Picture picture(2, 1, PixelFormat::Indexed8, {{255, 255, 255}, {40, 40, 40}});
    picture.setPixelIndex(0, 0, 0);
    picture.setPixelIndex(1, 0, 7);
    const Bytes bytes = bmpBytes(picture);
    ASSERT_EQ(get32(bytes, field::coloursUsed), 2u);
    EXPECT_EQ(bytes[get32(bytes, field::pixelsOffset)], 0);
    EXPECT_EQ(bytes[get32(bytes, field::pixelsOffset) + 1], 1);
}

TEST(SavePicture, PictureWithoutPixelsIsRefused)
{
    for (const PixelFormat format : {PixelFormat::Rgb32, PixelFormat::Indexed8}) {
        try {
            bmpBytes(Picture(0, 0, format), "empty[1].bmp");
            ADD_FAILURE() << "saved";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), FileError::Cause::CannotStore);
            // The message has to carry the name passed in, even though no file is involved.
            EXPECT_NE(std::string(e.what()).find("empty[1].bmp"), std::string::npos) << e.what();
        }
    }
}

TEST(SavePicture, WritesTheFileReplacingOneThere)
{
    support::TempFolder folder;
    const std::string name = folder.path("frame[1].bmp");
    // The old file is longer than the new one can be: a full table and two 4-byte rows make 54 +
    // 1024 + 8 = 1086 bytes. Leftover bytes would break the comparison below.
    support::writeFile(name, Bytes(5000, 0xAB));
    const Picture picture = frame(ColourMode::Colour8, 3, 2, {}, {0x06, 0x25});
    savePicture(picture, name);
    EXPECT_EQ(support::readFile(name), bmpBytes(picture));
    // (2, 1) is the last of the six pixels, so the run has to carry over the row end.
    EXPECT_EQ(loadPicture(name).pixel(2, 1), colourTable8[0x25]);

    // The subfolder is never created, so the save has to fail, and the error must name the full
    // path.
    const std::string nowhere = folder.path("missing/frame[1].bmp");
    try {
        savePicture(picture, nowhere);
        ADD_FAILURE() << "saved";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(nowhere), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tarvin
