#include "convert/timeline.h"

#include <algorithm>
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

namespace {

// The output frames [first, last) that the range covers, never none.
std::pair<std::size_t, std::size_t> rangeOf(std::size_t count, const TimeChoice& choice)
{
    const auto frameAt = [](std::int64_t ms) {
        return static_cast<std::size_t>((std::max<std::int64_t>(ms, 0) + framePauseMs - 1) / framePauseMs);
    };
    std::size_t first = choice.fromMs ? std::min(frameAt(*choice.fromMs), count) : 0;
    std::size_t last = choice.toMs ? std::min(frameAt(*choice.toMs), count) : count;
    if (last <= first) {
        // An empty range still shows the frame on show at its start.
        first = std::min(static_cast<std::size_t>(std::max<std::int64_t>(choice.fromMs.value_or(0), 0) / framePauseMs),
                         count - 1);
        last = first + 1;
    }
    return {first, last};
}

}  // namespace

std::size_t rangeLength(std::size_t count, const TimeChoice& choice)
{
    if (count == 0)
        return 0;
    const auto [first, last] = rangeOf(count, choice);
    return last - first;
}

std::vector<std::size_t> chooseFrames(std::size_t count, std::size_t limit, const TimeChoice& choice)
{
    std::vector<std::size_t> chosen;
    if (count == 0 || limit == 0)
        return chosen;
    const auto [first, last] = rangeOf(count, choice);
    const std::size_t n = last - first;
    switch (choice.keep) {
    case Keep::First:
        for (std::size_t k = 0; k < std::min(n, limit); ++k)
            chosen.push_back(first + k);
        break;
    case Keep::Whole:
        // Evenly: frame k of the result is the one on show nearest to k / limit of the way through.
        for (std::size_t k = 0; k < std::min(n, limit); ++k)
            chosen.push_back(first + (n <= limit ? k : (2 * k * n + limit) / (2 * limit)));
        break;
    case Keep::PingPong: {
        // m frames forward and m - 2 back: the last and the first are not shown twice in a row.
        const std::size_t m = std::min(n, limit / 2 + 1);
        for (std::size_t k = 0; k < m; ++k)
            chosen.push_back(first + k);
        for (std::size_t k = m >= 2 ? m - 2 : 0; k >= 1 && m >= 3; --k)
            chosen.push_back(first + k);
        break;
    }
    }
    return chosen;
}

std::optional<KeptTime> keptTime(std::size_t count, std::size_t limit, const TimeChoice& choice)
{
    if (count == 0 || limit == 0)
        return std::nullopt;
    const auto [first, last] = rangeOf(count, choice);
    const std::size_t n = last - first;
    const std::size_t forward = choice.keep == Keep::PingPong ? std::min(n, limit / 2 + 1)
                                : choice.keep == Keep::Whole  ? n
                                                              : std::min(n, limit);
    if (forward == count && (choice.keep != Keep::Whole || n <= limit) && choice.keep != Keep::PingPong)
        return std::nullopt;
    return KeptTime{count, first, n, forward, limit, choice.keep};
}

}  // namespace tarvin::convert
