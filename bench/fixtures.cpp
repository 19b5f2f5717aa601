#include "fixtures.h"

#include <cstring>

#include "coding/colours.h"
#include "coding/encoder.h"
#include "support/bmp_bytes.h"

namespace tarvin::bench {

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Literals: return "literals";
    case Kind::OneColour: return "one_colour";
    case Kind::Sprite: return "sprite";
    }
    return "?";
}

const char* modeName(ColourMode mode)
{
    switch (mode) {
    case ColourMode::Colour8: return "8bit";
    case ColourMode::Colour16: return "16bit";
    case ColourMode::Palette: return "palette";
    }
    return "?";
}

const std::vector<Colour>& distinctColours()
{
    static const std::vector<Colour> colours = [] {
        std::vector<Colour> out;
        bool used[256] = {};
        for (unsigned k = 0; k < 256; ++k) {
            // The level bits of k spread over the channels, off the level edges.
            const Colour c{static_cast<std::uint8_t>(((k & 7) << 5) | 16),
                           static_cast<std::uint8_t>((((k >> 3) & 7) << 5) | 12),
                           static_cast<std::uint8_t>((((k >> 6) & 3) << 6) | 20)};
            const std::uint8_t code = encodeColour8(c);
            if (used[code])
                continue;
            used[code] = true;
            out.push_back(c);
        }
        return out;
    }();
    return colours;
}

namespace {

void put(Picture& picture, int x, int y, Colour c)
{
    const std::uint32_t v = packRgb32(c);
    std::memcpy(picture.scanLine(y) + 4 * x, &v, 4);
}

}  // namespace

Picture benchPicture(Kind kind, int shift)
{
    Picture picture(frameSide, frameSide, PixelFormat::Rgb32);
    const auto& colours = distinctColours();
    switch (kind) {
    case Kind::Literals: {
        // Consecutive entries of the list, wrapping round: neighbours always differ.
        std::size_t n = static_cast<std::size_t>(shift);
        for (int y = 0; y < frameSide; ++y)
            for (int x = 0; x < frameSide; ++x)
                put(picture, x, y, colours[n++ % colours.size()]);
        break;
    }
    case Kind::OneColour:
        for (int y = 0; y < frameSide; ++y)
            for (int x = 0; x < frameSide; ++x)
                put(picture, x, y, Colour{40, 90, 200});
        break;
    case Kind::Sprite: {
        const Colour ground{24, 40, 112};
        const Colour outline{0, 0, 0};
        const int cx = 64 + (shift % 24) - 12;
        const int cy = 60 + (shift % 16) - 8;
        std::uint32_t noise = 12345u + static_cast<std::uint32_t>(shift);
        for (int y = 0; y < frameSide; ++y) {
            for (int x = 0; x < frameSide; ++x) {
                const int dx = x - cx;
                const int dy = y - cy;
                const int d2 = dx * dx + dy * dy;
                Colour c = ground;
                if (d2 <= 44 * 44) {
                    c = outline;
                    if (d2 <= 41 * 41) {
                        // Bands of a gradient: runs of a few pixels to whole rows.
                        const int band = (dy + 41) / 6;
                        c = Colour{static_cast<std::uint8_t>(120 + 9 * band), static_cast<std::uint8_t>(60 + 11 * band),
                                   32};
                    }
                    // Eyes: a checker of 2 x 2 cells.
                    if (dy > -20 && dy < -8 && ((dx > -22 && dx < -8) || (dx > 8 && dx < 22)))
                        c = ((dx / 2 + dy / 2) & 1) ? Colour{255, 255, 255} : Colour{16, 16, 16};
                    // Mouth: fine detail, a pixel each.
                    if (dy > 10 && dy < 22 && dx > -20 && dx < 20) {
                        noise = noise * 1103515245u + 12345u;
                        c = colours[(noise >> 16) % 64];
                    }
                }
                // Grass along the bottom: short runs.
                if (y >= 112)
                    c = ((x + y + shift) / 3) % 2 ? Colour{32, 160, 48} : Colour{48, 192, 64};
                put(picture, x, y, c);
            }
        }
        break;
    }
    }
    return picture;
}

CodedFrame codeFrame(const Picture& picture, ColourMode mode)
{
    CodedFrame frame;
    DocumentListener quiet;
    switch (mode) {
    case ColourMode::Colour8: frame.code = encodeFrame8(picture); break;
    case ColourMode::Colour16: frame.code = encodeFrame16(picture); break;
    case ColourMode::Palette: frame.code = encodeFramePalette(picture, frame.palette, quiet); break;
    }
    return frame;
}

Animation benchAnimation(Kind kind, ColourMode mode, int frames, bool moving)
{
    Animation doc;
    doc.frameWidth = frameSide;
    doc.frameHeight = frameSide;
    doc.paletteMode = mode == ColourMode::Palette;
    doc.highColour = mode != ColourMode::Colour8;
    DocumentListener quiet;
    for (int k = 0; k < frames; ++k) {
        const Picture picture = benchPicture(kind, moving ? k : 0);
        std::vector<std::uint8_t> code;
        switch (mode) {
        case ColourMode::Colour8: code = encodeFrame8(picture); break;
        case ColourMode::Colour16: code = encodeFrame16(picture); break;
        case ColourMode::Palette: code = encodeFramePalette(picture, doc.palette, quiet); break;
        }
        const auto size = static_cast<std::int32_t>(code.size());
        doc.frames.push_back(img{std::move(code), size});
        doc.totalSize += size + 4;
    }
    doc.lastFrame = static_cast<std::uint8_t>(frames - 1);
    return doc;
}

std::vector<std::uint8_t> bmp24(const Picture& picture)
{
    return support::bmp(picture.width(), picture.height(), [&picture](int x, int y) { return picture.pixel(x, y); });
}

}  // namespace tarvin::bench
