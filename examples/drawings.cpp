#include "drawings.h"

#include <array>
#include <cstdint>

#include "coding/colours.h"

namespace tarvin::examples {
namespace {

// An 8-bit code from its levels: red and green 0..7, blue 0..3.
constexpr std::uint8_t code8(int red, int green, int blue)
{
    return static_cast<std::uint8_t>(red << 5 | green << 2 | blue);
}

constexpr int square(int v)
{
    return v * v;
}

// A colour in a hue circle of 0..1535, at full saturation, its brightest channel at 240 so that no pixel
// comes near the pure green that stands for transparent.
QRgb hue(int h)
{
    h %= 1536;
    const int f = h % 256 * 240 / 255;
    const int up = f;
    const int down = 240 - f;
    switch (h / 256) {
    case 0: return qRgb(240, up, 0);
    case 1: return qRgb(down, 240, 0);
    case 2: return qRgb(0, 240, up);
    case 3: return qRgb(0, down, 240);
    case 4: return qRgb(up, 0, 240);
    default: return qRgb(240, 0, down);
    }
}

}  // namespace

// A ball bouncing on a lawn, one period in 9 frames, so that it loops: frame 1 is the ball squashed on
// the ground, frame 5 the top of the jump, frame 9 the ball back on the ground before it squashes.
QImage drawBounce(int frame)
{
    constexpr int size = 128;
    constexpr int ground = 100;
    constexpr int radius = 14;
    constexpr int jump = 62;
    constexpr int frames = 9;

    QImage image(size, size, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const tarvin::Colour& c : tarvin::colourTable8)
        table.append(qRgb(c.red, c.green, c.blue));
    image.setColorTable(table);  // all 256 entries, so the BMP keeps 8 bits per pixel

    const int lift = 4 * jump * frame * (frames - 1 - frame) / ((frames - 1) * (frames - 1));
    const int rx = frame == 0 ? radius + 3 : radius;
    const int ry = frame == 0 ? radius - 3 : radius;
    const int cx = size / 2;
    const int cy = ground - ry - lift;
    const int shadowRx = radius + 2 - lift / 8;

    for (int y = 0; y < size; ++y) {
        auto* row = image.scanLine(y);
        for (int x = 0; x < size; ++x) {
            std::uint8_t c;
            if (y < ground)
                c = code8(1 + 3 * y / ground, 3 + 3 * y / ground, 3);  // sky, lighter towards the horizon
            else if (square(x - cx) * 16 + square(y - ground - 2) * shadowRx * shadowRx <= 16 * shadowRx * shadowRx)
                c = code8(0, 3, 0);  // shadow, smaller while the ball is high
            else
                c = ((x / 16 + (y - ground) / 8) & 1) ? code8(2, 5, 0) : code8(1, 4, 0);  // mown stripes
            // Inside the ellipse (x - cx)^2 / rx^2 + (y - cy)^2 / ry^2 <= 1, shaded from a light at the top left.
            const int inside = square(x - cx) * ry * ry + square(y - cy) * rx * rx;
            if (inside <= rx * rx * ry * ry) {
                const int light = square(x - cx + rx / 3) + square(y - cy + ry / 3);
                if (light <= square(radius / 4))
                    c = code8(7, 7, 3);
                else if (light <= square(radius * 2 / 3))
                    c = code8(7, 3, 1);
                else if (light <= square(radius))
                    c = code8(7, 1, 0);
                else
                    c = code8(5, 0, 0);
            }
            row[x] = c;
        }
    }
    return image;
}

// Diagonal rainbow bands moving a sixth of the hue circle each frame, around a grey disc.
QImage drawSweep(int frame)
{
    constexpr int size = 64;
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const int d2 =
                square(2 * x + 1 - size) + square(2 * y + 1 - size);  // twice the distance from the centre, squared
            if (d2 <= square(20))
                row[x] = qRgb(232, 232, 232);
            else if (d2 <= square(24))
                row[x] = qRgb(64, 64, 64);
            else
                row[x] = hue((x + y) * 1536 / (2 * size) + frame * 256);
        }
    }
    return image;
}

// Rings spreading from a drop in a pond, dark to light and back in blues of the colour table's 4-bit
// levels (multiples of 17), so that every colour is kept exactly.
QImage drawRipples(int frame)
{
    constexpr int width = 101;
    constexpr int height = 80;
    constexpr int ringWidth = 9;
    constexpr int shades = 12;
    static constexpr std::array<QRgb, shades> water{
        qRgb(17, 34, 85),    qRgb(17, 51, 102),  qRgb(17, 68, 119),   qRgb(34, 85, 136),
        qRgb(51, 102, 153),  qRgb(68, 136, 187), qRgb(102, 170, 204), qRgb(153, 204, 238),
        qRgb(102, 170, 204), qRgb(68, 119, 170), qRgb(34, 85, 136),   qRgb(17, 51, 102),
    };
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Integer distance from the drop; rings travel one frame's ringWidth * shades / 9 outwards.
            const int d2 = square(x - 50) + square((y - 40) * 5 / 4);
            int d = 0;
            while ((d + 1) * (d + 1) <= d2)
                ++d;
            const int phase = d * shades / ringWidth - frame * shades * 2 / 9;
            row[x] = water[static_cast<std::size_t>(((phase % shades) + shades) % shades)];
        }
    }
    return image;
}

}  // namespace tarvin::examples
