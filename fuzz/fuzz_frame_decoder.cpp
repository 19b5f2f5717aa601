// The frame decoder alone, on any bytes. Input: width, height, mode, two bytes of palette length
// (0..511, so that more than 256 entries occur), then the code. Every pixel of the picture must be
// what the plain reading of the runs gives, black where no run reaches.

#include <array>
#include <cstring>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "fuzz_check.h"
#include "support/reference_decoder.h"

using namespace tarvin;
using fuzz::check;

namespace {

constexpr std::size_t headBytes = 5;

std::vector<Colour> makePalette(std::size_t count)
{
    std::vector<Colour> palette;
    for (std::size_t i = 0; i < count; ++i) {
        // Every seventh entry is the colour that is shown transparent.
        if (i % 7 == 3)
            palette.push_back(shownTransparent);
        else
            palette.push_back(Colour{static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(i * 5 + 3),
                                     static_cast<std::uint8_t>(255 - i)});
    }
    return palette;
}

Colour shownColour(const std::vector<Colour>& palette, std::uint32_t index)
{
    if (index >= palette.size())
        return Colour{};
    return palette[index] == shownTransparent ? transparencyColour : palette[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < headBytes)
        return 0;
    const int width = data[0];
    const int height = data[1];
    const auto mode = static_cast<ColourMode>(data[2] % 3);
    const std::vector<Colour> palette = makePalette(data[3] | ((data[4] & 1u) << 8));
    const std::span<const std::uint8_t> code(data + headBytes, size - headBytes);

    Picture picture = framePicture(mode, width, height, palette);
    check(picture.width() == width && picture.height() == height, "picture has the frame size");
    decodeFrameInto(code, mode, palette, picture);

    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const support::ReferenceRuns runs = support::referenceDecode(code, mode == ColourMode::Colour16 ? 2 : 1, pixels);
    const auto& table = picture.colourTable();
    if (mode == ColourMode::Colour8)
        check(table.size() == 256, "8-bit pictures carry the fixed table");
    if (mode == ColourMode::Palette)
        check(table.size() == std::max<std::size_t>(1, std::min<std::size_t>(palette.size(), 256)),
              "palette pictures carry the first 256 palette colours");
    // The index each unit value must give in an indexed picture, and the one of unreached pixels.
    std::array<std::uint8_t, 256> indexOf{};
    for (unsigned u = 0; u < 256 && mode != ColourMode::Colour16; ++u) {
        if (mode == ColourMode::Colour8)
            indexOf[u] =
                u == transparencyCode8 ? nearestEntry(table, transparencyColour) : static_cast<std::uint8_t>(u);
        else
            indexOf[u] = nearestEntry(table, shownColour(palette, u));
    }
    const std::uint8_t blackIndex = nearestEntry(table, Colour{});

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t n =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            const bool reached = n < runs.units.size();
            if (mode == ColourMode::Colour16) {
                check(picture.format() == PixelFormat::Rgb32, "16-bit frames give 32-bit pictures");
                std::uint32_t word;
                std::memcpy(&word, picture.scanLine(y) + 4 * x, 4);
                const Colour want = reached ? decodeColour16(static_cast<std::uint16_t>(runs.units[n])) : Colour{};
                check(word == packRgb32(want), "16-bit pixel");
            } else {
                check(picture.format() == PixelFormat::Indexed8, "8-bit and palette frames give indexed pictures");
                check(picture.pixelIndex(x, y) == (reached ? indexOf[runs.units[n]] : blackIndex), "indexed pixel");
            }
        }
    }
    return 0;
}
