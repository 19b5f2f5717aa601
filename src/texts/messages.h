#pragma once

// The texts the window and tarvin-cli show for what the core reports: message box captions and texts,
// and the colours label's overflow. Here and nowhere else; they stay as the users know them, word for
// word. "\n\r" breaks lines. The window shows them translated (texts/translate.h), the tool as they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "coding/palette_change.h"
#include "document/animation.h"
#include "pictures/import.h"
#include "texts/translate.h"

namespace tarvin {

inline constexpr const char* errorCaption = TARVIN_TEXT("Messages", "Error:");
inline constexpr const char* warningCaption = TARVIN_TEXT("Messages", "Warning:");
inline constexpr const char* tooLargeText = TARVIN_TEXT("Messages", "Wrong picture dimensions(WxH)!.");
inline constexpr const char* wrongSizeText =
    TARVIN_TEXT("Messages", "Wrong picture dimensions(WxH)! No frame was added.");
inline constexpr const char* fullSizeLimitText =
    TARVIN_TEXT("Messages", "Frame limit exceed:\n\rFor fullscreen animations there must be\n\rless than 9 "
                            "frames.\n\rSome frame(s) was not added");
inline constexpr const char* smallSizeLimitText =
    TARVIN_TEXT("Messages", "Frame limit exceed:\n\rFor non-fullscreen animations\n\rthere must beless than 6 "
                            "frames.\n\rSome frame(s) was not added");
// What the colours label shows after the count when a colour found the colour table full.
inline constexpr const char* paletteCutText = TARVIN_TEXT("Messages", "[cutted!]");

inline const char* frameLimitText(bool fullSize)
{
    return fullSize ? fullSizeLimitText : smallSizeLimitText;
}

// A frame record holds at most 65535 bytes; an animation read from a file can be large enough to exceed it.
inline std::string frameTooLargeText(std::int32_t size, Translate translation = english)
{
    return fill(translation("Messages", TARVIN_TEXT("Messages", "Frame too large: the picture codes to %1 bytes,\n\r"
                                                                "more than the %2 a frame can hold.\n\rNo frame was "
                                                                "added.")),
                {std::to_string(size), std::to_string(maxFrameSize)});
}

inline const char* noticeCaption(const ImportNotice& notice)
{
    return notice.problem == ImportProblem::FrameLimit ? warningCaption : errorCaption;
}

inline std::string noticeText(const ImportNotice& notice, Translate translation = english)
{
    switch (notice.problem) {
    case ImportProblem::PictureTooLarge: return translation("Messages", tooLargeText);
    case ImportProblem::WrongSize: return translation("Messages", wrongSizeText);
    case ImportProblem::FrameLimit: return translation("Messages", frameLimitText(notice.fullSize));
    case ImportProblem::FrameTooLarge: return frameTooLargeText(notice.codedSize, translation);
    }
    return {};
}

// The colours label after a palette change, for a palette of `colours` entries: "37", "256[cutted!]";
// none when the label stays.
inline std::optional<std::string> paletteLabel(PaletteChange change, std::size_t colours,
                                               Translate translation = english)
{
    switch (change) {
    case PaletteChange::None: return std::nullopt;
    case PaletteChange::Grew: return std::to_string(colours);
    case PaletteChange::Overflow: return std::to_string(colours) + translation("Messages", paletteCutText);
    }
    return std::nullopt;
}

// tarvin-cli's warning for what the window shows in its colours label when the colour table was full.
inline std::string paletteCutWarning(const std::string& label)
{
    return "Colors: " + label
           + "\n\rThe colour table holds 256 colours; pixels of further colours use its first colour.";
}

}  // namespace tarvin
