#pragma once

// Getting a source picture to the output size: which part of it is taken and where it lands (cover,
// contain, stretch), then an area-averaging (or nearest-pixel) resample, and the result laid over the
// background, with pixels under half opacity marked transparent.

#include <cstdint>
#include <vector>

#include "document/argb_picture.h"
#include "document/colour.h"

namespace tarvin::convert {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

enum class Fit {
    Cover,    // scaled to fill the output, the overflow cut off on both sides alike
    Contain,  // scaled to fit inside, the rest filled with the background
    Stretch,  // scaled to the output in each direction on its own
};

enum class Resample {
    Smooth,   // area averaging when shrinking, linear when growing: for photos
    Nearest,  // each output pixel takes one source pixel: for pixel art
};

// The part of the source that is taken (in source pixels, fractions allowed) and the output rectangle
// it fills.
struct FitBox {
    double sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The same for every frame of a source of this size, so that an animation does not shift.
FitBox fitBox(Size source, Size output, Fit fit);

// A frame at the output size: its colours (laid over the background) and which pixels are transparent.
struct FittedFrame {
    Size size;
    std::vector<Colour> colours;
    std::vector<std::uint8_t> transparent;  // 1: under half opacity
};

// A box that maps the source one to one copies the pixels unchanged.
FittedFrame fitFrame(ArgbView image, const FitBox& box, Size output, Resample resample, Colour background);

}  // namespace tarvin::convert
