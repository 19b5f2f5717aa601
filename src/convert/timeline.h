#pragma once

// The phones show every frame for the same pause; a source's own timeline is re-timed onto it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/phone_model.h"

namespace tarvin::convert {

// A frame delay as viewers show it: under 20 ms (GIF's 0 and 10 ms) counts as 100 ms.
int shownDelay(int milliseconds);

// For an animation whose frames show for the given delays (ms, as shown): which frame is on show at 0,
// 150, 300 ms ... until the animation's length is covered, at most maxFrames of them. A 50 ms animation
// keeps every third frame, a 300 ms one shows each twice.
std::vector<std::size_t> retime(std::span<const int> delays, std::size_t maxFrames = SIZE_MAX);

}  // namespace tarvin::convert
