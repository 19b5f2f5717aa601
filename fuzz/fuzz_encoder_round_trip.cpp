// Encoder round trip: a picture made from the input is encoded in one of the three codings, and
// the code must read back to exactly the pixels' codes, within the capacity bound, without the
// control bytes 0x00 and 0x80; the project's decoder must then show each pixel's code.
//
// Input: width (0..128), height (0..128), flags (mode, indexed picture, palette prefill),
// prefill count, 16 colours of 3 bytes, then pixels as bytes: colour (low 4 bits) and
// repeat count (high 4 bits + 1), cycled until the picture is full.

#include <algorithm>
#include <array>
#include <cstring>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "coding/encoder.h"
#include "fuzz_check.h"
#include "support/reference_decoder.h"

using namespace tarvin;
using fuzz::check;

namespace {

constexpr std::size_t headBytes = 4;
constexpr std::size_t colourCount = 16;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t at(std::size_t i) const { return i < size ? data[i] : 0; }
};

Picture makePicture(const Input& in, int width, int height, bool indexed)
{
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < colourCount; ++i)
        colours.push_back(Colour{in.at(headBytes + 3 * i), in.at(headBytes + 3 * i + 1), in.at(headBytes + 3 * i + 2)});
    Picture picture =
        indexed ? Picture(width, height, PixelFormat::Indexed8, colours) : Picture(width, height, PixelFormat::Rgb32);

    const std::size_t start = headBytes + 3 * colourCount;
    const std::size_t streamSize = in.size > start ? in.size - start : 0;
    std::size_t next = 0;
    unsigned colour = 0;
    unsigned left = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (left == 0 && streamSize > 0) {
                const std::uint8_t b = in.data[start + next++ % streamSize];
                colour = b & 15;
                left = (b >> 4) + 1u;
            }
            if (left > 0)
                --left;
            if (indexed)
                picture.setPixelIndex(x, y, static_cast<std::uint8_t>(colour));
            else
                picture.setPixel(x, y, colours[colour]);
        }
    }
    return picture;
}

std::vector<Colour> prefilledPalette(std::uint8_t flags, std::uint8_t count)
{
    std::size_t n = 0;
    switch ((flags >> 3) & 3) {
    case 1: n = count; break;
    case 2: n = 256; break;  // full: new colours get index 0
    case 3: n = 300; break;  // longer than an index reaches, as only a file brings
    default: break;
    }
    std::vector<Colour> palette;
    for (std::size_t i = 0; i < n; ++i)
        palette.push_back(
            Colour{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i * 3)});
    return palette;
}

std::uint32_t firstIndexOf(const std::vector<Colour>& palette, Colour c)
{
    const auto end = palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256));
    return static_cast<std::uint32_t>(std::find(palette.begin(), end, c) - palette.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Input in{data, size};
    const int width = in.at(0) % 129;
    const int height = in.at(1) % 129;
    const std::uint8_t flags = in.at(2);
    const auto mode = static_cast<ColourMode>(flags % 3);
    const Picture picture = makePicture(in, width, height, (flags & 4) != 0);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    std::vector<Colour> palette = prefilledPalette(flags, in.at(3));
    const std::vector<Colour> before = palette;
    std::vector<std::uint8_t> code;
    switch (mode) {
    case ColourMode::Colour8: code = encodeFrame8(picture); break;
    case ColourMode::Colour16: code = encodeFrame16(picture); break;
    case ColourMode::Palette: code = encodeFramePalette(picture, palette); break;
    }

    check(code.size() <= frameCapacity(mode, pixels), "code fits the capacity");
    const std::size_t unitBytes = mode == ColourMode::Colour16 ? 2 : 1;
    const support::ReferenceRuns runs = support::referenceDecode(code, unitBytes);
    check(!runs.usedZeroControl, "no 0x00 or 0x80 control byte");
    check(runs.units.size() == pixels, "code holds exactly the picture's pixels");

    if (mode == ColourMode::Palette) {
        check(std::equal(before.begin(), before.end(), palette.begin()), "existing palette entries stay");
        check(palette.size() <= std::max<std::size_t>(before.size(), 256), "the palette grows to 256 at most");
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour c = picture.pixel(x, y);
            const std::uint32_t unit =
                runs.units[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            switch (mode) {
            case ColourMode::Colour8: check(unit == encodeColour8(c), "8-bit code comes back"); break;
            case ColourMode::Colour16: check(unit == encodeColour16(c), "16-bit code comes back"); break;
            case ColourMode::Palette: {
                const std::uint32_t first = firstIndexOf(palette, c);
                if (first < 256)
                    check(unit == first, "palette index is the colour's first entry");
                else
                    check(palette.size() >= 256 && unit == 0, "a colour that no longer fits gets index 0");
                break;
            }
            }
        }
    }

    // The project's decoder shows every pixel in its code's colour; indexed pictures hold the
    // table entry nearest to it, and 8-bit pictures the code itself but for the transparency code.
    Picture shown = framePicture(mode, width, height, palette);
    decodeFrameInto(code, mode, palette, shown);
    const auto& table = shown.colourTable();
    std::array<int, 256> indexOf;
    indexOf.fill(-1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t unit =
                runs.units[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            if (mode == ColourMode::Colour16) {
                check(shown.pixel(x, y) == decodeColour16(static_cast<std::uint16_t>(unit)), "decoded 16-bit colour");
                continue;
            }
            int& index = indexOf[unit];
            if (index < 0) {
                if (mode == ColourMode::Colour8)
                    index =
                        unit == transparencyCode8 ? nearestEntry(table, transparencyColour) : static_cast<int>(unit);
                else
                    index = nearestEntry(table, palette[unit] == shownTransparent ? transparencyColour : palette[unit]);
            }
            check(shown.pixelIndex(x, y) == index, "decoded indexed pixel");
        }
    }
    return 0;
}
