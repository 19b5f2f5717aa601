#pragma once

// The converter's results as the window's dialog and tarvin-cli word them, beside texts/messages.h.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "texts/messages.h"

namespace tarvin {

namespace detail {

inline std::string twoPlaces(double value, const char* unit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%s", value, unit);
    return text;
}

}  // namespace detail

// How much of the source's time was kept: "Kept the first 1.35 s of the source's 4.00 s (34 %) at its
// speed; ...".
inline std::string keptText(const convert::KeptTime& k)
{
    using convert::Keep;
    const auto seconds = [](double ms) { return detail::twoPlaces(ms / 1000, " s"); };
    const auto times = [](double factor) { return detail::twoPlaces(factor, ""); };
    const double total = double(k.count) * framePauseMs;
    const double kept = double(k.forward) * framePauseMs;
    const double from = double(k.first) * framePauseMs;
    std::string text = "Kept ";
    if (k.first == 0 && k.forward == k.count)
        text += "all " + seconds(total) + " of the source";
    else if (k.first == 0)
        text += "the first " + seconds(kept) + " of the source's " + seconds(total);
    else
        text += seconds(from) + " to " + seconds(from + kept) + " of the source's " + seconds(total);
    text += " (" + std::to_string(static_cast<int>(kept * 100 / total + 0.5)) + " %)";
    if (k.keep == Keep::Whole && k.length > k.limit) {
        text += ", sampled evenly into " + std::to_string(k.limit) + " frames: it plays "
                + times(double(k.length) / double(k.limit)) + " times as fast.";
    } else if (k.keep == Keep::PingPong) {
        text += ", played forward and back.";
    } else {
        text += " at its speed.";
        if (k.length > k.limit)
            text += " Sampled evenly, the whole of it would play " + times(double(k.length) / double(k.limit))
                    + " times as fast.";
    }
    return text;
}

// The same for a timeline of count output frames; empty when all of it is kept at its speed.
inline std::string keptText(std::size_t count, std::size_t limit, const convert::TimeChoice& choice)
{
    const std::optional<convert::KeptTime> kept = convert::keptTime(count, limit, choice);
    return kept ? keptText(*kept) : std::string();
}

// The "Warning:" texts: frames were left out.
inline std::vector<std::string> convertWarnings(const convert::Result& result)
{
    if (!result.cut)
        return {};
    if (!result.allFrames)
        return {frameLimitText(result.fullSize)};
    return {"Frame limit exceed: a file holds at most " + std::to_string(result.frameLimit)
            + " frames.\n\rSome frame(s) was not added"};
}

// What the user should know that is no fault: how much of the source's time was kept, then more frames
// than the phones show.
inline std::vector<std::string> convertNotes(const convert::Result& result)
{
    std::vector<std::string> notes;
    if (result.kept)
        notes.push_back(keptText(*result.kept));
    const auto phoneLimit = static_cast<std::size_t>(result.fullSize ? fullSizeFrameLimit : smallFrameLimit);
    if (result.allFrames && result.frames.size() > phoneLimit)
        notes.push_back("The phones may not show more than " + std::to_string(phoneLimit) + " frames (this has "
                        + std::to_string(result.frames.size()) + ").");
    return notes;
}

}  // namespace tarvin
