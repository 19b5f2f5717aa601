#pragma once

// BMP files made byte by byte for tests, fuzz seeds and benchmarks: every header field can be set,
// to any value, so that a file can lie. Fields left unset take the value that fits the rest.
//
//   file header   0 "BM"   2 file size   6 reserved   10 offset of the pixels                    (14 bytes)
//   info header  14 size  18 width  22 height  26 planes  28 bits per pixel  30 compression
//                34 image size  38, 42 pixels per metre  46 colours used  50 colours important  (40 bytes)
//                54 red, green, blue and alpha masks (108- and 124-byte headers only)
//   then the colour table (or the masks of a 40-byte header), then the pixels.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/colour.h"

namespace tarvin::support {

using Bytes = std::vector<std::uint8_t>;
using ColourAt = std::function<Colour(int x, int y)>;

// Where each field lies, for the tests that read one or make one lie after the fact.
namespace bmpField {
inline constexpr std::size_t signature = 0;
inline constexpr std::size_t fileSize = 2;
inline constexpr std::size_t reserved = 6;
inline constexpr std::size_t pixelsOffset = 10;
inline constexpr std::size_t infoSize = 14;
inline constexpr std::size_t width = 18;
inline constexpr std::size_t height = 22;
inline constexpr std::size_t planes = 26;
inline constexpr std::size_t bitsPerPixel = 28;
inline constexpr std::size_t compression = 30;
inline constexpr std::size_t imageSize = 34;
inline constexpr std::size_t xPixelsPerMetre = 38;
inline constexpr std::size_t yPixelsPerMetre = 42;
inline constexpr std::size_t coloursUsed = 46;
inline constexpr std::size_t coloursImportant = 50;
inline constexpr std::size_t masks = 54;
inline constexpr std::size_t headersSize = 54;  // both headers at their smallest
}  // namespace bmpField

enum BmpCompression : std::uint32_t { bmpRgb = 0, bmpRle8 = 1, bmpRle4 = 2, bmpBitfields = 3 };

struct BmpHeader {
    std::uint16_t signature = 0x4D42;  // "BM"
    std::optional<std::uint32_t> fileSize{};
    std::uint32_t reserved = 0;
    std::optional<std::uint32_t> pixelsOffset{};  // unset: right after the headers and the table
    std::uint32_t infoSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: rows top down
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = bmpRgb;
    std::optional<std::uint32_t> imageSize{};  // unset: the size of the pixel bytes
    std::int32_t xPixelsPerMetre = 2835;
    std::int32_t yPixelsPerMetre = 2835;
    std::optional<std::uint32_t> coloursUsed{};  // unset: the table's entries (at 8 bits per pixel or less)
    std::uint32_t coloursImportant = 0;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha: written in 108- and 124-byte headers
};

// Little-endian, appended or written over what is there.
inline void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline void requireField(const Bytes& b, std::size_t at, std::size_t size)
{
    if (at + size > b.size())
        throw std::out_of_range("no field at " + std::to_string(at) + " in " + std::to_string(b.size()) + " bytes");
}

inline void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    requireField(b, at, 2);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(Bytes& b, std::size_t at, std::int64_t v)
{
    requireField(b, at, 4);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}

inline std::uint32_t get16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8);
}

inline std::uint32_t get32(const Bytes& b, std::size_t at)
{
    return get16(b, at) | get16(b, at + 2) << 16;
}

// The bytes with one field made to say something else.
inline Bytes with16(Bytes b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v);
    return b;
}

inline Bytes with32(Bytes b, std::size_t at, std::int64_t v)
{
    put32(b, at, v);
    return b;
}

// The headers, then table (a colour table, or the masks of a 40-byte header), a gap of 0xEE up to
// the pixels' offset, then pixels.
inline Bytes bmpBytes(const BmpHeader& h, const Bytes& table, const Bytes& pixels)
{
    const auto tableSize = static_cast<std::uint32_t>(table.size());
    const std::uint32_t offset = h.pixelsOffset.value_or(14 + h.infoSize + tableSize);
    const std::uint32_t colours = h.bitsPerPixel <= 8 ? tableSize / 4 : 0;
    Bytes out;
    put16(out, h.signature);
    put32(out, h.fileSize.value_or(std::max<std::uint32_t>(offset, 14 + h.infoSize + tableSize)
                                   + static_cast<std::uint32_t>(pixels.size())));
    put32(out, h.reserved);
    put32(out, offset);
    put32(out, h.infoSize);
    put32(out, static_cast<std::uint32_t>(h.width));
    put32(out, static_cast<std::uint32_t>(h.height));
    put16(out, h.planes);
    put16(out, h.bitsPerPixel);
    put32(out, h.compression);
    put32(out, h.imageSize.value_or(static_cast<std::uint32_t>(pixels.size())));
    put32(out, static_cast<std::uint32_t>(h.xPixelsPerMetre));
    put32(out, static_cast<std::uint32_t>(h.yPixelsPerMetre));
    put32(out, h.coloursUsed.value_or(colours));
    put32(out, h.coloursImportant);
    if (h.infoSize >= 108) {
        for (std::uint32_t m : h.masks)
            put32(out, m);
        out.resize(14 + h.infoSize, 0);
    }
    out.insert(out.end(), table.begin(), table.end());
    if (out.size() < offset)
        out.resize(offset, 0xEE);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Colour table entries: blue, green, red, 0.
inline Bytes colourTable(const std::vector<Colour>& colours)
{
    Bytes out;
    for (const Colour& c : colours)
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    return out;
}

inline Bytes maskBytes(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    Bytes out;
    put32(out, red);
    put32(out, green);
    put32(out, blue);
    return out;
}

inline Bytes words16(std::initializer_list<std::uint16_t> values)
{
    Bytes out;
    for (std::uint16_t v : values)
        put16(out, v);
    return out;
}

// Bytes of one stored row, padded to four.
inline std::size_t bmpRowBytes(int width, int bitsPerPixel)
{
    const auto w = static_cast<std::size_t>(width < 0 ? -width : width);
    return (w * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

struct BmpOptions {
    int bitsPerPixel = 24;  // 1, 4 or 8 with a table of the colours used; 24 or 32 as they are
    bool topDown = false;
};

// An uncompressed picture of colourAt's colours. Header fields can be made to lie afterwards with
// with16/with32 and bmpField.
inline Bytes bmp(int width, int height, const ColourAt& colourAt, BmpOptions options = {})
{
    const int bpp = options.bitsPerPixel;
    std::vector<Colour> table;
    auto indexOf = [&table](Colour c) {
        std::size_t i = 0;
        while (i < table.size() && !(table[i] == c))
            ++i;
        if (i == table.size())
            table.push_back(c);
        return i;
    };
    const std::size_t rowBytes = bmpRowBytes(width, bpp);
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    Bytes pixels(rowBytes * rows, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        const int y = static_cast<int>(options.topDown ? row : rows - 1 - row);
        std::uint8_t* line = pixels.data() + row * rowBytes;
        for (int x = 0; x < width; ++x) {
            const Colour c = colourAt(x, y);
            const auto column = static_cast<std::size_t>(x);
            if (bpp <= 8) {
                const std::size_t bit = column * static_cast<std::size_t>(bpp);
                line[bit / 8] |= static_cast<std::uint8_t>(indexOf(c) << (8 - static_cast<std::size_t>(bpp) - bit % 8));
            } else {
                std::uint8_t* at = line + column * static_cast<std::size_t>(bpp / 8);
                at[0] = c.blue;
                at[1] = c.green;
                at[2] = c.red;
            }
        }
    }
    if (bpp <= 8) {
        if (table.size() > (std::size_t{1} << bpp))
            throw std::logic_error("too many colours for the depth");
        if (table.empty())
            table.push_back(Colour{});
    }
    return bmpBytes(
        {.width = width, .height = options.topDown ? -height : height, .bitsPerPixel = static_cast<std::uint16_t>(bpp)},
        colourTable(table), pixels);
}

// Run-length 8 data the way some writers code it: runs of one index only (at most 255), a row of odd
// width coded one pixel long (index 0 past its end, in a run of its own or the last one), each row
// ended by 00 00 and the last by 00 01. rows: the indices of each row, bottom row first.
inline Bytes rle8Padded(const std::vector<Bytes>& rows)
{
    Bytes out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Bytes row = rows[r];
        if (row.size() % 2 == 1)
            row.push_back(0);
        for (std::size_t i = 0; i < row.size();) {
            std::size_t n = 1;
            while (i + n < row.size() && n < 255 && row[i + n] == row[i])
                ++n;
            out.insert(out.end(), {static_cast<std::uint8_t>(n), row[i]});
            i += n;
        }
        out.insert(out.end(), {0x00, static_cast<std::uint8_t>(r + 1 == rows.size() ? 0x01 : 0x00)});
    }
    return out;
}

// Pixels of a pattern of their own (byte i is seed(i)), and at 8 bits or less a full table that
// seed also fills: for files whose pixels matter less than their shape.
inline Bytes patternBmp(int width, int height, int bitsPerPixel, const std::function<std::uint8_t(std::size_t i)>& seed)
{
    std::vector<Colour> table;
    if (bitsPerPixel <= 8)
        for (std::size_t i = 0; i < (std::size_t{1} << bitsPerPixel); ++i)
            table.push_back(Colour{seed(3 * i), seed(3 * i + 1), seed(3 * i + 2)});
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    Bytes pixels(bmpRowBytes(width, bitsPerPixel) * rows);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = seed(i);
    return bmpBytes({.width = width, .height = height, .bitsPerPixel = static_cast<std::uint16_t>(bitsPerPixel)},
                    colourTable(table), pixels);
}

}  // namespace tarvin::support
