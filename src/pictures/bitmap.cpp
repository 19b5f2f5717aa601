#include "pictures/bitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "document/file_error.h"
#include "files/input_file.h"
#include "files/write_file.h"

namespace tarvin {
namespace {

using Cause = FileError::Cause;

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::uint32_t infoHeaderBytes = 40;  // the one we write; 108 and 124 are read too
constexpr std::size_t maskBytes = 12;          // red, green, blue masks after a 40-byte header

// Compression field values.
constexpr std::uint32_t biRgb = 0;
constexpr std::uint32_t biRle8 = 1;
constexpr std::uint32_t biRle4 = 2;
constexpr std::uint32_t biBitfields = 3;

constexpr std::int64_t maxSide = 32768;
// Larger pictures are refused by QImage's reader anyway; refusing them here gives a clear reason.
constexpr std::int64_t maxPixels = std::int64_t{16384} * 16384;
// What QImage's reader decoded at most (128 MiB of 32-bit pixels, whatever the depth): the pictures
// it refused stay refused.
constexpr std::int64_t maxDecodedPixels = std::int64_t{32} << 20;
const std::string cannotDecode = "the picture reader could not decode it";
// Far beyond any phone picture; also what is read at most from a pipe or a device that does not end.
constexpr std::size_t maxFileBytes = std::size_t{64} << 20;

constexpr std::uint32_t resolution72Dpi = 2835;  // pixels per metre

std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16)
           | (std::uint32_t{b[at + 3]} << 24);
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

[[noreturn]] void broken(const std::string& name, const std::string& detail)
{
    throw FileError(Cause::BadPicture, name, detail);
}

std::string str(std::uint64_t v)
{
    return std::to_string(v);
}

// What the headers promise, checked against the bytes.
struct Layout {
    std::uint32_t infoSize = infoHeaderBytes;
    std::int64_t width = 0;
    std::int64_t height = 0;  // the number of rows, whichever comes first
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = biRgb;
    std::size_t colours = 0;  // colour-table entries QImage reads (pictures of 8 bpp or fewer)
    std::size_t pixelOffset = 0;
};

std::size_t stride(std::int64_t width, unsigned bitsPerPixel)
{
    return static_cast<std::size_t>((width * bitsPerPixel + 31) / 32 * 4);
}

Layout checkHeaders(std::span<const std::uint8_t> b, const std::string& name)
{
    if (b.size() < fileHeaderBytes + infoHeaderBytes)
        broken(name, "only " + str(b.size()) + " bytes, shorter than the 54 bytes of the BMP headers");
    if (b[0] != 'B' || b[1] != 'M')
        broken(name, "no \"BM\" signature");
    const std::uint32_t infoSize = get32(b, 14);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124)
        broken(name, "an info header of " + str(infoSize) + " bytes; 40, 108 or 124 are read");
    if (fileHeaderBytes + infoSize > b.size())
        broken(name, "the info header runs past the end of the file");

    Layout l;
    l.infoSize = infoSize;
    const auto width = static_cast<std::int32_t>(get32(b, 18));
    const auto height = static_cast<std::int32_t>(get32(b, 22));
    const std::uint16_t planes = get16(b, 26);
    l.bitsPerPixel = get16(b, 28);
    l.compression = get32(b, 30);
    const std::uint32_t coloursUsed = get32(b, 46);

    if (width == 0 || height == 0)
        broken(name, "no pixels: " + std::to_string(width) + " x " + std::to_string(height));
    if (width < 0)
        broken(name, "a negative width of " + std::to_string(width));
    l.width = width;
    l.height = height < 0 ? -std::int64_t{height} : height;
    l.topDown = height < 0;
    if (l.width > maxSide || l.height > maxSide || l.width * l.height > maxPixels)
        broken(name, "an impossible size of " + str(static_cast<std::uint64_t>(l.width)) + " x "
                         + str(static_cast<std::uint64_t>(l.height)) + " pixels");
    if (planes != 1)
        broken(name, str(planes) + " colour planes instead of 1");

    switch (l.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: broken(name, str(l.bitsPerPixel) + " bits per pixel");
    }
    const bool compressionFits = l.compression == biRgb || (l.compression == biRle8 && l.bitsPerPixel == 8)
                                 || (l.compression == biRle4 && l.bitsPerPixel == 4)
                                 || (l.compression == biBitfields && (l.bitsPerPixel == 16 || l.bitsPerPixel == 32));
    if (!compressionFits)
        broken(name, "compression " + str(l.compression) + " at " + str(l.bitsPerPixel) + " bits per pixel");
    if (l.bitsPerPixel < 32 && coloursUsed > (std::uint32_t{1} << l.bitsPerPixel))
        broken(name, str(coloursUsed) + " colours at " + str(l.bitsPerPixel) + " bits per pixel");

    // What QImage reads after the info header, before it seeks to the pixel data.
    std::size_t headersEnd = fileHeaderBytes + infoSize;
    if (l.bitsPerPixel <= 8) {
        l.colours = coloursUsed != 0 ? coloursUsed : std::size_t{1} << l.bitsPerPixel;
        headersEnd += 4 * l.colours;
    } else if (l.compression == biBitfields && infoSize == infoHeaderBytes) {
        headersEnd += maskBytes;
    }
    if (headersEnd > b.size())
        broken(name, "the colour table or bit masks run past the end of the file");
    if (headersEnd == b.size())
        broken(name, "no pixel data after the headers");

    const std::uint32_t offset = get32(b, 10);
    if (offset < headersEnd)
        broken(name,
               "the pixel data offset " + str(offset) + " points into the headers, which end at " + str(headersEnd));
    if (offset >= b.size())
        broken(name,
               "the pixel data offset " + str(offset) + " lies past the end of the file (" + str(b.size()) + " bytes)");
    l.pixelOffset = offset;
    return l;
}

void checkIndex(unsigned index, const Layout& l, const std::string& name)
{
    if (index >= l.colours)
        broken(name, "a pixel index of " + str(index) + " beyond the " + str(l.colours) + " colours of the table");
}

// Uncompressed rows: all of them are in the file, and indexed pixels name entries of the table.
void checkRows(std::span<const std::uint8_t> b, const Layout& l, const std::string& name)
{
    const std::size_t rowBytes = stride(l.width, l.bitsPerPixel);
    const std::size_t needed = rowBytes * static_cast<std::size_t>(l.height);
    const std::size_t there = b.size() - l.pixelOffset;
    if (there < needed)
        broken(name, "the pixel data is cut short: " + str(needed) + " bytes expected, " + str(there) + " there");
    if (l.bitsPerPixel > 8 || l.colours >= (std::size_t{1} << l.bitsPerPixel))
        return;
    const unsigned bpp = l.bitsPerPixel;
    const unsigned mask = (1u << bpp) - 1;
    for (std::int64_t y = 0; y < l.height; ++y) {
        const std::uint8_t* row = b.data() + l.pixelOffset + static_cast<std::size_t>(y) * rowBytes;
        for (std::int64_t x = 0; x < l.width; ++x) {
            const auto bit = static_cast<std::size_t>(x) * bpp;
            checkIndex((row[bit / 8] >> (8 - bpp - bit % 8)) & mask, l, name);
        }
    }
}

// Runs through RLE8 or RLE4 data as QImage's reader does and refuses anything it would not decode
// to a defined picture: every pixel is written once, in order, by runs that stay within their row.
void checkRunLengths(std::span<const std::uint8_t> b, const Layout& l, const std::string& name)
{
    const bool four = l.compression == biRle4;
    std::size_t p = l.pixelOffset;
    std::int64_t x = 0;
    std::int64_t y = 0;
    auto next = [&]() -> std::optional<unsigned> {
        if (p >= b.size())
            return std::nullopt;
        return b[p++];
    };
    auto cutShort = [&] {
        broken(name, "the run-length data ends in row " + str(static_cast<std::uint64_t>(y)) + " of "
                         + str(static_cast<std::uint64_t>(l.height)));
    };
    // A run past the end of its row is cut there, as the Windows reader does: some writers code rows
    // of odd width one pixel long.
    auto advance = [&](unsigned count) { x = std::min<std::int64_t>(x + count, l.width); };
    auto done = [&] { return y == l.height - 1 && x == l.width; };

    while (y < l.height) {
        const auto count = next();
        if (!count) {
            if (done())
                return;
            cutShort();
        }
        if (*count != 0) {  // a run of one value (RLE4: two alternating nibbles)
            const auto value = next();
            if (!value)
                cutShort();
            advance(*count);
            if (four) {
                checkIndex(*value >> 4, l, name);
                if (*count > 1)
                    checkIndex(*value & 15, l, name);
            } else {
                checkIndex(*value, l, name);
            }
            continue;
        }
        const auto escape = next();
        if (!escape || *escape == 1) {  // end of picture
            if (done())
                return;
            broken(name,
                   "the run-length data ends before the last pixel, in row " + str(static_cast<std::uint64_t>(y)));
        }
        if (*escape == 0) {  // end of row
            if (x != l.width)
                broken(name,
                       "row " + str(static_cast<std::uint64_t>(y)) + " of the run-length data leaves pixels undefined");
            x = 0;
            ++y;
            continue;
        }
        if (*escape == 2) {  // delta: the pixels jumped over would stay undefined
            const auto dx = next();
            const auto dy = next();
            if (!dx || !dy)
                cutShort();
            if (*dx != 0 || *dy != 0)
                broken(name, "a jump in the run-length data leaves pixels undefined");
            continue;
        }
        // A literal run of escape pixels, padded to an even number of bytes.
        const unsigned n = *escape;
        const std::size_t bytes = four ? (n + 1) / 2 : n;
        if (b.size() - p < bytes)
            cutShort();
        advance(n);
        for (unsigned i = 0; i < n; ++i) {
            const unsigned byte = b[p + (four ? i / 2 : i)];
            checkIndex(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte, l, name);
        }
        p += bytes + (bytes & 1);
    }
}

// The rows of the picture being decoded, in the order the file stores them.
class RowWriter {
public:
    explicit RowWriter(const Layout& l)
        : picture_(static_cast<int>(l.width), static_cast<int>(l.height), PixelFormat::Rgb32), topDown_(l.topDown)
    { }

    // Row r of the file, 0 first.
    std::uint8_t* row(std::int64_t r)
    {
        return picture_.scanLine(static_cast<int>(topDown_ ? r : picture_.height() - 1 - r));
    }
    static void put(std::uint8_t* row, std::int64_t x, std::uint32_t word) { std::memcpy(row + 4 * x, &word, 4); }
    Picture take() { return std::move(picture_); }

private:
    Picture picture_;
    bool topDown_;
};

// The colour table as 0xffRRGGBB words; the checks keep every index within its entries.
std::array<std::uint32_t, 256> colourWords(std::span<const std::uint8_t> b, const Layout& l)
{
    std::array<std::uint32_t, 256> words{};
    const std::size_t at = fileHeaderBytes + l.infoSize;
    for (std::size_t i = 0; i < l.colours && i < words.size(); ++i)
        words[i] = packRgb32(Colour{b[at + 4 * i + 2], b[at + 4 * i + 1], b[at + 4 * i]});
    return words;
}

Picture decodeIndexedRows(std::span<const std::uint8_t> b, const Layout& l)
{
    const std::array<std::uint32_t, 256> colours = colourWords(b, l);
    const unsigned bpp = l.bitsPerPixel;
    const unsigned mask = (1u << bpp) - 1;
    const std::size_t rowBytes = stride(l.width, bpp);
    RowWriter out(l);
    for (std::int64_t r = 0; r < l.height; ++r) {
        const std::uint8_t* from = b.data() + l.pixelOffset + static_cast<std::size_t>(r) * rowBytes;
        std::uint8_t* to = out.row(r);
        for (std::int64_t x = 0; x < l.width; ++x) {
            const auto bit = static_cast<std::size_t>(x) * bpp;
            RowWriter::put(to, x, colours[(from[bit / 8] >> (8 - bpp - bit % 8)) & mask]);
        }
    }
    return out.take();
}

// A channel of a 16- or 32-bit pixel: its bits shifted down and multiplied by 256 / (largest + 1). Five
// bits widen by a shift (31 gives 248); a channel of more than 8 bits comes out 0.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t scale = 0;

    explicit Channel(std::uint32_t m) : mask(m), shift(m == 0 ? 0 : static_cast<unsigned>(std::countr_zero(m)))
    {
        scale = static_cast<std::uint32_t>(256 / (std::uint64_t{mask >> shift} + 1));
    }
    std::uint32_t of(std::uint32_t pixel) const { return (((pixel & mask) >> shift) * scale) & 0xFF; }
};

// The masks of a picture stored with bit fields: after a 40-byte header, or in a longer one's fields,
// at the same place.
std::array<std::uint32_t, 4> fieldMasks(std::span<const std::uint8_t> b, const Layout& l)
{
    constexpr std::size_t at = fileHeaderBytes + infoHeaderBytes;
    return {get32(b, at), get32(b, at + 4), get32(b, at + 8), l.infoSize > infoHeaderBytes ? get32(b, at + 12) : 0};
}

// Blue, green, red in pixels of a fixed size, so that the loop vectorises; a fourth byte is not alpha.
template <std::size_t pixelBytes>
void copyBlueGreenRed(std::span<const std::uint8_t> b, const Layout& l, RowWriter& out)
{
    const std::size_t rowBytes = stride(l.width, 8 * pixelBytes);
    const auto width = static_cast<std::size_t>(l.width);
    for (std::int64_t r = 0; r < l.height; ++r) {
        const std::uint8_t* from = b.data() + l.pixelOffset + static_cast<std::size_t>(r) * rowBytes;
        std::uint8_t* to = out.row(r);
        std::size_t x = 0;
        if constexpr (pixelBytes == 3 && std::endian::native == std::endian::little) {
            // Four pixels from three words: the compiler makes no such loop of the byte-wise one.
            for (; x + 4 <= width; x += 4) {
                std::array<std::uint32_t, 3> in;
                std::memcpy(in.data(), from + 3 * x, 12);
                const std::array<std::uint32_t, 4> words{
                    0xFF000000u | in[0], 0xFF000000u | (in[0] >> 24) | (in[1] << 8),
                    0xFF000000u | (in[1] >> 16) | (in[2] << 16), 0xFF000000u | (in[2] >> 8)};
                std::memcpy(to + 4 * x, words.data(), 16);
            }
        }
        for (; x < width; ++x) {
            const std::uint8_t* p = from + pixelBytes * x;
            const std::uint32_t word =
                0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]};
            std::memcpy(to + 4 * x, &word, 4);
        }
    }
}

Picture decodeDirectRows(std::span<const std::uint8_t> b, const Layout& l)
{
    const std::size_t rowBytes = stride(l.width, l.bitsPerPixel);
    const std::size_t pixelBytes = l.bitsPerPixel / 8;
    RowWriter out(l);
    if (l.compression == biRgb && l.bitsPerPixel > 16) {
        if (pixelBytes == 3)
            copyBlueGreenRed<3>(b, l, out);
        else
            copyBlueGreenRed<4>(b, l, out);
        return out.take();
    }
    const std::array<std::uint32_t, 4> masks =
        l.compression == biBitfields ? fieldMasks(b, l) : std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0};
    const Channel red(masks[0]);
    const Channel green(masks[1]);
    const Channel blue(masks[2]);
    for (std::int64_t r = 0; r < l.height; ++r) {
        const std::uint8_t* from = b.data() + l.pixelOffset + static_cast<std::size_t>(r) * rowBytes;
        std::uint8_t* to = out.row(r);
        for (std::int64_t x = 0; x < l.width; ++x, from += pixelBytes) {
            std::uint32_t pixel = from[0] | (std::uint32_t{from[1]} << 8);
            if (pixelBytes == 4)
                pixel |= (std::uint32_t{from[2]} << 16) | (std::uint32_t{from[3]} << 24);
            RowWriter::put(to, x, 0xFF000000u | (red.of(pixel) << 16) | (green.of(pixel) << 8) | blue.of(pixel));
        }
    }
    return out.take();
}

// Decodes RLE8 or RLE4 data the way checkRunLengths reads it, which has already accepted it.
Picture decodeRunLengths(std::span<const std::uint8_t> b, const Layout& l)
{
    const std::array<std::uint32_t, 256> colours = colourWords(b, l);
    const bool four = l.compression == biRle4;
    RowWriter out(l);
    std::size_t p = l.pixelOffset;
    std::int64_t x = 0;
    std::int64_t r = 0;
    std::uint8_t* row = out.row(0);
    // Pixels past the end of their row are dropped.
    auto put = [&](unsigned index) {
        if (x < l.width)
            RowWriter::put(row, x++, colours[index]);
    };
    while (r < l.height && b.size() - p >= 2) {
        const unsigned count = b[p];
        const unsigned second = b[p + 1];
        p += 2;
        if (count != 0) {  // a run of one value (RLE4: two alternating nibbles)
            for (unsigned i = 0; i < count && x < l.width; ++i)
                put(four ? (i % 2 == 0 ? second >> 4 : second & 15) : second);
            continue;
        }
        if (second == 1)  // end of picture
            break;
        if (second == 0) {  // end of row
            x = 0;
            if (++r < l.height)
                row = out.row(r);
            continue;
        }
        if (second == 2) {  // a jump of 0, 0: the only one accepted
            p += std::min<std::size_t>(2, b.size() - p);
            continue;
        }
        // A literal run, padded to an even number of bytes.
        const std::size_t bytes = four ? (second + 1) / 2 : second;
        if (b.size() - p < bytes)
            break;
        for (unsigned i = 0; i < second && x < l.width; ++i) {
            const unsigned byte = b[p + (four ? i / 2 : i)];
            put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
        }
        p += std::min(bytes + (bytes & 1), b.size() - p);
    }
    return out.take();
}

// The pictures that pass the checks and that QImage's reader still refused.
void checkDecodable(std::span<const std::uint8_t> b, const Layout& l, const std::string& name)
{
    if (l.width * l.height > maxDecodedPixels)
        broken(name, cannotDecode);
    if (l.compression == biBitfields) {
        for (const std::uint32_t mask : fieldMasks(b, l))
            if (mask == 0xFFFFFFFF)
                broken(name, cannotDecode);
    }
}

// At most limit bytes of the file; a longer one is refused, except for the header probe, which takes its start.
std::vector<std::uint8_t> readFile(const std::string& fileName, std::size_t limit, bool refuseLarger)
{
    FileBytes file = readFileBytes(fileName, limit, !refuseLarger);
    if (file.cut && refuseLarger)
        broken(fileName, "more than " + str(limit) + " bytes, too large for a picture");
    return std::move(file.bytes);
}

}  // namespace

Picture loadPictureFromBytes(std::span<const std::uint8_t> bytes, const std::string& nameForErrors)
{
    const Layout layout = checkHeaders(bytes, nameForErrors);
    if (layout.compression == biRle8 || layout.compression == biRle4)
        checkRunLengths(bytes, layout, nameForErrors);
    else
        checkRows(bytes, layout, nameForErrors);

    checkDecodable(bytes, layout, nameForErrors);
    if (layout.compression == biRle8 || layout.compression == biRle4)
        return decodeRunLengths(bytes, layout);
    if (layout.bitsPerPixel <= 8)
        return decodeIndexedRows(bytes, layout);
    return decodeDirectRows(bytes, layout);
}

std::vector<std::uint8_t> readPictureFile(const std::string& fileName)
{
    return readFile(fileName, maxFileBytes, true);
}

void clearImageSizeByte(std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t imageSizeLowByte = 34;
    if (bytes.size() > imageSizeLowByte)
        bytes[imageSizeLowByte] = 0;
}

Picture loadPicture(const std::string& fileName)
{
    return loadPictureFromBytes(readPictureFile(fileName), fileName);
}

void bmpBytesInto(const Picture& picture, std::vector<std::uint8_t>& out, const std::string& nameForErrors)
{
    if (picture.isNull())
        throw FileError(Cause::CannotStore, nameForErrors, "a frame without pixels cannot be a BMP picture");
    const bool indexed = picture.format() == PixelFormat::Indexed8;
    // An empty table would read as a full one of 256: give the pixels the black they show.
    std::vector<Colour> table = indexed ? picture.colourTable() : std::vector<Colour>{};
    if (indexed && table.empty())
        table.push_back(Colour{});
    const unsigned bpp = indexed ? 8 : 32;
    const std::size_t rowBytes = stride(picture.width(), bpp);
    const std::uint64_t imageBytes = std::uint64_t{rowBytes} * static_cast<std::uint64_t>(picture.height());
    const std::uint64_t offset = fileHeaderBytes + infoHeaderBytes + 4 * table.size();
    if (offset + imageBytes > std::numeric_limits<std::uint32_t>::max())
        throw FileError(Cause::CannotStore, nameForErrors, "the picture is too large for a BMP file");

    out.clear();
    out.reserve(static_cast<std::size_t>(offset + imageBytes));
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(offset + imageBytes));
    put32(out, 0);  // reserved
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, infoHeaderBytes);
    put32(out, static_cast<std::uint32_t>(picture.width()));
    put32(out, static_cast<std::uint32_t>(picture.height()));  // positive: bottom row first
    put16(out, 1);                                             // planes
    put16(out, bpp);
    put32(out, biRgb);
    put32(out, static_cast<std::uint32_t>(imageBytes));
    put32(out, resolution72Dpi);
    put32(out, resolution72Dpi);
    put32(out, static_cast<std::uint32_t>(table.size()));
    put32(out, 0);  // every colour important
    for (const Colour& c : table) {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }

    // An index outside the table shows black; it is stored as the entry nearest to black.
    const std::uint8_t black = nearestEntry(table, Colour{});
    // Rows are written in place, bottom row first; their padding stays 0.
    const auto start = static_cast<std::size_t>(offset);
    out.resize(static_cast<std::size_t>(offset + imageBytes), 0);
    const auto width = static_cast<std::size_t>(picture.width());
    for (int y = picture.height() - 1; y >= 0; --y) {
        std::uint8_t* row = out.data() + start + static_cast<std::size_t>(picture.height() - 1 - y) * rowBytes;
        const std::uint8_t* from = picture.scanLine(y);
        if (indexed) {
            if (table.size() >= 256) {
                std::memcpy(row, from, width);
            } else {
                // A byte compare, so that the loop vectorises: the table has 1 to 255 entries here.
                const auto last = static_cast<std::uint8_t>(table.size() - 1);
                for (std::size_t x = 0; x < width; ++x)
                    row[x] = from[x] <= last ? from[x] : black;
            }
        } else if constexpr (std::endian::native == std::endian::little) {
            // A word 0xffRRGGBB lies in memory as BB GG RR ff: the BMP's blue, green, red and a 0 byte.
            for (std::size_t x = 0; x < width; ++x) {
                std::uint32_t word;
                std::memcpy(&word, from + 4 * x, 4);
                word &= 0x00FFFFFF;
                std::memcpy(row + 4 * x, &word, 4);
            }
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                const Colour c = picture.pixel(static_cast<int>(x), y);
                row[4 * x] = c.blue;
                row[4 * x + 1] = c.green;
                row[4 * x + 2] = c.red;
                row[4 * x + 3] = 0;
            }
        }
    }
}

std::vector<std::uint8_t> bmpBytes(const Picture& picture, const std::string& nameForErrors)
{
    std::vector<std::uint8_t> out;
    bmpBytesInto(picture, out, nameForErrors);
    return out;
}

void savePicture(const Picture& picture, const std::string& fileName)
{
    // An exported picture can always be made again from its animation: not worth a wait for the disk.
    writeFileAtomically(fileName, bmpBytes(picture, fileName), Durability::Unsynced);
}

PictureHeader probePictureBytes(std::span<const std::uint8_t> bytes, const std::string& nameForErrors)
{
    if (bytes.size() < pictureHeaderBytes)
        throw FileError(Cause::ReadBeyondEnd, nameForErrors,
                        "a BMP header needs 54 bytes, the file holds " + str(bytes.size()));
    return PictureHeader{static_cast<std::int32_t>(get32(bytes, 18)), static_cast<std::int32_t>(get32(bytes, 22)),
                         get16(bytes, 28)};
}

PictureHeader probePicture(const std::string& fileName)
{
    const std::vector<std::uint8_t> head = readFile(fileName, pictureHeaderBytes, false);
    return probePictureBytes(head, fileName);
}

}  // namespace tarvin
