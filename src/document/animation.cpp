/*
 * Edits the list of coded frames in memory and words its size and colours for display. Deleting
 * and duplicating must keep the list, currentFrame, lastFrame and totalSize in step, since
 * frameCount relies on lastFrame and not on the list's length.
 */
#include "document/animation.h"

#include <algorithm>
#include <utility>

namespace tarvin {

void Animation::clearAnimation()
{
    frames.clear();
    palette.clear();
}

// The window offers stepping only while there are frames; an empty document stays put.
void Animation::previousFrame()
{
    if (empty())
        return;
    currentFrame = currentFrame == 0 ? lastFrame : static_cast<std::uint8_t>(currentFrame - 1);
}

void Animation::nextFrame()
{
    if (empty())
        return;
    currentFrame = currentFrame == lastFrame ? 0 : static_cast<std::uint8_t>(currentFrame + 1);
}

void Animation::deleteCurrentFrame()
{
    if (frames.size() < 2)
        return;  // the only frame is never deleted
    // Must come before the erase, after which this index names another frame. A frame of 500 coded
    // bytes takes 504 off the total.
    totalSize -= frames[currentFrame].size + static_cast<std::int32_t>(recordHeadSize);
    frames.erase(frames.begin() + currentFrame);
    // Compared before lastFrame drops: deleting frame 2 of 0..2 makes frame 1 current. Elsewhere
    // the index stays and names the frame that followed.
    if (currentFrame == lastFrame)
        --currentFrame;
    --lastFrame;
}

void Animation::insertFrameAfterCurrent()
{
    // With 256 frames lastFrame is 255, and one more would wrap the byte to 0.
    if (empty() || frames.size() >= static_cast<std::size_t>(maxFrames))
        return;
    frames.insert(frames.begin() + currentFrame + 1, img{});
    ++lastFrame;
    ++currentFrame;
}

void Animation::moveFrame(int from, int to)
{
    const int count = frameCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    const auto first = frames.begin();
    // Rotating just the span between the two places shifts the others by one: moving 1 to 3 turns
    // A B C D into A C D B.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    currentFrame = static_cast<std::uint8_t>(to);
}

void Animation::duplicateCurrentFrame()
{
    if (empty() || frames.size() >= static_cast<std::size_t>(maxFrames))
        return;
    const img copy = frames[currentFrame];
    frames.insert(frames.begin() + currentFrame + 1, copy);
    totalSize += copy.size + static_cast<std::int32_t>(recordHeadSize);
    ++lastFrame;
    ++currentFrame;
}

ColourMode Animation::colourMode() const
{
    if (paletteMode)
        return ColourMode::Palette;
    return highColour ? ColourMode::Colour16 : ColourMode::Colour8;
}

std::string coloursLabel(const Animation& doc)
{
    // Colour8 leaves the switch for the final return, so every path yields a text.
    switch (doc.colourMode()) {
    case ColourMode::Palette: return std::to_string(doc.palette.size());
    case ColourMode::Colour16: return "16bit";
    case ColourMode::Colour8: break;
    }
    return "8bit";
}

std::string dimensionsLabel(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace tarvin
