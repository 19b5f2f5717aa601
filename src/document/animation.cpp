#include "document/animation.h"

#include <algorithm>
#include <utility>

namespace tarvin {
namespace {

constexpr auto recordHead = static_cast<std::int32_t>(recordHeadSize);

std::int32_t recordBytes(const std::vector<CodedFrame>& frames)
{
    std::int32_t bytes = 0;
    for (const CodedFrame& frame : frames)
        bytes += frame.size + recordHead;
    return bytes;
}

std::int32_t paletteRecordBytes(const std::vector<Colour>& palette)
{
    return recordHead + 2 * static_cast<std::int32_t>(palette.size());
}

}  // namespace

std::int32_t Animation::totalSize() const
{
    return otherBytes_ + recordBytes(frames_);
}

std::int32_t Animation::shownSize() const
{
    if (mode_ != ColourMode::Palette)
        return totalSize();
    return totalSize() - countedPaletteBytes_ + paletteRecordBytes(palette_);
}

void Animation::clearAnimation()
{
    otherBytes_ = totalSize();
    frames_.clear();
    palette_.clear();
}

void Animation::startAnimation(std::uint8_t width, std::uint8_t height, ColourMode mode)
{
    frames_.clear();
    frameWidth_ = width;
    frameHeight_ = height;
    mode_ = mode;
    currentFrame_ = 0;
    otherBytes_ = static_cast<std::int32_t>(headerSize);
    countedPaletteBytes_ = 0;
}

void Animation::setFrameSize(std::uint8_t width, std::uint8_t height)
{
    frameWidth_ = width;
    frameHeight_ = height;
}

void Animation::setColourMode(ColourMode mode)
{
    mode_ = mode;
}

void Animation::loadFrames(std::vector<CodedFrame> frames, std::vector<Colour> palette, std::int32_t fileSize)
{
    frames_ = std::move(frames);
    palette_ = std::move(palette);
    currentFrame_ = 0;
    otherBytes_ = fileSize - recordBytes(frames_);
    countedPaletteBytes_ = mode_ == ColourMode::Palette ? paletteRecordBytes(palette_) : 0;
}

void Animation::setCurrentFrame(int index)
{
    if (index >= 0 && index < frameCount())
        currentFrame_ = static_cast<std::uint8_t>(index);
}

// The window offers stepping only while there are frames; an empty document stays put.
void Animation::previousFrame()
{
    if (empty())
        return;
    currentFrame_ = currentFrame_ == 0 ? lastFrame() : static_cast<std::uint8_t>(currentFrame_ - 1);
}

void Animation::nextFrame()
{
    if (empty())
        return;
    currentFrame_ = currentFrame_ == lastFrame() ? 0 : static_cast<std::uint8_t>(currentFrame_ + 1);
}

void Animation::deleteCurrentFrame()
{
    if (frames_.size() < 2)
        return;  // the only frame is never deleted
    const bool last = currentFrame_ == lastFrame();
    frames_.erase(frames_.begin() + currentFrame_);
    if (last)
        --currentFrame_;
}

void Animation::insertFrameAfterCurrent(CodedFrame frame)
{
    if (empty() || frames_.size() >= static_cast<std::size_t>(maxFrames))
        return;
    frames_.insert(frames_.begin() + currentFrame_ + 1, std::move(frame));
    ++currentFrame_;
}

void Animation::appendFrame(CodedFrame frame)
{
    if (frames_.size() >= static_cast<std::size_t>(maxFrames))
        return;
    frames_.push_back(std::move(frame));
    currentFrame_ = lastFrame();
}

void Animation::moveFrame(int from, int to)
{
    const int count = frameCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    const auto first = frames_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    currentFrame_ = static_cast<std::uint8_t>(to);
}

void Animation::duplicateCurrentFrame()
{
    if (empty())
        return;
    insertFrameAfterCurrent(frames_[currentFrame_]);
}

void Animation::replaceFrames(int first, int count, std::vector<CodedFrame> with)
{
    const int size = frameCount();
    first = std::clamp(first, 0, size);
    count = std::clamp(count, 0, size - first);
    const auto at = frames_.begin() + first;
    frames_.erase(at, at + count);
    frames_.insert(frames_.begin() + first, std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
    if (frames_.size() > static_cast<std::size_t>(maxFrames))
        frames_.resize(static_cast<std::size_t>(maxFrames));
    if (currentFrame_ > lastFrame())
        currentFrame_ = lastFrame();
}

std::string coloursLabel(const Animation& doc)
{
    switch (doc.colourMode()) {
    case ColourMode::Palette: return std::to_string(doc.palette().size());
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
