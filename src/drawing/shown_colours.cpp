#include "drawing/shown_colours.h"

#include <algorithm>

#include "coding/colours.h"
#include "coding/picture.h"

namespace tarvin::drawing {

ShownColours::ShownColours(ColourMode mode, std::span<const Colour> palette) : mode_(mode)
{
    switch (mode) {
    case ColourMode::Colour16: black_ = encodeColour16(Colour{}); return;
    case ColourMode::Colour8:
        // The picture's table is colourTable8; the transparency code shows as the entry nearest green.
        std::copy(colourTable8.begin(), colourTable8.end(), byteColours_.begin());
        byteColours_[transparencyCode8] = colourTable8[nearestEntry(colourTable8, transparencyColour)];
        black_ = nearestEntry(colourTable8, Colour{});
        return;
    case ColourMode::Palette: break;
    }
    // The picture's table is the first 256 entries (one black entry for an empty palette); an entry of
    // the colour shown as transparent shows as the table's entry nearest green, an index past the
    // palette as its entry nearest black.
    const std::size_t shown = std::min<std::size_t>(palette.size(), 256);
    std::vector<Colour> table(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(shown));
    if (table.empty())
        table.push_back(Colour{});
    black_ = nearestEntry(table, Colour{});
    const Colour transparent = table[nearestEntry(table, transparencyColour)];
    for (std::size_t i = 0; i < byteColours_.size(); ++i)
        byteColours_[i] = i >= shown ? table[black_] : palette[i] == shownTransparent ? transparent : palette[i];
}

Colour ShownColours::of(Unit unit) const
{
    if (mode_ == ColourMode::Colour16)
        return decodeColour16(unit);
    return byteColours_[unit & 0xFF];
}

std::optional<Unit> transparencyUnit(ColourMode mode, std::span<const Colour> palette)
{
    switch (mode) {
    case ColourMode::Colour8: return transparencyCode8;
    case ColourMode::Colour16: return transparencyCode16;
    case ColourMode::Palette: break;
    }
    const std::size_t searched = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < searched; ++i)
        if (encodePaletteEntry(palette[i]) == transparentPaletteEntry)
            return static_cast<Unit>(i);
    return std::nullopt;
}

std::optional<Unit> makeTransparencyUnit(ColourMode mode, std::vector<Colour>& palette)
{
    if (const std::optional<Unit> unit = transparencyUnit(mode, palette))
        return unit;
    if (palette.size() >= 256)
        return std::nullopt;
    palette.push_back(transparencyColour);
    return static_cast<Unit>(palette.size() - 1);
}

unsigned entry12Of(Colour colour)
{
    return static_cast<unsigned>((colour.red >> 4) << 8 | (colour.green >> 4) << 4 | colour.blue >> 4);
}

Colour colourOfEntry12(unsigned entry)
{
    return Colour{static_cast<std::uint8_t>(((entry >> 8) & 15) * 17),
                  static_cast<std::uint8_t>(((entry >> 4) & 15) * 17), static_cast<std::uint8_t>((entry & 15) * 17)};
}

Unit code16Of(Colour colour)
{
    return static_cast<Unit>(((colour.red >> 3) << 11) | ((colour.green >> 3) << 6) | markerBit16 | (colour.blue >> 3));
}

}  // namespace tarvin::drawing
