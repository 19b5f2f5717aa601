#pragma once

#include <ostream>

#include "document/colour.h"

namespace tarvin {

// Colours in test messages as (r, g, b); defined in colours_test.cpp.
void PrintTo(const Colour& c, std::ostream* os);

}  // namespace tarvin
