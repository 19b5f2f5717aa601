#pragma once

// The three pixel codings and their one transparency convention.
//
//   8-bit code      RRRGGGBB                 0xC0 is transparent
//   16-bit code     RRRRRGGGGGMBBBBB         M: marker bit, set by the encoder, ignored by the decoder;
//                   stored low byte first    0xE000 is transparent
//   palette entry   AAAARRRRGGGGBBBB         alpha 0 is transparent; written as 0x0FFF
//                   stored low byte first

#include <array>
#include <cstdint>

#include "document/colour.h"

namespace tarvin {

inline constexpr std::uint8_t transparencyCode8 = 0xC0;
inline constexpr std::uint16_t transparencyCode16 = 0xE000;
inline constexpr std::uint16_t markerBit16 = 0x0020;
inline constexpr std::uint16_t transparentPaletteEntry = 0x0FFF;
// A palette index whose entry is this colour is shown as transparencyColour.
inline constexpr Colour shownTransparent{219, 0, 0};

// Decoded red and green for the levels 0..7 (level x 36.5, rounded down).
inline constexpr std::array<std::uint8_t, 8> decodedLevel8{0, 36, 73, 109, 146, 182, 219, 255};
// Red of colourTable8 for the levels 0..7; it differs from decoding at levels 1 and 3.
inline constexpr std::array<std::uint8_t, 8> tableRedLevel8{0, 37, 73, 110, 146, 182, 219, 255};

constexpr Colour decodeColour8(std::uint8_t code)
{
    const Colour c{decodedLevel8[code >> 5], decodedLevel8[(code >> 2) & 7],
                   static_cast<std::uint8_t>(85 * (code & 3))};
    return c == shownTransparent ? transparencyColour : c;
}

constexpr std::uint8_t encodeColour8(Colour c)
{
    // Near-transparency red would pack to 0xC0: move it one level down.
    if (c.red >= 192 && c.red <= 223 && c.green < 32 && c.blue < 64)
        c.red = 170;
    // Nearly pure green is transparent.
    if (c.red < 32 && c.green >= 224 && c.blue < 64)
        c = Colour{200, 0, 0};
    return static_cast<std::uint8_t>((c.red & 0xE0) | ((c.green >> 5) << 2) | (c.blue >> 6));
}

constexpr std::uint8_t widen5(unsigned v)
{
    return static_cast<std::uint8_t>(v * 8 + (v >> 2));
}

constexpr Colour decodeColour16(std::uint16_t code)
{
    if (code == transparencyCode16)
        return transparencyColour;
    return Colour{widen5(code >> 11), widen5((code >> 6) & 31), widen5(code & 31)};
}

constexpr std::uint16_t encodeColour16(Colour c)
{
    if (c == transparencyColour)
        return transparencyCode16;
    return static_cast<std::uint16_t>(((c.red >> 3) << 11) | ((c.green >> 3) << 6) | markerBit16 | (c.blue >> 3));
}

constexpr Colour decodePaletteEntry(std::uint8_t first, std::uint8_t second)
{
    const unsigned value = unsigned{first} | (unsigned{second} << 8);
    if ((value >> 12) == 0)
        return transparencyColour;
    return Colour{static_cast<std::uint8_t>(((value >> 8) & 15) * 17),
                  static_cast<std::uint8_t>(((value >> 4) & 15) * 17), static_cast<std::uint8_t>((value & 15) * 17)};
}

// The entry as a 16-bit value; it is stored low byte first.
constexpr std::uint16_t encodePaletteEntry(Colour c)
{
    if (c.green >= 246 && c.blue <= 7 && c.red <= 7)
        return transparentPaletteEntry;
    return static_cast<std::uint16_t>(0xF000 | ((c.red >> 4) << 8) | ((c.green >> 4) << 4) | (c.blue >> 4));
}

constexpr std::array<Colour, 256> makeColourTable8()
{
    std::array<Colour, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
        table[i] = Colour{tableRedLevel8[i >> 5], decodedLevel8[(i >> 2) & 7], static_cast<std::uint8_t>(85 * (i & 3))};
    return table;
}

// The fixed colour table of every picture made from an 8-bit frame; entry i has the levels of code i.
inline constexpr std::array<Colour, 256> colourTable8 = makeColourTable8();

}  // namespace tarvin
