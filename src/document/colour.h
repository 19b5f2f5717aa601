#pragma once

#include <compare>
#include <cstdint>

namespace tarvin {

// A screen colour: every conversion between pictures and frames goes through it.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// Pure green: transparent pixels are shown in it.
inline constexpr Colour transparencyColour{0, 255, 0};

}  // namespace tarvin
