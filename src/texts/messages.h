#pragma once

// The texts the window and tarvin-cli show for what the core reports: message box captions and texts,
// and the colours label's overflow. Here and nowhere else; they stay as the users know them, word for
// word. "\n\r" breaks lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "coding/palette_change.h"
#include "document/animation.h"
#include "pictures/import.h"

namespace tarvin {

inline constexpr const char* errorCaption = "Error:";
inline constexpr const char* warningCaption = "Warning:";
inline constexpr const char* tooLargeText = "Wrong picture dimensions(WxH)!.";
inline constexpr const char* wrongSizeText = "Wrong picture dimensions(WxH)! No frame was added.";
inline constexpr const char* fullSizeLimitText = "Frame limit exceed:\n\rFor fullscreen animations there must "
                                                 "be\n\rless than 9 frames.\n\rSome frame(s) was not added";
inline constexpr const char* smallSizeLimitText = "Frame limit exceed:\n\rFor non-fullscreen animations\n\rthere must "
                                                  "beless than 6 frames.\n\rSome frame(s) was not added";
// What the colours label shows after the count when a colour found the colour table full.
inline constexpr const char* paletteCutText = "[cutted!]";

inline const char* frameLimitText(bool fullSize)
{
    return fullSize ? fullSizeLimitText : smallSizeLimitText;
}

// A frame record holds at most 65535 bytes; an animation read from a file can be large enough to exceed it.
inline std::string frameTooLargeText(std::int32_t size)
{
    return "Frame too large: the picture codes to " + std::to_string(size) + " bytes,\n\rmore than the "
           + std::to_string(maxFrameSize) + " a frame can hold.\n\rNo frame was added.";
}

inline const char* noticeCaption(const ImportNotice& notice)
{
    return notice.problem == ImportProblem::FrameLimit ? warningCaption : errorCaption;
}

inline std::string noticeText(const ImportNotice& notice)
{
    switch (notice.problem) {
    case ImportProblem::PictureTooLarge: return tooLargeText;
    case ImportProblem::WrongSize: return wrongSizeText;
    case ImportProblem::FrameLimit: return frameLimitText(notice.fullSize);
    case ImportProblem::FrameTooLarge: return frameTooLargeText(notice.codedSize);
    }
    return {};
}

// The colours label after a palette change, for a palette of `colours` entries: "37", "256[cutted!]";
// none when the label stays.
inline std::optional<std::string> paletteLabel(PaletteChange change, std::size_t colours)
{
    switch (change) {
    case PaletteChange::None: return std::nullopt;
    case PaletteChange::Grew: return std::to_string(colours);
    case PaletteChange::Overflow: return std::to_string(colours) + paletteCutText;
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
