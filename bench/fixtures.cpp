#include "fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "coding/colours.h"
#include "coding/encoder.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"

namespace tarvin::bench {

const char* kindName(Kind kind)
{
    // With no default label, a compiler can warn when a new kind is not handled; the return below
    // the switch covers values outside the enum.
    switch (kind) {
    case Kind::Literals: return "literals";
    case Kind::OneColour: return "one_colour";
    case Kind::Sprite: return "sprite";
    case Kind::Photo: return "photo";
    case Kind::Dithered: return "dithered";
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
    // Built once, on first use. Of the candidates that share an 8-bit code only the first is kept,
    // so the list holds at most 256 colours.
    static const std::vector<Colour> colours = [] {
        std::vector<Colour> out;
        bool used[256] = {};
        // Three bits of k go to red, three to green and two to blue: k = 9 gives {48, 44, 20} and
        // k = 255 gives {240, 236, 212}.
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
    // Needs a picture of four bytes a pixel, and x and y inside it. The copy by memcpy avoids any
    // alignment or aliasing trouble with the byte row.
    const std::uint32_t v = packRgb32(c);
    std::memcpy(picture.scanLine(y) + 4 * x, &v, 4);
}

std::uint8_t clampByte(double v)
{
    // Clamping comes first, so adding 0.5 and cutting off rounds without overflow: 99.6 becomes
    // 100, and 300 becomes 255.5, then 255.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5);
}

// A landscape in full colour: sky shading into the horizon, a sun, two rolling hills and a lake.
// Shift moves the sun and the hills.
std::array<double, 3> scene(int x, int y, int shift)
{
    const double fx = x / 127.0;
    const double fy = y / 127.0;
    std::array<double, 3> c{70 + 120 * fy, 120 + 90 * fy, 230 - 40 * fy};  // the sky
    // Each step of shift moves the sun left by a hundredth of the width; at shift 70 its centre is
    // on the left edge.
    const double sx = 0.7 - shift * 0.01;
    // Below 0.12 lies the disc, and from there to 0.3 a glow that fades to nothing: at distance
    // 0.2 it adds 30 to red and 20 to green and takes 15 from blue.
    const double sun = std::hypot(fx - sx, fy - 0.25);
    if (sun < 0.12)
        c = {255, 230 - 300 * sun, 120};
    else if (sun < 0.3)
        c = {c[0] + (0.3 - sun) * 300, c[1] + (0.3 - sun) * 200, c[2] - (0.3 - sun) * 150};
    // The far edge stays within 0.47 to 0.63 of the height and the near one within 0.6 to 0.8; as
    // shift grows they travel in opposite directions. The tests below run from back to front, each
    // painting over the one before, so their order matters.
    const double far = 0.55 + 0.08 * std::sin(fx * 7 + shift * 0.1);
    const double near = 0.7 + 0.1 * std::sin(fx * 4.3 + 1 - shift * 0.07);
    if (fy > far)
        c = {60 + 50 * (fy - far), 110 + 120 * (fy - far) - 30 * std::sin(fx * 19), 70};
    if (fy > near)
        c = {110 + 60 * std::sin(fx * 11 + fy * 5), 150 - 80 * (fy - near), 40 + 30 * std::cos(fx * 23)};
    if (fy > 0.9 && fx > 0.25 && fx < 0.8)
        c = {40, 90 + 40 * std::sin(fx * 40), 170};  // the lake
    return c;
}

// Pseudo-random noise in [-1, 1), the same for the same pixel.
double grain(int x, int y, int channel, int shift)
{
    // A hash of the position, not a running generator, so the order of drawing has no effect. With
    // channels 0 to 2, channel + 3 * shift differs for each pair of channel and shift.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u
                      ^ static_cast<std::uint32_t>(channel + 3 * shift) * 83492791u;
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits are scaled: 0 gives -1, 32768 gives 0 and 65535 just under 1.
    return static_cast<double>(h & 0xFFFF) / 32768.0 - 1.0;
}

// The 16 colours of the pixel art's palette.
constexpr std::array<Colour, 16> artPalette{{{20, 12, 28},
                                             {68, 36, 52},
                                             {48, 52, 109},
                                             {78, 74, 78},
                                             {133, 76, 48},
                                             {52, 101, 36},
                                             {208, 70, 72},
                                             {117, 113, 97},
                                             {89, 125, 206},
                                             {210, 125, 44},
                                             {133, 149, 161},
                                             {109, 170, 44},
                                             {210, 170, 153},
                                             {109, 194, 202},
                                             {218, 212, 94},
                                             {222, 238, 214}}};

Colour nearestArtColour(const std::array<double, 3>& c)
{
    // Compares squared distances over the three channels; on a tie the earlier entry stays. The
    // input may lie outside 0 to 255, as it does when dithering carries errors over.
    Colour best = artPalette[0];
    double bestDistance = 1e18;
    for (const Colour& p : artPalette) {
        const double d =
            (c[0] - p.red) * (c[0] - p.red) + (c[1] - p.green) * (c[1] - p.green) + (c[2] - p.blue) * (c[2] - p.blue);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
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
        // n runs on from row to row, so the last pixel of a row and the first of the next differ
        // as well. Shift sets the starting entry, which makes successive frames differ.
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
        // For shifts from 0 up, the centre stays within 52 to 75 across and 52 to 67 down. With
        // radius 44 the figure keeps inside the picture and ends at row 111 at the lowest, just
        // above the grass. The position repeats every 48 shifts.
        const int cx = 64 + (shift % 24) - 12;
        const int cy = 60 + (shift % 16) - 8;
        std::uint32_t noise = 12345u + static_cast<std::uint32_t>(shift);
        for (int y = 0; y < frameSide; ++y) {
            for (int x = 0; x < frameSide; ++x) {
                const int dx = x - cx;
                const int dy = y - cy;
                const int d2 = dx * dx + dy * dy;
                // The tests below overwrite c in turn, from ground to outline, body, eyes, mouth
                // and grass, so the last that applies wins.
                Colour c = ground;
                if (d2 <= 44 * 44) {
                    c = outline;
                    if (d2 <= 41 * 41) {
                        // Bands of a gradient: runs of a few pixels to whole rows.
                        const int band = (dy + 41) / 6;
                        // Band runs from 0 to 13, so red reaches 237 and green 203, and both fit a
                        // byte.
                        c = Colour{static_cast<std::uint8_t>(120 + 9 * band), static_cast<std::uint8_t>(60 + 11 * band),
                                   32};
                    }
                    // Eyes: a checker of 2 x 2 cells.
                    if (dy > -20 && dy < -8 && ((dx > -22 && dx < -8) || (dx > 8 && dx < 22)))
                        c = ((dx / 2 + dy / 2) & 1) ? Colour{255, 255, 255} : Colour{16, 16, 16};
                    // Mouth: fine detail, a pixel each.
                    if (dy > 10 && dy < 22 && dx > -20 && dx < 20) {
                        // The higher bits are taken because the low bits of such a generator
                        // repeat after short periods. The index needs at least 64 colours in the
                        // list.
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
    case Kind::Photo:
        for (int y = 0; y < frameSide; ++y)
            for (int x = 0; x < frameSide; ++x) {
                // Each channel gets its own noise of up to 9 levels either way; clampByte catches
                // what leaves the byte range.
                const std::array<double, 3> c = scene(x, y, shift);
                put(picture, x, y,
                    Colour{clampByte(c[0] + 9 * grain(x, y, 0, shift)), clampByte(c[1] + 9 * grain(x, y, 1, shift)),
                           clampByte(c[2] + 9 * grain(x, y, 2, shift))});
            }
        break;
    case Kind::Dithered: {
        // Floyd-Steinberg error diffusion to the 16 colours, row by row from the left.
        std::vector<std::array<double, 3>> row(frameSide + 2), next(frameSide + 2);
        // Pixel x sits at index x + 1. The spare cell at each end takes the error pushed past the
        // picture's edge, so the loop needs no edge tests.
        for (int x = 0; x < frameSide; ++x)
            row[static_cast<std::size_t>(x) + 1] = scene(x, 0, shift);
        for (int y = 0; y < frameSide; ++y) {
            // The next row must be filled before this row is dithered, or the errors added to it
            // would be wiped out. Below the last row the same line is repeated, but never drawn.
            for (int x = 0; x < frameSide; ++x)
                next[static_cast<std::size_t>(x) + 1] = scene(x, std::min(y + 1, frameSide - 1), shift);
            for (int x = 0; x < frameSide; ++x) {
                const std::size_t i = static_cast<std::size_t>(x) + 1;
                const Colour chosen = nearestArtColour(row[i]);
                put(picture, x, y, chosen);
                const double error[3] = {row[i][0] - chosen.red, row[i][1] - chosen.green, row[i][2] - chosen.blue};
                for (std::size_t ch = 0; ch < 3; ++ch) {
                    // The shares add up to 16/16, so no error is lost within the picture: an error
                    // of 32 gives 14 to the right, then 6, 10 and 2 to the row below.
                    row[i + 1][ch] += error[ch] * 7 / 16;
                    next[i - 1][ch] += error[ch] * 3 / 16;
                    next[i][ch] += error[ch] * 5 / 16;
                    next[i + 1][ch] += error[ch] * 1 / 16;
                }
            }
            // The row below, with its errors already added, becomes the current one; the old
            // buffer is refilled at the top of the next pass.
            std::swap(row, next);
        }
        break;
    }
    }
    return picture;
}

FrameCode codeFrame(const Picture& picture, ColourMode mode)
{
    FrameCode frame;
    switch (mode) {
    case ColourMode::Colour8: frame.code = encodeFrame8(picture); break;
    case ColourMode::Colour16: frame.code = encodeFrame16(picture); break;
    case ColourMode::Palette: frame.code = encodeFramePalette(picture, frame.palette); break;
    }
    return frame;
}

Animation benchAnimation(Kind kind, ColourMode mode, int frames, bool moving)
{
    support::AnimationBuilder doc;
    doc.size(frameSide, frameSide).mode(mode);
    std::vector<Colour> palette;
    for (int k = 0; k < frames; ++k)
        doc.frame(encodeFrame(benchPicture(kind, moving ? k : 0), mode, palette));
    return doc.palette(std::move(palette)).build();
}

std::vector<std::uint8_t> bmp24(const Picture& picture)
{
    return support::bmp(picture.width(), picture.height(), [&picture](int x, int y) { return picture.pixel(x, y); });
}

}  // namespace tarvin::bench
