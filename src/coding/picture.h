#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/colour.h"

namespace tarvin {

enum class PixelFormat : std::uint8_t {
    Rgb32,     // 0xffRRGGBB in a native 32-bit word per pixel: exact colours
    Indexed8,  // one colour-table index per pixel
};

// A picture in memory: rows top first, each row padded to a multiple of 4 bytes
// (the layout of QImage's RGB32 and Indexed8 formats, so that it can be shown without conversion).
class Picture {
public:
    Picture() = default;
    // Pixels start black (Rgb32) or at index 0 (Indexed8). The colour table is fixed from here on.
    Picture(int width, int height, PixelFormat format, std::vector<Colour> colourTable = {});

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    bool isNull() const { return width_ <= 0 || height_ <= 0; }
    int bytesPerLine() const { return bytesPerLine_; }
    const std::vector<Colour>& colourTable() const { return colourTable_; }

    std::uint8_t* scanLine(int y)
    {
        return bits_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_);
    }
    const std::uint8_t* scanLine(int y) const
    {
        return bits_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_);
    }
    std::vector<std::uint8_t>& bits() { return bits_; }
    const std::vector<std::uint8_t>& bits() const { return bits_; }

    // An indexed pixel gives the colour of its table entry (black when the index is outside the table).
    Colour pixel(int x, int y) const;
    // An indexed picture keeps the nearest table entry.
    void setPixel(int x, int y, Colour c);
    std::uint8_t pixelIndex(int x, int y) const { return scanLine(y)[x]; }
    void setPixelIndex(int x, int y, std::uint8_t index) { scanLine(y)[x] = index; }

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb32;
    int bytesPerLine_ = 0;
    std::vector<Colour> colourTable_;
    std::vector<std::uint8_t> bits_;
};

constexpr std::uint32_t packRgb32(Colour c)
{
    return 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

constexpr Colour unpackRgb32(std::uint32_t v)
{
    return Colour{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// The entry with the smallest squared distance in red, green and blue; the lowest index on a tie.
// An empty table gives 0.
std::uint8_t nearestEntry(std::span<const Colour> table, Colour c);

}  // namespace tarvin
