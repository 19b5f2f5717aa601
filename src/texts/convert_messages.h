#pragma once

// The converter's results as the window's dialog and tarvin-cli word them, beside texts/messages.h.

#include <string>
#include <vector>

#include "convert/convert.h"
#include "texts/messages.h"

namespace tarvin {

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

// What the user should know that is no fault: the converter's own notes, then more frames than the
// phones show.
inline std::vector<std::string> convertNotes(const convert::Result& result)
{
    std::vector<std::string> notes = result.notes;
    const auto phoneLimit = static_cast<std::size_t>(result.fullSize ? fullSizeFrameLimit : smallFrameLimit);
    if (result.allFrames && result.frames.size() > phoneLimit)
        notes.push_back("The phones may not show more than " + std::to_string(phoneLimit) + " frames (this has "
                        + std::to_string(result.frames.size()) + ").");
    return notes;
}

}  // namespace tarvin
