#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/colour.h"

namespace tarvin {

// One coded frame: its run-length code exactly as stored in its file record.
struct img {
    std::vector<std::uint8_t> data;
    std::int32_t size = 0;

    // The frame's code: its first size bytes (every frame holds them all).
    std::span<const std::uint8_t> code() const
    {
        return std::span<const std::uint8_t>(data).first(static_cast<std::size_t>(size));
    }
};

// A record can carry at most this many coded bytes.
inline constexpr std::int32_t maxFrameSize = 65535;
// currentFrame and lastFrame are bytes.
inline constexpr int maxFrames = 256;
// The file's header, and the head of each record before its coded bytes: what totalSize counts besides them.
inline constexpr std::size_t headerSize = 18;
inline constexpr std::size_t recordHeadSize = 4;

enum class ColourMode { Colour8, Colour16, Palette };

// What the reader and the palette builder hand to the window; the core never knows about labels.
class DocumentListener {
public:
    virtual ~DocumentListener() = default;
    virtual void dimensionsText(const std::string& text) { (void)text; }
    virtual void loopFlag(bool loop) { (void)loop; }
    virtual void coloursText(const std::string& text) { (void)text; }
};

// The one animation being viewed or edited.
class Animation {
public:
    std::vector<img> frames;
    std::uint8_t currentFrame = 0;
    std::uint8_t lastFrame = 0;
    std::uint8_t frameWidth = 0;
    std::uint8_t frameHeight = 0;
    bool paletteMode = false;
    bool highColour = false;
    std::vector<Colour> palette;
    std::int32_t totalSize = 0;
    bool stopRequested = false;

    void clearAnimation();
    void previousFrame();
    void nextFrame();
    void deleteCurrentFrame();
    void insertFrameAfterCurrent();
    // Takes the frame at `from` out and puts it back at `to` (both frame numbers from 0, within the
    // frames), the others closing up; the moved frame becomes current. totalSize and lastFrame stay.
    void moveFrame(int from, int to);
    // A copy of the current frame after it, made current; nothing when the animation is empty or full.
    void duplicateCurrentFrame();

    // Palette mode is tested first, as everywhere.
    ColourMode colourMode() const;
    bool empty() const { return frames.empty(); }
    int frameCount() const { return empty() ? 0 : lastFrame + 1; }
    const img& current() const { return frames.at(currentFrame); }
};

// "8bit", "16bit" or, in palette mode, the number of colours.
std::string coloursLabel(const Animation& doc);
// "128x128"
std::string dimensionsLabel(int width, int height);

}  // namespace tarvin
