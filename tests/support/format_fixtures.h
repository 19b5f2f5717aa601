#pragma once

// Picture files written by the tests themselves with the format libraries, byte by byte as asked: GIF
// with every disposal and transparency, animated WebP, PNG of each colour type, JPEG. Pixels are
// 0xAARRGGBB words, rows from the top. Used by the reader tests, the fuzzers' seeds and the benchmarks.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvin::fixtures {

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // width x height colour indices
    int delay = 10;                     // hundredths of a second
    int disposal = 1;                   // 1 keep, 2 clear to transparent, 3 back to what was before
    int transparent = -1;               // the index that leaves the canvas as it is
    bool interlaced = false;
    std::vector<std::uint32_t> localColours = {};  // its own colour table, when not empty
};

struct GifFile {
    int width = 0, height = 0;
    std::vector<std::uint32_t> colours;  // the global colour table (2, 4, ... 256 entries)
    int loops = 0;                       // the NETSCAPE count; -1 writes none
    std::vector<GifFrame> frames;
};

std::vector<std::uint8_t> gifBytes(const GifFile& file);

struct PictureFrame {
    std::vector<std::uint32_t> pixels;
    int delay = 100;  // ms
};

// Lossless, so that every pixel that is not fully transparent comes back as it was.
std::vector<std::uint8_t> webpBytes(int width, int height, const std::vector<PictureFrame>& frames, int loops = 0);

enum class PngKind { Rgba8, Rgb16, Grey8, PaletteWithAlpha };
std::vector<std::uint8_t> pngBytes(int width, int height, const std::vector<std::uint32_t>& pixels, PngKind kind);

std::vector<std::uint8_t> jpegBytes(int width, int height, const std::vector<std::uint32_t>& pixels, int quality = 95);

// A flat-coloured test card of many pixels, cheap to make (for the size limits and the benchmarks).
std::vector<std::uint32_t> card(int width, int height);

}  // namespace tarvin::fixtures
