#pragma once

// The pictures of the sample animations, frame by frame (from 0). Every pixel is worked out in integer
// arithmetic, without a painter, so they come out the same byte for byte on every machine.
//   bounce   9 frames, 128 x 128, 8 bits per pixel with the 8-bit colour table (CF62, 8-bit codes)
//   sweep    6 frames, 64 x 64, 32 bits per pixel (CF62, 16-bit codes)
//   ripples  9 frames, 101 x 80, 32 bits per pixel, 9 colours of 4-bit levels (MC60, colour table)

#include <QImage>

namespace tarvin::examples {

QImage drawBounce(int frame);
QImage drawSweep(int frame);
QImage drawRipples(int frame);

struct Sample {
    const char* name;
    int frames;
    QImage (*draw)(int frame);
};

inline constexpr Sample samples[] = {
    {"bounce", 9, drawBounce},
    {"sweep", 6, drawSweep},
    {"ripples", 9, drawRipples},
};

}  // namespace tarvin::examples
