#pragma once

// The nearest opaque entry of a palette to a colour, in integers, without looking at every entry: the colour
// cube is cut into cells of 8 x 8 x 8, and each cell keeps the entries that can be nearest to some colour in
// it (those no further from the cell than the furthest point of the cell is from the best entry). A cell's
// list is made when a colour first falls in it, from the list of the 32 x 32 x 32 cell around it (made the
// same way from every entry), so a search object is worth keeping for many pictures of one palette. Ties go
// to the lowest index, as a search of every entry in order gives.

#include <cstdint>
#include <span>
#include <vector>

#include "document/colour.h"

namespace tarvin {

class PaletteSearch {
public:
    // transparentIndex: the entry never given out (-1: none). Throws std::invalid_argument when no opaque
    // entry is left.
    PaletteSearch(std::span<const Colour> palette, int transparentIndex);

    // Channels 0..255.
    std::uint8_t nearest(int red, int green, int blue);
    std::uint8_t nearest(Colour c) { return nearest(c.red, c.green, c.blue); }
    std::span<const Colour> palette() const { return palette_; }
    int transparentIndex() const { return transparentIndex_; }

private:
    struct Entry {
        std::int32_t red, green, blue;
        std::uint32_t index;
    };
    // Cells of 1 << bits a side, their lists made on first use: [start, end) in candidates.
    struct Cells {
        explicit Cells(int bits);
        int bits;
        int perSide;
        std::vector<std::uint32_t> start;
        std::vector<std::uint32_t> end;
        std::vector<Entry> candidates;
        std::span<const Entry> of(int red, int green, int blue, std::span<const Entry> from);
    };
    std::span<const Entry> cell(int red, int green, int blue);

    std::vector<Colour> palette_;
    int transparentIndex_;
    std::vector<Entry> entries_;  // the opaque entries, in index order
    Cells coarse_{5};
    Cells fine_{3};
};

}  // namespace tarvin
