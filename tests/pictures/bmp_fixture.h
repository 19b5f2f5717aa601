/*
 * Builds BMP files in memory and puts them on disk for a test to open. A colour function is asked
 * for each pixel; at 8 bits or fewer its answers are first collected into a table, whose size
 * fixes where the pixels start. The shape then yields a zeroed buffer with its headers filled in,
 * and table and rows are written over it. A temporary folder object can do all of this in one call
 * and deletes the result when it goes out of scope.
 */
#pragma once

// Hand-made BMP files for tests and fuzz seeds: any of 1, 4, 8, 24 or 32 bits per pixel, bottom-up
// or top-down, with header fields that can be set to odd values.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "document/colour.h"

namespace tarvin::fixture {

using Bytes = std::vector<std::uint8_t>;
using ColourAt = std::function<Colour(int x, int y)>;

struct BmpOptions {
    int bitsPerPixel = 24;
    bool topDown = false;
    // Changes only the header field; the buffer keeps the size the pixels really need.
    long long imageSize = -1;  // -1: the real size
};

// Appends the low 16 bits, low byte first; higher bits are dropped.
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

// Overwrite in place, little-endian: for headers laid out ahead, and for fields made to lie.
inline void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    // The vector does not grow here, so the caller must have laid out both bytes already.
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Takes 64 bits so that negative heights and full unsigned values both fit, then stores the low
// 32: -2 becomes FE FF FF FF.
inline void put32(Bytes& b, std::size_t at, std::int64_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}

// The frame of an uncompressed BMP; a negative height means rows top down, a negative width is
// written as given but sized as its magnitude.
struct BmpShape {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    std::size_t colours = 0;   // entries in the colour table
    long long imageSize = -1;  // -1: the real size
    std::uint32_t pixelsPerMetre = 0;

    std::size_t rows() const { return static_cast<std::size_t>(height < 0 ? -height : height); }
    std::size_t rowBytes() const
    {
        const auto w = static_cast<std::size_t>(width < 0 ? -width : width);
        // Rounds up to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, giving 12 bytes; 9
        // pixels of 1 bit give 4.
        return (w * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
    }
    std::size_t tableAt() const { return 54; }
    std::size_t pixelsAt() const { return 54 + 4 * colours; }
};

// The headers filled in; the colour table and the pixels left zero for the caller.
inline Bytes bmpFrame(const BmpShape& shape)
{
    const std::size_t pixelBytes = shape.rowBytes() * shape.rows();
    // Zero filling also supplies the fields not set below, among them compression at 30, where 0
    // means uncompressed.
    Bytes b(shape.pixelsAt() + pixelBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::int64_t>(b.size()));
    put32(b, 10, static_cast<std::int64_t>(shape.pixelsAt()));
    put32(b, 14, 40);
    put32(b, 18, shape.width);
    // The sign goes into the file as it stands; only rows() removes it.
    put32(b, 22, shape.height);
    put16(b, 26, 1);
    put16(b, 28, static_cast<std::uint32_t>(shape.bitsPerPixel));
    // Any negative value, not just -1, selects the real size.
    put32(b, 34, shape.imageSize < 0 ? static_cast<std::int64_t>(pixelBytes) : shape.imageSize);
    put32(b, 38, shape.pixelsPerMetre);
    put32(b, 42, shape.pixelsPerMetre);
    put32(b, 46, static_cast<std::int64_t>(shape.colours));
    return b;
}

// Width and height must not be negative, as they size the index grid; use topDown for the row
// order. colourAt runs once per pixel with y counted from the top, but the order of calls varies
// with depth and row order, so it should depend on x and y alone.
inline Bytes bmp(int width, int height, const ColourAt& colourAt, BmpOptions options = {})
{
    const int bpp = options.bitsPerPixel;
    std::vector<Colour> table;
    std::vector<std::vector<int>> indices(static_cast<std::size_t>(height),
                                          std::vector<int>(static_cast<std::size_t>(width)));
    if (bpp <= 8) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Colour c = colourAt(x, y);
                std::size_t i = 0;
                // A colour's index is its order of first appearance, scanning from the top left.
                while (i < table.size() && !(table[i] == c))
                    ++i;
                if (i == table.size())
                    table.push_back(c);
                indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<int>(i);
            }
        // A full table is still accepted: 2 colours at 1 bit, 16 at 4 bits.
        if (table.size() > (1u << bpp))
            throw std::logic_error("too many colours for the depth");
        // Happens when there are no pixels. A count of 0 in the header would stand for a full
        // table, so one entry is written.
        if (table.empty())
            table.push_back(Colour{});
    }
    const BmpShape shape{width, options.topDown ? -height : height, bpp, table.size(), options.imageSize, 2835};
    Bytes out = bmpFrame(shape);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::size_t at = shape.tableAt() + 4 * i;
        out[at] = table[i].blue;
        out[at + 1] = table[i].green;
        out[at + 2] = table[i].red;
    }
    for (int row = 0; row < height; ++row) {
        // Bottom-up with height 3, file row 0 takes y = 2.
        const int y = options.topDown ? row : height - 1 - row;
        std::uint8_t* line = out.data() + shape.pixelsAt() + static_cast<std::size_t>(row) * shape.rowBytes();
        for (int x = 0; x < width; ++x) {
            if (bpp <= 8) {
                const int index = indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
                // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0 within the same byte; at 1 bit, x = 10 lands in byte 1 shifted by 5. The
                // OR relies on the buffer starting at zero.
                line[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bpp - static_cast<int>(bit % 8)));
            } else {
                const Colour c = colourAt(x, y);
                // Steps by 3 or 4 bytes; at 32 bits the fourth byte stays zero.
                const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8);
                line[at] = c.blue;
                line[at + 1] = c.green;
                line[at + 2] = c.red;
            }
        }
    }
    return out;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one check covers opening and
    // writing.
    if (!file)
        throw std::runtime_error("cannot write fixture " + path.string());
}

inline Bytes readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty result rather than an exception.
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        // The process id keeps parallel test programs apart, the counter keeps folders within one
        // program apart.
        path_ = std::filesystem::temp_directory_path()
                / ("tarvin-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // A copy would delete the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Only joins the path; nothing is created.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes a picture and gives its name.
    std::string picture(const std::string& name, int width, int height, const ColourAt& colourAt,
                        BmpOptions options = {}) const
    {
        writeFile(path_ / name, bmp(width, height, colourAt, options));
        return file(name);
    }

private:
    std::filesystem::path path_;
};

}  // namespace tarvin::fixture
