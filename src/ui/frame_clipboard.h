#pragma once

// Frames on the clipboard, for another window or another run of the program: their codes as the
// records store them, with the frame size, the coding and the colour table that give them meaning.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/animation.h"

namespace tarvin {

inline constexpr const char* framesMimeType = "application/x-tarvin-frames";

struct ClipboardFrames {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    ColourMode mode = ColourMode::Colour8;
    std::vector<Colour> palette;
    std::vector<CodedFrame> frames;
};

// The frames of doc at these indices, in that order.
ClipboardFrames clipboardFrames(const Animation& doc, const std::vector<int>& indices);

QByteArray packFrames(const ClipboardFrames& frames);
// Nothing for bytes that are not frames as packFrames writes them; the clipboard is anyone's to fill.
std::optional<ClipboardFrames> unpackFrames(const QByteArray& bytes);

// An animation of the frames, to decode them by.
Animation animationOf(const ClipboardFrames& frames);

// Whether the frames mean the same in doc as they are: its size and coding, and a colour table that
// begins with theirs.
bool fitsAsTheyAre(const ClipboardFrames& frames, const Animation& doc);

}  // namespace tarvin
