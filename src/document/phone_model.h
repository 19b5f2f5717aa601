#pragma once

// The two phones an animation is made for, and the rules they bring: the largest picture, how many frames
// the New commands and the converter take, the pause between frames and how frames code their colours.
// Every layer reads them from here.

#include <chrono>

#include "document/animation.h"

namespace tarvin {

struct PhoneModel {
    const char* name;
    // The largest picture the phone shows; an animation of exactly this size is full size.
    int width;
    int height;
    // CF62 frames hold 8-bit or 16-bit colour codes (the first picture's depth chooses), MC60 frames
    // indices into a colour table.
    bool paletteCoding;
};

inline constexpr PhoneModel cf62{"CF62", 128, 128, false};
inline constexpr PhoneModel mc60{"MC60", 101, 80, true};

// Both phones show a full-size animation of up to 9 frames and a smaller one of up to 6.
inline constexpr int fullSizeFrameLimit = 9;
inline constexpr int smallFrameLimit = 6;
// Both show every frame for this pause.
inline constexpr std::chrono::milliseconds framePause{150};
inline constexpr int framePauseMs = static_cast<int>(framePause.count());
// MC60's colour table: at most 256 entries, each channel held in 4 bits.
inline constexpr int paletteColours = 256;
inline constexpr int paletteBitsPerChannel = 4;
// The side of the largest picture of either phone.
inline constexpr int largestPictureSide = cf62.width;

constexpr const PhoneModel& phoneFor(bool paletteMode)
{
    return paletteMode ? mc60 : cf62;
}

// The phone an animation is made for: the colour mode tells.
inline const PhoneModel& phoneOf(const Animation& doc)
{
    return phoneFor(doc.colourMode() == ColourMode::Palette);
}

// The animation's frames are exactly its phone's largest picture.
inline bool isFullSize(const Animation& doc)
{
    const PhoneModel& phone = phoneOf(doc);
    return doc.frameWidth() == phone.width && doc.frameHeight() == phone.height;
}

// The frames the New commands take: 9 for a full-size animation, else 6.
inline int frameLimit(const Animation& doc)
{
    return isFullSize(doc) ? fullSizeFrameLimit : smallFrameLimit;
}

}  // namespace tarvin
