#pragma once

// The colour table of a palette animation, built from the pictures' colours:
//
//   a colour already among the first 256 entries    its index (the first, if it is there twice)
//   a new colour, room left                         appended: Grew (not for the very first colour)
//   a new colour, 256 entries or more               index 0, the palette unchanged: Overflow
//
// Colours match exactly, all eight bits of each channel. What the change means to the colours label is
// the window's and the tool's (texts/messages.h).

#include <array>
#include <cstdint>
#include <vector>

#include "coding/palette_change.h"
#include "document/animation.h"

namespace tarvin {

// The palette index of a picture colour, by a search of the palette: the rules above, as they stand;
// change takes in what this colour did.
std::uint8_t findOrAddColour(std::vector<Colour>& palette, Colour colour, PaletteChange& change);

// findOrAddColour for the pixels of one picture, without a search of the palette per pixel: a hash
// table of the palette's colours. find() and add() give what findOrAddColour would, with the same
// additions and the same change. Valid while nothing else changes the palette.
//
//   entry   IIIIIIII CCCCCCCC CCCCCCCC CCCCCCCC   I: palette index, C: the colour's 0xRRGGBB
//   slot    slotOf(colour), then the slots after it until the colour or a free slot
//
// A colour that is not in the palette marks the free slots, so that an entry is one word to compare.
class ColourIndex {
public:
    explicit ColourIndex(std::vector<Colour>& palette);

    static constexpr std::uint32_t colourBits = 0x00FFFFFF;
    static constexpr std::size_t slots = 4096;  // sixteen times the most colours an index holds
    static constexpr std::uint32_t hashFactor = 0x9E3779B1u;
    static constexpr unsigned hashShift = 20;  // 32 - log2(slots)
    static constexpr std::size_t slotOf(std::uint32_t colour)
    {
        return ((colour ^ (colour >> 13)) * hashFactor) >> hashShift;
    }

    // Colours are Rgb32 words (0xffRRGGBB; the top byte is not looked at).
    // The index of the colour among the first 256 entries, the first if it is there more than once;
    // -1 if it is not there.
    int find(std::uint32_t word) const
    {
        const std::uint32_t colour = word & colourBits;
        if (colour == free_)
            return -1;
        for (std::size_t slot = slotOf(colour);; ++slot) {
            const std::uint32_t entry = entries_[slot];
            if ((entry & colourBits) == colour)
                return static_cast<int>(entry >> 24);
            if (entry == free_)
                return -1;
        }
    }
    // For a colour that find() does not know: appended, or, with a full palette, index 0.
    std::uint8_t add(std::uint32_t word);
    // find() for the Rgb32 words of count pixels (native byte order), up to the first whose colour is
    // not there: their indices go to out, and the number of them is returned. Changes nothing.
    std::size_t findAll(const std::uint8_t* words, std::size_t count, std::uint8_t* out) const;
    // find(), and add() where it does not find, for every one of count pixels in scan order: the
    // indices findOrAddColour gives, with the same additions and the same change.
    void indexAll(const std::uint8_t* words, std::size_t count, std::uint8_t* out);
    // What the additions so far did to the palette.
    PaletteChange change() const { return change_; }

private:
    // Probes go on past the last slot rather than round to the first: room for a chain of every
    // colour, and a free slot after it.
    static constexpr std::size_t tableSize = slots + 256 + 1;
    void insert(std::uint32_t colour, std::uint8_t index);
    // The first colour from 0xA5A5A5 on that is not among the first 256 entries.
    std::uint32_t freeColour() const;
    // find() for pixel i into out[i]; false if the colour is not there.
    bool findOne(const std::uint8_t* words, std::size_t i, std::uint8_t* out) const;

    std::vector<Colour>& palette_;
    PaletteChange change_ = PaletteChange::None;
    std::uint32_t free_ = 0;
    // An entry is colour | index << 24, or free_ (a colour with index 0 that is never looked for).
    std::array<std::uint32_t, tableSize> entries_;  // filled with free_ first thing
};

}  // namespace tarvin
