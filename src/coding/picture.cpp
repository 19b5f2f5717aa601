/*
 * Allocates the pixel buffer of an in-memory picture and reads and writes single pixels in either
 * format. The constructor fixes the row stride and the colour table, and both accessors reach a
 * pixel through scanLine, which uses that stride. Coordinates are not checked, so callers must
 * stay inside width and height. Writing an Indexed8 pixel goes through nearestEntry, so reading it
 * back may give a different colour.
 */
#include "coding/picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace tarvin {

Picture::Picture(int width, int height, PixelFormat format, std::vector<Colour> colourTable)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), format_(format),
      colourTable_(std::move(colourTable))
{
    // An index is one byte, so entries past 256 could never be reached.
    if (colourTable_.size() > 256)
        colourTable_.resize(256);
    const int bytesPerPixel = format == PixelFormat::Rgb32 ? 4 : 1;
    // Rounds the row up to whole 4-byte units: an Indexed8 row of 5 pixels takes (5 + 3) & ~3 = 8
    // bytes.
    bytesPerLine_ = (width_ * bytesPerPixel + 3) & ~3;
    const auto total = static_cast<std::size_t>(bytesPerLine_) * static_cast<std::size_t>(height_);
    if (format == PixelFormat::Rgb32) {
        // Copied in from a block of black words: one pass over the pixels, not a zero fill and then another.
        static const std::array<std::uint8_t, 4096> blackBlock = [] {
            std::array<std::uint8_t, 4096> block{};
            const std::uint32_t black = packRgb32(Colour{});
            for (std::size_t i = 0; i < block.size(); i += 4)
                std::memcpy(block.data() + i, &black, 4);
            return block;
        }();
        bits_.reserve(total);
        while (bits_.size() < total) {
            const std::size_t chunk = std::min(blackBlock.size(), total - bits_.size());
            bits_.insert(bits_.end(), blackBlock.begin(), blackBlock.begin() + static_cast<std::ptrdiff_t>(chunk));
        }
    } else {
        bits_.assign(total, 0);
    }
}

Colour Picture::pixel(int x, int y) const
{
    if (format_ == PixelFormat::Rgb32) {
        std::uint32_t v;
        // Through memcpy because the buffer holds bytes, and reading it through a word pointer
        // would break the aliasing rules.
        std::memcpy(&v, scanLine(y) + 4 * x, 4);
        return unpackRgb32(v);
    }
    const std::uint8_t index = scanLine(y)[x];
    return index < colourTable_.size() ? colourTable_[index] : Colour{};
}

void Picture::setPixel(int x, int y, Colour c)
{
    if (format_ == PixelFormat::Rgb32) {
        const std::uint32_t v = packRgb32(c);
        std::memcpy(scanLine(y) + 4 * x, &v, 4);
    } else {
        scanLine(y)[x] = nearestEntry(colourTable_, c);
    }
}

std::uint8_t nearestEntry(std::span<const Colour> table, Colour c)
{
    std::size_t best = 0;
    int bestDistance = -1;
    const std::size_t n = table.size() < 256 ? table.size() : 256;
    for (std::size_t i = 0; i < n; ++i) {
        const int dr = table[i].red - c.red;
        const int dg = table[i].green - c.green;
        const int db = table[i].blue - c.blue;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so a tie keeps the lower index; the negative start lets the first entry
        // in whatever its distance.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace tarvin
