#pragma once

#include <cstdint>

namespace tarvin {

// What colours going into a palette did to it, as the colours label shows it.
enum class PaletteChange : std::uint8_t {
    None,      // nothing added, or only the first colour of an empty palette: the label stays
    Grew,      // colours were added: the label shows the palette's size
    Overflow,  // a colour found no room: the label shows the palette's size as full
};

// The change of two steps in turn: an overflow comes last, since a full palette grows no more.
constexpr PaletteChange operator|(PaletteChange a, PaletteChange b)
{
    return a > b ? a : b;
}

}  // namespace tarvin
