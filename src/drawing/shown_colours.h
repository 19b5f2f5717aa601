#pragma once

// The colour each unit of a frame is shown in, exactly as the decoder shows it, and the units the
// colour chooser offers: flood fill and the picture shown while a stroke goes on read them here.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "document/animation.h"
#include "drawing/code_plane.h"

namespace tarvin::drawing {

class ShownColours {
public:
    ShownColours(ColourMode mode, std::span<const Colour> palette);

    Colour of(Unit unit) const;
    // What the decoder puts where no run reaches: a black unit.
    Unit black() const { return black_; }

private:
    ColourMode mode_;
    std::array<Colour, 256> byteColours_{};  // 8-bit codes and palette indices
    Unit black_ = 0;
};

// The unit that is saved as transparent: 0xC0, 0xE000, or the first palette entry that is; none when
// the palette has no such entry.
std::optional<Unit> transparencyUnit(ColourMode mode, std::span<const Colour> palette);
// transparencyUnit, adding a transparent entry to the palette when it has none and room for one.
std::optional<Unit> makeTransparencyUnit(ColourMode mode, std::vector<Colour>& palette);

// A palette entry's 12 bits of colour, RRRRGGGGBBBB, as the file keeps them, and back.
unsigned entry12Of(Colour colour);
Colour colourOfEntry12(unsigned entry);
// The 16-bit code nearest a screen colour (the lattice of its 5 bits a channel), marker bit set.
Unit code16Of(Colour colour);

}  // namespace tarvin::drawing
