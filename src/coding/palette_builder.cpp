#include "coding/palette_builder.h"

#include <algorithm>
#include <string>

namespace tarvin {

std::uint8_t findOrAddColour(std::vector<Colour>& palette, Colour colour, DocumentListener& listener)
{
    if (palette.empty()) {
        palette.push_back(colour);
        return 0;
    }
    // An index is a byte: a longer palette (only a file brings one) is searched in its first 256.
    const auto searched = palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256));
    const auto found = std::find(palette.begin(), searched, colour);
    if (found != searched)
        return static_cast<std::uint8_t>(found - palette.begin());
    if (palette.size() >= 256) {
        listener.coloursText(std::to_string(palette.size()) + "[cutted!]");
        return 0;
    }
    palette.push_back(colour);
    listener.coloursText(std::to_string(palette.size()));
    return static_cast<std::uint8_t>(palette.size() - 1);
}

}  // namespace tarvin
