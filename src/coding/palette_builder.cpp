#include "coding/palette_builder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "coding/picture.h"
#if TARVIN_SIMD
#include "coding/simd/palette_kernels.h"
#endif

namespace tarvin {

namespace {

std::uint32_t wordAt(const std::uint8_t* words, std::size_t i)
{
    std::uint32_t word;
    std::memcpy(&word, words + 4 * i, 4);
    return word;
}

// A colour that the search did not find: appended (the first colour of an empty palette changes nothing
// the label shows), or, with a full palette, index 0.
std::uint8_t addMissingColour(std::vector<Colour>& palette, Colour colour, PaletteChange& change)
{
    if (palette.empty()) {
        palette.push_back(colour);
        return 0;
    }
    if (palette.size() >= 256) {
        change = change | PaletteChange::Overflow;
        return 0;
    }
    palette.push_back(colour);
    change = change | PaletteChange::Grew;
    return static_cast<std::uint8_t>(palette.size() - 1);
}

}  // namespace

std::uint8_t findOrAddColour(std::vector<Colour>& palette, Colour colour, PaletteChange& change)
{
    // An index is a byte: a longer palette (only a file brings one) is searched in its first 256.
    const auto searched = palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256));
    const auto found = std::find(palette.begin(), searched, colour);
    if (found != searched)
        return static_cast<std::uint8_t>(found - palette.begin());
    return addMissingColour(palette, colour, change);
}

ColourIndex::ColourIndex(std::vector<Colour>& palette) : palette_(palette), free_(freeColour())
{
    entries_.fill(free_);
    // The first of equal entries wins, as in the search from index 0; only the first 256 are reached.
    const std::size_t searched = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < searched; ++i)
        insert(packRgb32(palette[i]) & colourBits, static_cast<std::uint8_t>(i));
}

std::uint32_t ColourIndex::freeColour() const
{
    const std::size_t searched = std::min<std::size_t>(palette_.size(), 256);
    auto inPalette = [&](std::uint32_t colour) {
        for (std::size_t i = 0; i < searched; ++i)
            if ((packRgb32(palette_[i]) & colourBits) == colour)
                return true;
        return false;
    };
    // At most 256 colours are taken, so one of the first 257 candidates is free.
    std::uint32_t candidate = 0x00A5A5A5;
    while (inPalette(candidate))
        candidate = (candidate + 1) & colourBits;
    return candidate;
}

void ColourIndex::insert(std::uint32_t colour, std::uint8_t index)
{
    std::size_t slot = slotOf(colour);
    for (; entries_[slot] != free_; ++slot) {
        if ((entries_[slot] & colourBits) == colour)
            return;
    }
    entries_[slot] = colour | (std::uint32_t{index} << 24);
}

std::uint8_t ColourIndex::add(std::uint32_t word)
{
    const std::uint32_t colour = word & colourBits;
    const std::size_t before = palette_.size();
    const std::uint8_t index = addMissingColour(palette_, unpackRgb32(colour), change_);
    if (palette_.size() == before)
        return index;  // the palette is full
    if (colour == free_) {
        // It marked the free slots: another colour does from now on.
        const std::uint32_t old = free_;
        free_ = freeColour();
        for (std::uint32_t& entry : entries_)
            if (entry == old)
                entry = free_;
    }
    insert(colour, index);
    return index;
}

bool ColourIndex::findOne(const std::uint8_t* words, std::size_t i, std::uint8_t* out) const
{
    const int found = find(wordAt(words, i));
    if (found < 0)
        return false;
    out[i] = static_cast<std::uint8_t>(found);
    return true;
}

std::size_t ColourIndex::findAll(const std::uint8_t* words, std::size_t count, std::uint8_t* out) const
{
    std::size_t i = 0;
#if TARVIN_SIMD
    // The fast path stops at a block of eight that it cannot settle: those go one at a time.
    while (i < count) {
        i += simd::findColours(entries_.data(), free_, words + 4 * i, count - i, out + i);
        for (const std::size_t stop = std::min(count, i + 8); i < stop; ++i)
            if (!findOne(words, i, out))
                return i;
    }
#else
    for (; i < count; ++i)
        if (!findOne(words, i, out))
            return i;
#endif
    return count;
}

void ColourIndex::indexAll(const std::uint8_t* words, std::size_t count, std::uint8_t* out)
{
    // Every pixel is looked up, many at a time; only a colour that is not there yet stops that, to be
    // added (or refused) in scan order. New colours come in bunches (the first pixels of a picture):
    // after one, pixels go one at a time until eight in a row were there.
    std::size_t i = 0;
    while (i < count && palette_.size() < 256) {
        i += findAll(words + 4 * i, count - i, out + i);
        for (std::size_t known = 0; i < count && known < 8 && palette_.size() < 256; ++i) {
            const int found = find(wordAt(words, i));
            known = found >= 0 ? known + 1 : 0;
            out[i] = found >= 0 ? static_cast<std::uint8_t>(found) : add(wordAt(words, i));
        }
    }
    // A full palette changes no more: what is not there is index 0 and an overflow, so the fast path
    // settles those too.
    while (i < count) {
#if TARVIN_SIMD
        std::size_t missing = 0;
        i += simd::findColoursFull(entries_.data(), free_, words + 4 * i, count - i, out + i, missing);
        if (missing > 0)
            change_ = change_ | PaletteChange::Overflow;
#endif
        for (const std::size_t stop = std::min(count, i + 8); i < stop; ++i) {
            const int found = find(wordAt(words, i));
            out[i] = found >= 0 ? static_cast<std::uint8_t>(found) : add(wordAt(words, i));
        }
    }
}

}  // namespace tarvin
