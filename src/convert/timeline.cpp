#include "convert/timeline.h"

#include <cstdint>

namespace tarvin::convert {

int shownDelay(int milliseconds)
{
    return milliseconds < 20 ? 100 : milliseconds;
}

std::vector<std::size_t> retime(std::span<const int> delays, std::size_t maxFrames)
{
    std::vector<std::size_t> shown;
    // Frame f is on show from start to start + its delay.
    std::int64_t start = 0;
    std::int64_t at = 0;  // the time of the next output frame
    for (std::size_t f = 0; f < delays.size() && shown.size() < maxFrames; ++f) {
        const std::int64_t end = start + shownDelay(delays[f]);
        for (; at < end && shown.size() < maxFrames; at += framePauseMs)
            shown.push_back(f);
        start = end;
    }
    return shown;
}

}  // namespace tarvin::convert
