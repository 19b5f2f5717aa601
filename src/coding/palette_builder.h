#pragma once

#include <cstdint>
#include <vector>

#include "document/animation.h"

namespace tarvin {

// The palette index of a picture colour, matched exactly; a colour not yet there is appended and the
// listener told the new count. A full palette (256) keeps index 0 for new colours and says "256[cutted!]".
std::uint8_t findOrAddColour(std::vector<Colour>& palette, Colour colour, DocumentListener& listener);

}  // namespace tarvin
