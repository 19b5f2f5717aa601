#pragma once

// The phones show every frame for the same pause; a source's own timeline is re-timed onto it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/phone_model.h"

namespace tarvin::convert {

// A frame delay as viewers show it: under 20 ms (GIF's 0 and 10 ms) counts as 100 ms.
int shownDelay(int milliseconds);

// For an animation whose frames show for the given delays (ms, as shown): which frame is on show at 0,
// 150, 300 ms ... until the animation's length is covered, at most maxFrames of them. A 50 ms animation
// keeps every third frame, a 300 ms one shows each twice.
std::vector<std::size_t> retime(std::span<const int> delays, std::size_t maxFrames = SIZE_MAX);

// What is kept of a source longer than the frames a file may hold.
enum class Keep {
    First,     // the first frames at the source's speed (the loop then jumps back)
    Whole,     // the whole loop, sampled evenly: it plays faster
    PingPong,  // the first frames forward and back again, so that the loop never jumps
};

struct TimeChoice {
    Keep keep = Keep::First;
    // A part of the source's time (ms from its start): the output frames on show in [from, to).
    std::optional<std::int64_t> fromMs = std::nullopt;
    std::optional<std::int64_t> toMs = std::nullopt;
    bool isPlain() const { return keep == Keep::First && !fromMs && !toMs; }
    bool operator==(const TimeChoice&) const = default;
};

// Of a timeline of count output frames (one per pause: frame k at k x 150 ms), which are shown, in
// order, at most limit of them.
std::vector<std::size_t> chooseFrames(std::size_t count, std::size_t limit, const TimeChoice& choice);

// How many of count output frames the choice's range covers.
std::size_t rangeLength(std::size_t count, const TimeChoice& choice);

// What the choice keeps of a timeline of count output frames: the facts that texts/convert_messages.h
// words. None when all of it is kept at its speed.
struct KeptTime {
    std::size_t count = 0;    // the timeline's output frames
    std::size_t first = 0;    // where the range starts
    std::size_t length = 0;   // the range's frames
    std::size_t forward = 0;  // the frames kept in order
    std::size_t limit = 0;    // the frames a file holds
    Keep keep = Keep::First;
    bool operator==(const KeptTime&) const = default;
};
std::optional<KeptTime> keptTime(std::size_t count, std::size_t limit, const TimeChoice& choice);

}  // namespace tarvin::convert
