#include "coding/decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "coding/colours.h"

namespace tarvin {
namespace {

// Runs the code into out[0, pixels); convert turns the unit at a byte pointer into an output value.
template <std::size_t UnitBytes, typename Out, typename Convert>
void decodeRuns(std::span<const std::uint8_t> code, Out* out, std::size_t pixels, Convert convert)
{
    const std::uint8_t* bytes = code.data();
    const std::size_t length = code.size();
    std::size_t p = 0;
    std::size_t n = 0;
    while (p + 1 < length) {
        const unsigned c = bytes[p++];
        if (c >= 0x80) {
            const std::size_t wanted = 256 - c;
            const std::size_t there = std::min(wanted, (length - p) / UnitBytes);
            const std::size_t stored = n < pixels ? std::min(there, pixels - n) : 0;
            for (std::size_t i = 0; i < stored; ++i)
                out[n + i] = convert(bytes + p + i * UnitBytes);
            n += there;
            p += there * UnitBytes;
            if (there < wanted)
                break;
        } else {
            if (length - p < UnitBytes)
                break;
            if (n < pixels && c != 0) {
                const Out value = convert(bytes + p);
                std::fill_n(out + n, std::min<std::size_t>(c, pixels - n), value);
            }
            n += c;
            p += UnitBytes;
        }
    }
}

// The colour a palette index is shown in.
Colour shownPaletteColour(std::span<const Colour> palette, unsigned index)
{
    if (index >= palette.size())
        return Colour{};
    return palette[index] == shownTransparent ? transparencyColour : palette[index];
}

// Decodes one-byte units through a per-frame index map into an indexed picture.
void decodeIndexed(std::span<const std::uint8_t> code, const std::array<std::uint8_t, 256>& map, std::uint8_t black,
                   Picture& picture)
{
    const int width = picture.width();
    const int height = picture.height();
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto convert = [&map](const std::uint8_t* unit) { return map[*unit]; };
    if (picture.bytesPerLine() == width) {
        std::fill_n(picture.bits().data(), pixels, black);
        decodeRuns<1>(code, picture.bits().data(), pixels, convert);
        return;
    }
    std::vector<std::uint8_t> buffer(pixels, black);
    decodeRuns<1>(code, buffer.data(), pixels, convert);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), buffer.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    static_cast<std::size_t>(width));
}

}  // namespace

Picture framePicture(ColourMode mode, int width, int height, std::span<const Colour> palette)
{
    switch (mode) {
    case ColourMode::Colour16: return Picture(width, height, PixelFormat::Rgb32);
    case ColourMode::Colour8:
        return Picture(width, height, PixelFormat::Indexed8, std::vector<Colour>(colourTable8.begin(), colourTable8.end()));
    case ColourMode::Palette: break;
    }
    std::vector<Colour> table(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256)));
    if (table.empty())
        table.push_back(Colour{});
    return Picture(width, height, PixelFormat::Indexed8, std::move(table));
}

void decodeFrameInto(std::span<const std::uint8_t> code, ColourMode mode, std::span<const Colour> palette, Picture& picture)
{
    const std::size_t pixels = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    switch (mode) {
    case ColourMode::Colour16: {
        // Rgb32 rows have no padding: the picture is one run of words, already black.
        auto* out = reinterpret_cast<std::uint32_t*>(picture.bits().data());
        decodeRuns<2>(code, out, pixels, [](const std::uint8_t* unit) {
            return packRgb32(decodeColour16(static_cast<std::uint16_t>(unit[0] | (unit[1] << 8))));
        });
        return;
    }
    case ColourMode::Colour8: {
        // Every code but the transparency code keeps the table entry of its own index.
        std::array<std::uint8_t, 256> map{};
        for (unsigned i = 0; i < 256; ++i)
            map[i] = static_cast<std::uint8_t>(i);
        map[transparencyCode8] = nearestEntry(colourTable8, transparencyColour);
        decodeIndexed(code, map, nearestEntry(colourTable8, Colour{}), picture);
        return;
    }
    case ColourMode::Palette: break;
    }
    const auto& table = picture.colourTable();
    std::array<std::uint8_t, 256> map{};
    for (unsigned i = 0; i < 256; ++i)
        map[i] = nearestEntry(table, shownPaletteColour(palette, i));
    decodeIndexed(code, map, nearestEntry(table, Colour{}), picture);
}

Picture decodeFrame(const Animation& doc, std::span<const std::uint8_t> code)
{
    const ColourMode mode = doc.colourMode();
    Picture picture = framePicture(mode, doc.frameWidth, doc.frameHeight, doc.palette);
    decodeFrameInto(code, mode, doc.palette, picture);
    return picture;
}

namespace {
void showIn(ColourMode mode, const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    Picture picture = framePicture(mode, doc.frameWidth, doc.frameHeight, doc.palette);
    decodeFrameInto(code, mode, doc.palette, picture);
    sink.showPicture(std::move(picture));
}
}  // namespace

void showFrame8(const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    showIn(ColourMode::Colour8, doc, code, sink);
}

void showFrame16(const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    showIn(ColourMode::Colour16, doc, code, sink);
}

void showFramePalette(const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    showIn(ColourMode::Palette, doc, code, sink);
}

void showCurrentFrame(const Animation& doc, ImageSink& sink)
{
    const img& frame = doc.current();
    const std::span<const std::uint8_t> code(frame.data.data(), std::min<std::size_t>(frame.data.size(), static_cast<std::size_t>(std::max(frame.size, 0))));
    switch (doc.colourMode()) {
    case ColourMode::Palette: showFramePalette(doc, code, sink); return;
    case ColourMode::Colour16: showFrame16(doc, code, sink); return;
    case ColourMode::Colour8: showFrame8(doc, code, sink); return;
    }
}

}  // namespace tarvin
