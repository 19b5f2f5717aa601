#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/colour.h"
#include "document/frame_bytes.h"

namespace tarvin {

// One coded frame: its run-length code exactly as stored in its file record.
struct CodedFrame {
    FrameBytes data;
    std::int32_t size = 0;

    // A frame of exactly these bytes.
    static CodedFrame of(FrameBytes code)
    {
        const auto size = static_cast<std::int32_t>(code.size());
        return CodedFrame{std::move(code), size};
    }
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

// What the frames hold: 8-bit colour codes, 16-bit colour codes or one-byte palette indices.
enum class ColourMode { Colour8, Colour16, Palette };

// What the reader and the palette builder hand to the window; the core never knows about labels.
class DocumentListener {
public:
    virtual ~DocumentListener() = default;
    virtual void dimensionsText(const std::string& text) { (void)text; }
    virtual void loopFlag(bool loop) { (void)loop; }
    virtual void coloursText(const std::string& text) { (void)text; }
};

// The one animation being viewed or edited. While it holds frames, currentFrame is one of them.
class Animation {
public:
    const std::vector<CodedFrame>& frames() const { return frames_; }
    const CodedFrame& frame(int index) const { return frames_.at(static_cast<std::size_t>(index)); }
    const CodedFrame& current() const { return frames_.at(currentFrame_); }
    bool empty() const { return frames_.empty(); }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    std::uint8_t currentFrame() const { return currentFrame_; }
    // The frame count minus 1; 0 for an empty animation, where no frame index means anything.
    std::uint8_t lastFrame() const { return empty() ? 0 : static_cast<std::uint8_t>(frames_.size() - 1); }
    std::uint8_t frameWidth() const { return frameWidth_; }
    std::uint8_t frameHeight() const { return frameHeight_; }
    ColourMode colourMode() const { return mode_; }
    const std::vector<Colour>& palette() const { return palette_; }
    // The size shown to the user: a file's size as it was read, or the header alone for a new animation,
    // with each frame's record added since and each deleted one taken off.
    std::int32_t totalSize() const;
    // What the size label shows: totalSize with the colour table's record as it stands, which a new
    // palette animation holds only in the file it is saved to; so the label agrees with that file.
    std::int32_t shownSize() const;

    // Empties the frames and the palette; the rest, totalSize with it, stays until the next start or read.
    void clearAnimation();
    // A new animation without frames: currentFrame 0, totalSize the header alone. The palette stays.
    void startAnimation(std::uint8_t width, std::uint8_t height, ColourMode mode);
    // The steps of reading a file: the header's size and mode first, the records once all are read.
    void setFrameSize(std::uint8_t width, std::uint8_t height);
    void setColourMode(ColourMode mode);
    // The frames and palette of a file of fileSize bytes, the first frame current.
    void loadFrames(std::vector<CodedFrame> frames, std::vector<Colour> palette, std::int32_t fileSize);
    void setPalette(std::vector<Colour> palette) { palette_ = std::move(palette); }

    // An index outside the frames is ignored.
    void setCurrentFrame(int index);
    void previousFrame();
    void nextFrame();
    void deleteCurrentFrame();
    // Puts the frame right after the current one and makes it current; nothing when the animation is
    // empty or full.
    void insertFrameAfterCurrent(CodedFrame frame);
    // Puts the frame after the last one and makes it current; nothing when the animation is full.
    void appendFrame(CodedFrame frame);
    // Takes the frame at `from` out and puts it back at `to` (both frame numbers from 0, within the
    // frames), the others closing up; the moved frame becomes current. totalSize stays.
    void moveFrame(int from, int to);
    // A copy of the current frame after it, made current; nothing when the animation is empty or full.
    void duplicateCurrentFrame();
    // The frames [first, first + count) become `with` (undo and redo); currentFrame stays, or becomes the
    // last frame when there is no such frame any more.
    void replaceFrames(int first, int count, std::vector<CodedFrame> with);

private:
    std::vector<CodedFrame> frames_;
    std::vector<Colour> palette_;
    // What totalSize counts besides the frames' records: the header, and in a file read the palette
    // record and any bytes after the last record.
    std::int32_t otherBytes_ = 0;
    // The colour table's record within otherBytes_: as a file had it, none in a new animation.
    std::int32_t countedPaletteBytes_ = 0;
    std::uint8_t currentFrame_ = 0;
    std::uint8_t frameWidth_ = 0;
    std::uint8_t frameHeight_ = 0;
    ColourMode mode_ = ColourMode::Colour8;
};

// "8bit", "16bit" or, in palette mode, the number of colours.
std::string coloursLabel(const Animation& doc);
// "128x128"
std::string dimensionsLabel(int width, int height);

}  // namespace tarvin
