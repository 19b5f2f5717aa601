#include "pictures/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "document/file_error.h"

namespace tarvin {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG's limit on a width, a height and a chunk's length.
constexpr std::uint32_t pngLimit = 0x7FFFFFFFu;

std::size_t bytesPerPixel(PngColour colour)
{
    switch (colour) {
    case PngColour::Indexed: return 1;
    case PngColour::Rgb: return 3;
    case PngColour::Rgba: return 4;
    }
    return 0;
}

std::uint8_t colourType(PngColour colour)
{
    switch (colour) {
    case PngColour::Indexed: return 3;
    case PngColour::Rgb: return 2;
    case PngColour::Rgba: return 6;
    }
    return 0;
}

void putBigEndian(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length, the type, the data, and the CRC of type and data.
void putChunk(Bytes& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), out.data() + typeAt, out.size() - typeAt);
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

// Each row after a filter-type byte. A row equal to the one above goes as "Up" (all zeros), every other
// row unfiltered: thumbnails repeat each row several times, and palette indices filter badly.
Bytes filteredRows(std::span<const std::uint8_t> pixels, std::size_t rowBytes, std::size_t rows)
{
    Bytes out;
    out.reserve(rows * (rowBytes + 1));
    const std::uint8_t* above = nullptr;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = pixels.data() + y * rowBytes;
        if (above && std::equal(row, row + rowBytes, above)) {
            out.push_back(2);
            out.insert(out.end(), rowBytes, 0);
        } else {
            out.push_back(0);
            out.insert(out.end(), row, row + rowBytes);
        }
        above = row;
    }
    return out;
}

// Level 1, measured on 256 x 256 palette thumbnails: level 6 writes them a fifth smaller in twice the time.
// Up-filtering every row, or zlib's run-only strategy, made the drawn figure's thumbnail larger.
Bytes deflated(const Bytes& raw, const std::string& nameForErrors)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw FileError(FileError::Cause::CannotStore, nameForErrors, "zlib could not start");
    Bytes out(deflateBound(&stream, static_cast<uLong>(raw.size())));
    stream.next_in = const_cast<Bytef*>(raw.data());  // zlib's interface is not const-correct
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t written = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw FileError(FileError::Cause::CannotStore, nameForErrors, "zlib could not compress the pixels");
    out.resize(written);
    return out;
}

void check(const PngPicture& picture, const std::string& nameForErrors)
{
    const auto refuse = [&](const std::string& why) {
        throw FileError(FileError::Cause::CannotStore, nameForErrors, why);
    };
    if (picture.width <= 0 || picture.height <= 0)
        refuse("the picture has no pixels");
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    // The filtered rows go to zlib in one piece, whose length zlib takes as an unsigned int.
    const std::size_t rowBytes = width * bytesPerPixel(picture.colour);
    if (width > pngLimit || height > pngLimit || (rowBytes + 1) > std::numeric_limits<uInt>::max() / height / 2)
        refuse("the picture is too large");
    if (picture.pixels.size() != rowBytes * height)
        refuse("the pixels do not fill the picture");
    if (picture.colour == PngColour::Indexed) {
        if (picture.palette.empty() || picture.palette.size() > 256)
            refuse("a palette holds 1 to 256 colours");
        // A plain reduction, which vectorises at -O3 (max_element does not).
        std::uint8_t highest = 0;
        for (const std::uint8_t index : picture.pixels)
            highest = std::max(highest, index);
        if (highest >= picture.palette.size())
            refuse("a pixel is beyond the palette");
    }
}

}  // namespace

std::vector<std::uint8_t> encodePng(const PngPicture& picture, const std::string& nameForErrors)
{
    check(picture, nameForErrors);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * bytesPerPixel(picture.colour);
    const Bytes data =
        deflated(filteredRows(picture.pixels, rowBytes, static_cast<std::size_t>(picture.height)), nameForErrors);
    if (data.size() > pngLimit)
        throw FileError(FileError::Cause::CannotStore, nameForErrors, "the picture is too large");

    Bytes out(signature.begin(), signature.end());
    Bytes header;
    putBigEndian(header, static_cast<std::uint32_t>(picture.width));
    putBigEndian(header, static_cast<std::uint32_t>(picture.height));
    // 8 bits a sample, the colour type, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, colourType(picture.colour), 0, 0, 0});
    putChunk(out, "IHDR", header);
    if (picture.colour == PngColour::Indexed) {
        Bytes colours;
        Bytes alphas;
        for (const PngPaletteEntry& entry : picture.palette) {
            colours.insert(colours.end(), {entry.red, entry.green, entry.blue});
            alphas.push_back(entry.alpha);
        }
        putChunk(out, "PLTE", colours);
        // Entries after the last see-through one are opaque without being listed.
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
        if (!alphas.empty())
            putChunk(out, "tRNS", alphas);
    }
    putChunk(out, "IDAT", data);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace tarvin
