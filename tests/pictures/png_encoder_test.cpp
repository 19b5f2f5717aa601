// The zlib PNG writer: its files read back through Qt pixel for pixel, and their chunks checked by a
// parser of our own (order, header fields, CRCs computed here bit by bit).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "pictures/png_encoder.h"

namespace tarvin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG's CRC-32, one bit at a time: independent of the table zlib uses.
std::uint32_t crcOf(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t k = 0; k < size; ++k) {
        crc ^= data[k];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::uint32_t bigEndian(const Bytes& bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8)
           | bytes[at + 3];
}

struct Chunk {
    std::string type;
    Bytes data;
};

// The chunks after the signature; a test failure for a bad signature, length or CRC.
std::vector<Chunk> chunksOf(const Bytes& png)
{
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    if (png.size() < signature.size() || !std::equal(signature.begin(), signature.end(), png.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t at = signature.size();
    while (at < png.size()) {
        if (png.size() - at < 12) {
            ADD_FAILURE() << "a chunk cut at " << at;
            return chunks;
        }
        const std::uint32_t length = bigEndian(png, at);
        if (png.size() - at - 12 < length) {
            ADD_FAILURE() << "a chunk's length runs past the end at " << at;
            return chunks;
        }
        const std::uint8_t* typeAndData = png.data() + at + 4;
        EXPECT_EQ(bigEndian(png, at + 8 + length), crcOf(typeAndData, 4 + std::size_t{length}))
            << "the CRC of the chunk at " << at;
        chunks.push_back({std::string(typeAndData, typeAndData + 4), Bytes(typeAndData + 4, typeAndData + 4 + length)});
        at += 12 + std::size_t{length};
    }
    return chunks;
}

QImage readBack(const Bytes& png)
{
    return QImage::fromData(QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())),
                            "PNG");
}

struct WriteCase {
    const char* name;
    PngColour colour;
    int width, height;
    Bytes pixels;
    std::vector<PngPaletteEntry> palette;
    std::vector<std::string> chunkTypes;  // in order
    std::uint8_t colourType;              // in IHDR
    std::size_t stride = 0;               // bytes from row to row; 0: no padding
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each pixel as Qt reads it, 0xAARRGGBB.
QRgb expectedPixel(const WriteCase& c, int x, int y)
{
    const std::size_t unit = c.colour == PngColour::Indexed ? 1 : c.colour == PngColour::Rgb ? 3 : 4;
    const std::size_t stride = c.stride != 0 ? c.stride : unit * static_cast<std::size_t>(c.width);
    const std::uint8_t* p = c.pixels.data() + static_cast<std::size_t>(y) * stride + unit * static_cast<std::size_t>(x);
    switch (c.colour) {
    case PngColour::Indexed: {
        const PngPaletteEntry& e = c.palette[p[0]];
        return qRgba(e.red, e.green, e.blue, e.alpha);
    }
    case PngColour::Rgb: return qRgb(p[0], p[1], p[2]);
    case PngColour::Rgba: return qRgba(p[0], p[1], p[2], p[3]);
    case PngColour::Rgb32: {
        std::uint32_t word = 0;
        std::memcpy(&word, p, 4);
        return 0xFF000000u | word;
    }
    }
    return 0;
}

// Bytes of a picture where no two neighbouring rows are alike, and some are repeated further down.
Bytes pattern(int width, int height, int channels, int values)
{
    Bytes bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
            bytes.push_back(static_cast<std::uint8_t>(((y % 7) * 31 + x * 5 + (x * (y % 7)) / 3) % values));
    return bytes;
}

// A picture made of blocks: every row repeated, as a thumbnail's are.
Bytes blocks(int side, int block, int values)
{
    Bytes bytes;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bytes.push_back(static_cast<std::uint8_t>(((y / block) * 3 + (x / block) * 7) % values));
    return bytes;
}

// Rgb32 words (alpha 0xff) of a pattern, each row stride bytes (padding left at 0x77).
Bytes words(int width, int height, int strideWords)
{
    const Bytes colours = pattern(width, height, 3, 256);
    Bytes bytes(static_cast<std::size_t>(4 * strideWords * height), 0x77);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = colours.data() + 3 * (y * width + x);
            const std::uint32_t word = 0xFF000000u | (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
            std::memcpy(bytes.data() + 4 * (y * strideWords + x), &word, 4);
        }
    return bytes;
}

// Rows of width bytes each padded to stride with fill.
Bytes padded(const Bytes& rows, int width, int stride, std::uint8_t fill)
{
    Bytes bytes;
    for (std::size_t at = 0; at < rows.size(); at += static_cast<std::size_t>(width)) {
        bytes.insert(bytes.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                     rows.begin() + static_cast<std::ptrdiff_t>(at) + width);
        bytes.insert(bytes.end(), static_cast<std::size_t>(stride - width), fill);
    }
    return bytes;
}

std::vector<PngPaletteEntry> greys(int count, int transparentEvery)
{
    std::vector<PngPaletteEntry> table;
    for (int k = 0; k < count; ++k)
        table.push_back({static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                         static_cast<std::uint8_t>(k / 2),
                         static_cast<std::uint8_t>(transparentEvery && k % transparentEvery == 0 ? k / 2 : 255)});
    return table;
}

class PngWrite : public ::testing::TestWithParam<WriteCase> { };

// Every compression: they differ in zlib's effort and strategy only.
TEST_P(PngWrite, QtReadsBackEveryPixelFromWellFormedChunks)
{
    const WriteCase& c = GetParam();
    for (const PngCompression compression : {PngCompression::Fast, PngCompression::Small, PngCompression::Runs}) {
        SCOPED_TRACE(compression == PngCompression::Fast    ? "fast"
                     : compression == PngCompression::Small ? "small"
                                                            : "runs");
        const Bytes png = encodePng({.width = c.width,
                                     .height = c.height,
                                     .colour = c.colour,
                                     .pixels = c.pixels,
                                     .palette = c.palette,
                                     .stride = c.stride},
                                    "t.png", compression);

        const std::vector<Chunk> chunks = chunksOf(png);
        std::vector<std::string> types;
        for (const Chunk& chunk : chunks)
            types.push_back(chunk.type);
        ASSERT_EQ(types, c.chunkTypes);
        const Bytes& header = chunks.front().data;
        ASSERT_EQ(header.size(), 13u);
        EXPECT_EQ(bigEndian(header, 0), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(bigEndian(header, 4), static_cast<std::uint32_t>(c.height));
        // 8 bits a sample, the colour type, deflate, adaptive filters, no interlace.
        EXPECT_EQ(Bytes(header.begin() + 8, header.end()), (Bytes{8, c.colourType, 0, 0, 0}));
        EXPECT_TRUE(chunks.back().data.empty());

        const QImage image = readBack(png);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        if (c.colour == PngColour::Indexed) {
            EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        }
        EXPECT_EQ(image.hasAlphaChannel(), c.colour == PngColour::Rgba || c.chunkTypes[2] == "tRNS");
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(argb.pixel(x, y), expectedPixel(c, x, y)) << "at " << x << ", " << y;
    }
}

const std::vector<std::string> indexedChunks{"IHDR", "PLTE", "IDAT", "IEND"};
const std::vector<std::string> transparentChunks{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"};
const std::vector<std::string> truecolourChunks{"IHDR", "IDAT", "IEND"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PngWrite,
    ::testing::Values(WriteCase{"IndexedOnePixel", PngColour::Indexed, 1, 1, {0}, {{9, 8, 7, 255}}, indexedChunks, 3},
                      // Only the first entry see-through: tRNS lists it alone, the later ones stay opaque.
                      WriteCase{"IndexedTransparentFirst",
                                PngColour::Indexed,
                                3,
                                5,
                                pattern(3, 5, 1, 3),
                                {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 0, 255, 255}},
                                transparentChunks,
                                3},
                      // A see-through entry after opaque ones, half-transparent ones, and the full 256 entries.
                      WriteCase{"IndexedFullTableWithAlpha", PngColour::Indexed, 256, 256, blocks(256, 2, 256),
                                greys(256, 5), transparentChunks, 3},
                      WriteCase{"IndexedOpaqueRepeatedRows", PngColour::Indexed, 256, 256, blocks(256, 4, 40),
                                greys(40, 0), indexedChunks, 3},
                      // An entry beyond what the pixels use is still written.
                      WriteCase{"IndexedUnusedEntries", PngColour::Indexed, 5, 3, pattern(5, 3, 1, 2), greys(7, 6),
                                transparentChunks, 3},
                      WriteCase{"RgbOnePixel", PngColour::Rgb, 1, 1, {1, 2, 3}, {}, truecolourChunks, 2},
                      // 9 bytes a row: nothing pads the rows.
                      WriteCase{"RgbOddSize", PngColour::Rgb, 3, 5, pattern(3, 5, 3, 256), {}, truecolourChunks, 2},
                      WriteCase{"RgbaOnePixel", PngColour::Rgba, 1, 1, {200, 100, 50, 25}, {}, truecolourChunks, 6},
                      WriteCase{"RgbaOddSize", PngColour::Rgba, 5, 3, pattern(5, 3, 4, 256), {}, truecolourChunks, 6},
                      WriteCase{
                          "RgbaLarge", PngColour::Rgba, 256, 256, pattern(256, 256, 4, 256), {}, truecolourChunks, 6},
                      // A Picture's layouts: words in the machine's order, rows padded to 4 bytes, padding bytes
                      // that are no pixel (an index beyond the palette there is not one).
                      WriteCase{"Rgb32Words", PngColour::Rgb32, 5, 3, words(5, 3, 5), {}, truecolourChunks, 2},
                      WriteCase{"Rgb32Padded", PngColour::Rgb32, 3, 4, words(3, 4, 5), {}, truecolourChunks, 2, 20},
                      WriteCase{"IndexedPadded", PngColour::Indexed, 3, 4, padded(pattern(3, 4, 1, 3), 3, 4, 9),
                                greys(3, 0), indexedChunks, 3, 4}));

// The filter type byte of each row, from the inflated IDAT.
std::vector<int> rowFilters(const Bytes& png, std::size_t rowBytes, int height)
{
    Bytes data;
    for (const Chunk& chunk : chunksOf(png))
        if (chunk.type == "IDAT")
            data.insert(data.end(), chunk.data.begin(), chunk.data.end());
    const auto expected = static_cast<std::uint32_t>((rowBytes + 1) * static_cast<std::size_t>(height));
    QByteArray sized;
    for (int shift = 24; shift >= 0; shift -= 8)
        sized.append(static_cast<char>(expected >> shift));
    sized.append(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    const QByteArray rows = qUncompress(sized);
    std::vector<int> filters;
    if (rows.size() != static_cast<qsizetype>(expected)) {
        ADD_FAILURE() << "the rows inflate to " << rows.size() << " bytes, not " << expected;
        return filters;
    }
    for (int y = 0; y < height; ++y)
        filters.push_back(
            static_cast<std::uint8_t>(rows[static_cast<qsizetype>(y) * static_cast<qsizetype>(rowBytes + 1)]));
    return filters;
}

struct FilterCase {
    const char* name;
    PngColour colour;
    int width, height;
    Bytes pixels;
    std::vector<int> filters;  // by row
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Colours a pixel, row by row, from a function of the position.
template <typename Colour> Bytes rgbOf(int width, int height, Colour colour)
{
    Bytes bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                bytes.push_back(colour(x, y, channel));
    return bytes;
}

class PngFilters : public ::testing::TestWithParam<FilterCase> { };

// What keeps the files small: repeated rows cost nothing, colours are filtered by how they change, and
// palette indices are left as they are.
TEST_P(PngFilters, EachRowTakesTheFilterThatSuitsIt)
{
    const FilterCase& c = GetParam();
    const Bytes png = encodePng(
        {.width = c.width, .height = c.height, .colour = c.colour, .pixels = c.pixels, .palette = greys(256, 0)},
        "t.png");
    const std::size_t unit = c.colour == PngColour::Indexed ? 1 : 3;
    EXPECT_EQ(rowFilters(png, unit * static_cast<std::size_t>(c.width), c.height), c.filters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngFilters,
    ::testing::Values(
        // A plane of colours: the first row has nothing above, so Sub; below it Paeth predicts every
        // pixel but the first exactly.
        FilterCase{
            "RgbPlane",
            PngColour::Rgb,
            16,
            3,
            rgbOf(16, 3, [](int x, int y, int ch) { return static_cast<std::uint8_t>(x * 9 + y * 50 + ch * 70); }),
            {1, 4, 4}},
        // Each row the one above plus 5: Up leaves nothing but fives. The first row is noise, which the
        // average with nothing above halves.
        FilterCase{
            "RgbRowsRising",
            PngColour::Rgb,
            16,
            3,
            rgbOf(16, 3,
                  [](int x, int y, int ch) { return static_cast<std::uint8_t>(((x * 97 + ch * 31) % 60) + y * 5); }),
            {3, 2, 2}},
        // Rows in pairs: the second of each is free.
        FilterCase{
            "RgbRepeatedRows",
            PngColour::Rgb,
            16,
            4,
            rgbOf(16, 4, [](int x, int y, int ch) { return static_cast<std::uint8_t>((y / 2) * 40 + x * 7 + ch); }),
            {1, 2, 4, 2}},
        FilterCase{"IndexedRampAcross", PngColour::Indexed, 16, 3, pattern(16, 3, 1, 16), {0, 0, 0}},
        FilterCase{"IndexedRepeatedRows", PngColour::Indexed, 8, 8, blocks(8, 4, 4), {0, 2, 2, 2, 0, 2, 2, 2}}));

// Qt's reader checks what our parser checks: a changed byte of the pixel data fails the CRC.
TEST(PngWriteCorrupted, AChangedPixelByteIsRefusedByTheReader)
{
    const Bytes pixels = pattern(3, 5, 3, 256);
    Bytes png =
        encodePng({.width = 3, .height = 5, .colour = PngColour::Rgb, .pixels = pixels, .palette = {}}, "t.png");
    ASSERT_FALSE(readBack(png).isNull());
    // The first byte of IDAT's data: after the signature (8), IHDR (25) and IDAT's length and type (8).
    png[8 + 25 + 8] ^= 0x01;
    EXPECT_TRUE(readBack(png).isNull());
}

struct RefusalCase {
    const char* name;
    PngColour colour;
    int width, height;
    Bytes pixels;
    std::vector<PngPaletteEntry> palette;
    std::size_t stride = 0;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class PngWriteRefusals : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(PngWriteRefusals, AreCannotStoreErrorsNamingTheFile)
{
    const RefusalCase& c = GetParam();
    try {
        encodePng({.width = c.width,
                   .height = c.height,
                   .colour = c.colour,
                   .pixels = c.pixels,
                   .palette = c.palette,
                   .stride = c.stride},
                  "out.png");
        FAIL() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::CannotStore);
        EXPECT_EQ(e.path(), "out.png");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngWriteRefusals,
    ::testing::Values(RefusalCase{"NoWidth", PngColour::Rgb, 0, 1, {}, {}},
                      RefusalCase{"NegativeHeight", PngColour::Rgba, 1, -1, {}, {}},
                      RefusalCase{"PixelsShort", PngColour::Rgb, 2, 1, {1, 2, 3, 4, 5}, {}},
                      RefusalCase{"PixelsLong", PngColour::Rgba, 1, 1, {1, 2, 3, 4, 5}, {}},
                      // Rows that would overlap.
                      RefusalCase{"StrideShorterThanARow", PngColour::Rgb32, 2, 2, Bytes(8, 0), {}, 4},
                      RefusalCase{"NoPalette", PngColour::Indexed, 1, 1, {0}, {}},
                      RefusalCase{"PaletteTooLong", PngColour::Indexed, 1, 1, {0}, greys(257, 0)},
                      RefusalCase{"IndexBeyondPalette", PngColour::Indexed, 2, 1, {0, 2}, greys(2, 0)},
                      // Larger than one piece of zlib input.
                      RefusalCase{"TooLarge", PngColour::Rgba, 0x7FFFFFFF, 0x7FFFFFFF, {}, {}}));

}  // namespace
}  // namespace tarvin
