// Our BMP decoder against QImage's reader, pixel by pixel, on a table of files of every depth,
// compression, mask, row order and header length the checks accept.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pictures/bitmap.h"
#include "support/bmp_bytes.h"

namespace tarvin {
namespace {

using support::bmpBytes;
using support::BmpHeader;
using support::Bytes;
using support::colourTable;

// Byte values from a seed, the same on every platform.
class Bytemaker {
public:
    explicit Bytemaker(unsigned seed) : engine_(seed) { }
    // Bits 7 to 14 of one draw. The standard fixes the engine's sequence but not how its
    // distributions map draws to values, so a distribution here could give other bytes under
    // another library.
    std::uint8_t byte() { return static_cast<std::uint8_t>(engine_() >> 7); }
    // From 0 to n - 1. n must not be 0, as it is the divisor.
    unsigned below(unsigned n) { return static_cast<unsigned>(engine_() % n); }
    Bytes bytes(std::size_t n)
    {
        Bytes out(n);
        for (std::uint8_t& b : out)
            b = byte();
        return out;
    }
    std::vector<Colour> colours(std::size_t n)
    {
        std::vector<Colour> out(n);
        // Three draws for each colour; inside braces they are made from left to right, an order
        // that function arguments would not guarantee.
        for (Colour& c : out)
            c = Colour{byte(), byte(), byte()};
        return out;
    }

private:
    std::minstd_rand engine_;
};

struct Shape {
    int width;
    int height;  // negative: top down
};

// Widths of every padding at each depth, one to three rows, both row orders.
const Shape shapes[] = {{1, 1}, {2, 3}, {3, -2}, {5, 2}, {7, -3}, {8, 1}, {13, 3}, {17, -2}};

// The count of rows in the file, 3 for both 3 and -3. The generators size their data by it and
// hand the signed height to the header.
std::size_t rowsOf(const Shape& s)
{
    return static_cast<std::size_t>(s.height < 0 ? -s.height : s.height);
}

// Uncompressed indexed pixels with a table of `colours` entries (0: the full table) and every index within it.
Bytes indexedFile(const Shape& s, int bpp, std::size_t colours, std::uint32_t infoSize, unsigned seed)
{
    Bytemaker make(seed);
    // 0 stands for as many entries as the depth can name, 16 at 4 bits, so an index drawn below
    // that count has a colour in the table.
    const std::size_t entries = colours == 0 ? std::size_t{1} << bpp : colours;
    const std::size_t rowBytes = support::bmpRowBytes(s.width, bpp);
    // Zeroed because the indices are ORed in below; bits past the last pixel of a row stay 0.
    Bytes pixels(rowBytes * rowsOf(s), 0);
    for (std::size_t r = 0; r < rowsOf(s); ++r)
        for (std::size_t x = 0; x < static_cast<std::size_t>(s.width); ++x) {
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 1 starts at
            // bit 4 and is shifted by 8 - 4 - 4 = 0, into the low half; at 1 bit, x = 10 falls in
            // byte 1, shifted by 8 - 1 - 2 = 5.
            const std::size_t bit = x * static_cast<std::size_t>(bpp);
            const auto index = make.below(static_cast<unsigned>(entries));
            pixels[r * rowBytes + bit / 8] |=
                static_cast<std::uint8_t>(index << (8 - static_cast<std::size_t>(bpp) - bit % 8));
        }
    // With the full table the header states 0 colours, which in a BMP means 2 to the power of the
    // depth; with a shorter one the count is left to bmpBytes.
    return bmpBytes({.infoSize = infoSize,
                     .width = s.width,
                     .height = s.height,
                     .bitsPerPixel = static_cast<std::uint16_t>(bpp),
                     .coloursUsed = colours == 0 ? std::optional<std::uint32_t>(0) : std::nullopt},
                    colourTable(make.colours(entries)), pixels);
}

// 16-, 24- or 32-bit pixels of any bytes (the padding too), with masks when given.
Bytes directFile(const Shape& s, int bpp, std::uint32_t infoSize, std::optional<std::array<std::uint32_t, 4>> masks,
                 unsigned seed)
{
    Bytemaker make(seed);
    BmpHeader h{.infoSize = infoSize,
                .width = s.width,
                .height = s.height,
                .bitsPerPixel = static_cast<std::uint16_t>(bpp),
                .compression = masks ? std::uint32_t{support::bmpBitfields} : std::uint32_t{support::bmpRgb}};
    Bytes table;
    // A 40-byte header has no mask fields: red, green and blue masks follow it where a colour
    // table would stand, and the alpha mask is left out of them. The longer headers carry the
    // masks inside.
    if (masks && infoSize == 40)
        table = support::maskBytes((*masks)[0], (*masks)[1], (*masks)[2]);
    if (masks)
        h.masks = *masks;
    return bmpBytes(h, table, make.bytes(support::bmpRowBytes(s.width, bpp) * rowsOf(s)));
}

// Run-length data of runs and literal runs in turn, each within its row; rows of odd width are
// coded one pixel longer when `longer` is set (by a run: a literal one past the row's end is read
// otherwise by QImage), and the end marker is left out when `unmarked` is.
Bytes runLengthFile(const Shape& s, bool four, std::size_t colours, bool longer, bool unmarked, unsigned seed)
{
    Bytemaker make(seed);
    auto index = [&] { return make.below(static_cast<unsigned>(colours)); };
    Bytes data;
    for (std::size_t r = 0; r < rowsOf(s); ++r) {
        // Pixels still to be coded in this row, the extra one included: 6 for a width of 5 when
        // `longer` is set.
        int left = s.width + (longer && s.width % 2 == 1 ? 1 : 0);
        while (left > 0) {
            const int n = std::min(left, 1 + static_cast<int>(make.below(6)));
            // True when the extra pixel, if there is one, would still be left for a later code.
            // With 6 left, a literal run of 5 may be taken, one of 6 may not.
            const bool withinRow = left - n >= (longer && s.width % 2 == 1 ? 1 : 0);
            // A literal run needs at least 3 pixels: after a zero byte, 0, 1 and 2 mean end of
            // row, end of picture and jump.
            if (n >= 3 && withinRow && make.below(2) == 0) {
                data.insert(data.end(), {0, static_cast<std::uint8_t>(n)});
                // Two pixels share a byte at 4 bits, so 5 pixels take 3 bytes with the last half
                // byte unused.
                const std::size_t bytes = four ? static_cast<std::size_t>(n + 1) / 2 : static_cast<std::size_t>(n);
                for (std::size_t i = 0; i < bytes; ++i)
                    data.push_back(four ? static_cast<std::uint8_t>(index() << 4 | index())
                                        : static_cast<std::uint8_t>(index()));
                // Literal data is filled up to an even number of bytes; without the pad the next
                // code would be read one byte off.
                if (bytes % 2 == 1)
                    data.push_back(0);
            } else {
                // A coded run: the count, then the value. At 4 bits the value holds two indices
                // that alternate along the run.
                data.push_back(static_cast<std::uint8_t>(n));
                data.push_back(four ? static_cast<std::uint8_t>(index() << 4 | index())
                                    : static_cast<std::uint8_t>(index()));
            }
            left -= n;
        }
        // Rows end in 0 0 and the last one in 0 1. Leaving out the mark touches the last row
        // alone, as the others still need theirs to part them.
        const bool last = r + 1 == rowsOf(s);
        if (!(last && unmarked))
            data.insert(data.end(), {0, static_cast<std::uint8_t>(last ? 1 : 0)});
    }
    // The height keeps its sign, so the negative shapes give run-length files marked top down as
    // well.
    return bmpBytes({.width = s.width,
                     .height = s.height,
                     .bitsPerPixel = static_cast<std::uint16_t>(four ? 4 : 8),
                     .compression = four ? std::uint32_t{support::bmpRle4} : std::uint32_t{support::bmpRle8}},
                    colourTable(make.colours(colours)), data);
}

// One row of the table. The name also becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct DecodeCase {
    std::string name;
    std::function<Bytes(const Shape&, unsigned seed)> bytes;
};

// Found by GoogleTest through the namespace of its argument; without it a failing case would be
// shown as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

using Masks = std::array<std::uint32_t, 4>;

// The lambda copies its values, as in the makers below: it runs inside the test, after this call
// has returned.
DecodeCase bitfields(std::string name, int bpp, std::uint32_t infoSize, Masks masks)
{
    return {std::move(name), [=](const Shape& s, unsigned seed) { return directFile(s, bpp, infoSize, masks, seed); }};
}

DecodeCase indexed(std::string name, int bpp, std::size_t colours, std::uint32_t infoSize = 40)
{
    return {std::move(name),
            [=](const Shape& s, unsigned seed) { return indexedFile(s, bpp, colours, infoSize, seed); }};
}

DecodeCase direct(std::string name, int bpp, std::uint32_t infoSize = 40)
{
    return {std::move(name),
            [=](const Shape& s, unsigned seed) { return directFile(s, bpp, infoSize, std::nullopt, seed); }};
}

DecodeCase runLength(std::string name, bool four, std::size_t colours, bool longer = false, bool unmarked = false)
{
    return {std::move(name),
            [=](const Shape& s, unsigned seed) { return runLengthFile(s, four, colours, longer, unmarked, seed); }};
}

// The mask rows go beyond the usual layouts: masks with gaps, an empty one, one lying above the 16
// bits of its pixel, channels of 1, 10, 14 and 16 bits. The short tables keep their indices in
// range, since an index beyond the table is a refusal, tested with the loader.
const DecodeCase decodeCases[] = {
    indexed("Mono", 1, 0),
    indexed("MonoOneColour", 1, 1),
    indexed("MonoHeader108", 1, 2, 108),
    indexed("FourBit", 4, 0),
    indexed("FourBitShortTable", 4, 5),
    indexed("FourBitHeader124", 4, 16, 124),
    indexed("EightBit", 8, 0),
    indexed("EightBitShortTable", 8, 37),
    indexed("EightBitHeader108", 8, 200, 108),
    direct("Sixteen555", 16),
    direct("Sixteen555Header108", 16, 108),
    direct("TwentyFour", 24),
    direct("TwentyFourHeader124", 24, 124),
    direct("ThirtyTwo", 32),
    direct("ThirtyTwoHeader108", 32, 108),
    bitfields("Sixteen565", 16, 40, {0xF800, 0x07E0, 0x001F, 0}),
    bitfields("Sixteen555Fields", 16, 40, {0x7C00, 0x03E0, 0x001F, 0}),
    bitfields("Sixteen4444", 16, 108, {0x0F00, 0x00F0, 0x000F, 0xF000}),
    bitfields("SixteenOneBitChannels", 16, 40, {0x8000, 0x0100, 0x0001, 0}),
    bitfields("SixteenTenBitRed", 16, 40, {0xFFC0, 0x0030, 0x000F, 0}),
    bitfields("SixteenMaskWithGaps", 16, 40, {0x0110, 0x0606, 0xA000, 0}),
    bitfields("SixteenEmptyAndHighMasks", 16, 40, {0, 0xFFFF0000, 0x00FF, 0}),
    bitfields("ThirtyTwoStandard", 32, 40, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}),
    bitfields("ThirtyTwoSwapped", 32, 40, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}),
    bitfields("ThirtyTwoTopByte", 32, 40, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}),
    bitfields("ThirtyTwoTenBits", 32, 124, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}),
    bitfields("ThirtyTwoSixteenBitRed", 32, 40, {0xFFFF0000, 0x0000FF00, 0x000000F0, 0}),
    bitfields("ThirtyTwoAlpha", 32, 108, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
    bitfields("ThirtyTwoOddMasks", 32, 108, {0x7, 0x1F8, 0x7FFE00, 0x80000001}),
    runLength("RunLength8", false, 256),
    runLength("RunLength8ShortTable", false, 7),
    runLength("RunLength8WithoutEndMarker", false, 3, false, true),
    runLength("RunLength8OddRowsCodedLonger", false, 5, true),
    runLength("RunLength4", true, 16),
    runLength("RunLength4ShortTable", true, 3),
    runLength("RunLength4WithoutEndMarker", true, 16, false, true),
    runLength("RunLength4OddRowsCodedLonger", true, 9, true),
};

// Eight hex digits and the closing zero fit the 16 characters.
std::string show(std::uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", word);
    return text;
}

class DecodeLikeQImage : public testing::TestWithParam<DecodeCase> { };

TEST_P(DecodeLikeQImage, EveryPixelOfEveryShape)
{
    for (const Shape& shape : shapes)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const Bytes bytes = GetParam().bytes(shape, seed);
            SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) + ", seed "
                         + std::to_string(seed));
            // Naming the format keeps Qt from guessing it from the content. The conversion brings
            // indexed, 16-bit and alpha images to one layout; a failed read stays a null image
            // through it, so the check below still catches it.
            const QImage reference = QImage::fromData(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<qsizetype>(bytes.size())),
                                                      "BMP")
                                         .convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(reference.isNull()) << "QImage refuses the fixture";
            const Picture picture = loadPictureFromBytes(bytes, "table.bmp");
            // The loop reads four bytes a pixel and asks the reference for the same coordinates,
            // so format and size must agree first. A failed ASSERT leaves the whole case, the
            // remaining shapes included.
            ASSERT_EQ(picture.format(), PixelFormat::Rgb32);
            ASSERT_EQ(picture.width(), reference.width());
            ASSERT_EQ(picture.height(), reference.height());
            int wrong = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    std::uint32_t ours = 0;
                    // The whole word is compared, not just the colour: QImage gives 0xFF in the
                    // top byte for this format, so ours must hold it too.
                    std::memcpy(&ours, picture.scanLine(y) + 4 * x, 4);
                    const auto theirs = static_cast<std::uint32_t>(reference.pixel(x, y));
                    // Each mismatch is counted, but the first four alone are printed; the check
                    // after the loops reports the total.
                    if (ours != theirs && ++wrong <= 4)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << show(ours) << ", QImage "
                                      << show(theirs);
                }
            EXPECT_EQ(wrong, 0) << "pixels unlike QImage's";
        }
}

INSTANTIATE_TEST_SUITE_P(Bmp, DecodeLikeQImage, testing::ValuesIn(decodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& row) { return row.param.name; });

}  // namespace
}  // namespace tarvin
