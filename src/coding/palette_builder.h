#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/animation.h"

namespace tarvin {

// The palette index of a picture colour, matched exactly; a colour not yet there is appended and the
// listener told the new count. A full palette (256) keeps index 0 for new colours and says "256[cutted!]".
std::uint8_t findOrAddColour(std::vector<Colour>& palette, Colour colour, DocumentListener& listener);

// findOrAddColour for the pixels of one picture, without a search of the palette per pixel: of()
// gives what findOrAddColour would, with the same additions and the same texts. Valid while nothing
// else changes the palette.
class ColourIndex {
public:
    ColourIndex(std::vector<Colour>& palette, DocumentListener& listener);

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
    // For a colour that find() does not know: appended (the listener told the new count), or, with a
    // full palette, index 0 and the overflow text each time.
    std::uint8_t add(std::uint32_t word);
    std::uint8_t of(std::uint32_t word)
    {
        const int found = find(word);
        return found >= 0 ? static_cast<std::uint8_t>(found) : add(word);
    }
    // find() for the Rgb32 words of count pixels (native byte order), up to the first whose colour is
    // not there: their indices go to out, and the number of them is returned. Changes nothing.
    std::size_t findAll(const std::uint8_t* words, std::size_t count, std::uint8_t* out) const;

private:
    static constexpr std::uint32_t colourBits = 0x00FFFFFF;
    static constexpr std::size_t slots = 4096;  // sixteen times the most colours an index reaches
    // Probes go on past the last slot rather than round to the first: room for a chain of every
    // colour, and a free slot after it.
    static constexpr std::size_t tableSize = slots + 256 + 1;
    static std::size_t slotOf(std::uint32_t colour) { return ((colour ^ (colour >> 13)) * 0x9E3779B1u) >> 20; }
    void insert(std::uint32_t colour, std::uint8_t index);
    // A colour that is not in the palette marks the free slots, so that an entry is one word to compare.
    std::uint32_t freeColour() const;
    // find() pixel by pixel, from pixel from up to count, as findAll does.
    std::size_t findEach(const std::uint8_t* words, std::size_t from, std::size_t count, std::uint8_t* out) const;
    std::size_t findAllAvx2(const std::uint8_t* words, std::size_t count, std::uint8_t* out) const;

    std::vector<Colour>& palette_;
    DocumentListener& listener_;
    std::uint32_t free_ = 0;
    // An entry is colour | index << 24, or free_ (a colour with index 0 that is never looked for).
    std::array<std::uint32_t, tableSize> entries_;  // filled with free_ first thing
};

}  // namespace tarvin
