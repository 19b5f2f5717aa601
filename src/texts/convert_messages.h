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
inline std::string keptText(const convert::KeptTime& k, Translate translation = english)
{
    using convert::Keep;
    const auto words = [translation](const char* text) { return translation("ConvertMessages", text); };
    const auto seconds = [&](double ms) {
        //: A time in seconds
        return fill(words(TARVIN_TEXT("ConvertMessages", "%1 s")), {detail::twoPlaces(ms / 1000, "")});
    };
    const auto times = [](double factor) { return detail::twoPlaces(factor, ""); };
    const double total = double(k.count) * framePauseMs;
    const double kept = double(k.forward) * framePauseMs;
    const double from = double(k.first) * framePauseMs;
    const std::string share = std::to_string(static_cast<int>(kept * 100 / total + 0.5));
    std::string text;
    if (k.first == 0 && k.forward == k.count)
        text = fill(words(TARVIN_TEXT("ConvertMessages", "Kept all %1 of the source (%2 %)")), {seconds(total), share});
    else if (k.first == 0)
        text = fill(words(TARVIN_TEXT("ConvertMessages", "Kept the first %1 of the source's %2 (%3 %)")),
                    {seconds(kept), seconds(total), share});
    else
        text = fill(words(TARVIN_TEXT("ConvertMessages", "Kept %1 to %2 of the source's %3 (%4 %)")),
                    {seconds(from), seconds(from + kept), seconds(total), share});
    if (k.keep == Keep::Whole && k.length > k.limit) {
        //: Follows "Kept ... (45 %)"
        text +=
            fill(words(TARVIN_TEXT("ConvertMessages", ", sampled evenly into %1 frames: it plays %2 times as fast.")),
                 {std::to_string(k.limit), times(double(k.length) / double(k.limit))});
    } else if (k.keep == Keep::PingPong) {
        //: Follows "Kept ... (45 %)"
        text += words(TARVIN_TEXT("ConvertMessages", ", played forward and back."));
    } else {
        //: Follows "Kept ... (45 %)"
        text += words(TARVIN_TEXT("ConvertMessages", " at its speed."));
        if (k.length > k.limit)
            text += fill(words(TARVIN_TEXT("ConvertMessages", " Sampled evenly, the whole of it would play %1 times as "
                                                              "fast.")),
                         {times(double(k.length) / double(k.limit))});
    }
    return text;
}

// The same for a timeline of count output frames; empty when all of it is kept at its speed.
inline std::string keptText(std::size_t count, std::size_t limit, const convert::TimeChoice& choice,
                            Translate translation = english)
{
    const std::optional<convert::KeptTime> kept = convert::keptTime(count, limit, choice);
    return kept ? keptText(*kept, translation) : std::string();
}

// The "Warning:" texts: frames were left out.
inline std::vector<std::string> convertWarnings(const convert::Result& result, Translate translation = english)
{
    if (!result.cut)
        return {};
    if (!result.allFrames)
        return {translation("Messages", frameLimitText(result.fullSize))};
    return {fill(translation("ConvertMessages", TARVIN_TEXT("ConvertMessages", "Frame limit exceed: a file holds at "
                                                                               "most %1 frames.\n\rSome frame(s) was "
                                                                               "not added")),
                 {std::to_string(result.frameLimit)})};
}

// What the user should know that is no fault: how much of the source's time was kept, then more frames
// than the phones show.
inline std::vector<std::string> convertNotes(const convert::Result& result, Translate translation = english)
{
    std::vector<std::string> notes;
    if (result.kept)
        notes.push_back(keptText(*result.kept, translation));
    const auto phoneLimit = static_cast<std::size_t>(result.fullSize ? fullSizeFrameLimit : smallFrameLimit);
    if (result.allFrames && result.frames.size() > phoneLimit)
        notes.push_back(fill(translation("ConvertMessages", TARVIN_TEXT("ConvertMessages", "The phones may not show "
                                                                                           "more than %1 frames (this "
                                                                                           "has %2).")),
                             {std::to_string(phoneLimit), std::to_string(result.frames.size())}));
    return notes;
}

}  // namespace tarvin
