#pragma once

// Pictures and animations that the benchmarks work on, made here and nowhere else.

#include <cstdint>
#include <string>
#include <vector>

#include "coding/picture.h"
#include "document/animation.h"

namespace tarvin::bench {

inline constexpr int frameSide = 128;

enum class Kind {
    Literals,   // no two neighbours in scan order share a code: the longest code
    OneColour,  // a single colour: nothing but repeat runs
    Sprite,     // a figure on a plain ground: runs, edges and a patch of fine detail
    Photo,      // a photograph-like picture: smooth shading with sensor noise, thousands of colours
    Dithered,   // pixel art reduced to 16 colours with error diffusion: dither patterns everywhere
};

// Every kind, in the order the cases are listed.
inline constexpr Kind allKinds[] = {Kind::Literals, Kind::OneColour, Kind::Sprite, Kind::Photo, Kind::Dithered};

const char* kindName(Kind kind);
const char* modeName(ColourMode mode);

// Colours whose 8-bit codes all differ (so their 16-bit codes and palette indices differ too).
const std::vector<Colour>& distinctColours();

// A 128 x 128 Rgb32 picture of the kind; shift moves the figure, so that frames of an animation differ.
Picture benchPicture(Kind kind, int shift = 0);

struct FrameCode {
    std::vector<std::uint8_t> code;
    std::vector<Colour> palette;  // the colour table of palette frames, else empty
};
FrameCode codeFrame(const Picture& picture, ColourMode mode);

// An animation of frames of this kind and mode (a palette animation holds at most 255 frames).
Animation benchAnimation(Kind kind, ColourMode mode, int frames, bool moving);

// The picture as a 24-bit BMP file, bottom row first.
std::vector<std::uint8_t> bmp24(const Picture& picture);

}  // namespace tarvin::bench
