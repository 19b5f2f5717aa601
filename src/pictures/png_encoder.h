#pragma once

// PNG files written with zlib alone: palette pictures (with transparency when a colour has it) and 8-bit
// RGB or RGBA pictures, never interlaced. The exports and tarvin-cli thumbnail write their PNGs here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/work_progress.h"

namespace tarvin {

enum class PngColour {
    Indexed,  // one byte a pixel: an index into the palette
    Rgb,      // three bytes a pixel: red, green, blue
    Rgba,     // four bytes a pixel: red, green, blue, alpha (not premultiplied)
    Rgb32,    // a 0xffRRGGBB word a pixel in the machine's order (a Rgb32 Picture), written as RGB
};

struct PngPaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    friend bool operator==(const PngPaletteEntry&, const PngPaletteEntry&) = default;
};

struct PngPicture {
    int width = 0;
    int height = 0;
    PngColour colour = PngColour::Rgba;
    // Row after row, each width pixels, each stride bytes from the one before (0: no padding).
    std::span<const std::uint8_t> pixels;
    // Indexed only: 1 to 256 entries, every index in pixels within them.
    std::span<const PngPaletteEntry> palette;
    std::size_t stride = 0;
    // When given, checked between pieces of rows: a large picture's coding stops soon after a cancel.
    const WorkProgress* progress = nullptr;
};

// Fast: zlib's level 1, for a thumbnail someone waits for. Small: zlib's default level, as other PNG
// writers use it, for exported pictures. Runs: zlib's run-only strategy, for enlarged pictures, whose
// repeated rows and pixels are runs: measured on 256 frames at 4x, a third of Small's time for files
// 1.6 times as large (and still half the size of level 1's).
enum class PngCompression { Fast, Small, Runs };

// The PNG file's bytes. A picture without pixels, one whose pixels do not match its size or palette,
// or one larger than zlib takes is a FileError (CannotStore) naming nameForErrors.
std::vector<std::uint8_t> encodePng(const PngPicture& picture, const std::string& nameForErrors,
                                    PngCompression compression = PngCompression::Fast);

}  // namespace tarvin
