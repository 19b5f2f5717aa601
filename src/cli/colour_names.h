#pragma once

#include <optional>
#include <string_view>

#include "document/colour.h"

namespace tarvin::cli {

// A colour given by the user: an SVG colour name in any case (blanks and tabs within are left out,
// "transparent" is black), or #RGB, #RRGGBB, #AARRGGBB (the alpha left out), #RRRGGGBBB or
// #RRRRGGGGBBBB. None for anything else.
std::optional<Colour> colourFromName(std::string_view text);

}  // namespace tarvin::cli
