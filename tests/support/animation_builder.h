#pragma once

// Animations put together for tests, fuzz seeds and benchmarks through the document's own operations:
//
//   Animation doc = AnimationBuilder().size(2, 1).mode(ColourMode::Colour16).frame({0x02, 0x00, 0x00}).build();

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/animation.h"

namespace tarvin::support {

class AnimationBuilder {
public:
    AnimationBuilder& size(int width, int height)
    {
        width_ = static_cast<std::uint8_t>(width);
        height_ = static_cast<std::uint8_t>(height);
        return *this;
    }
    AnimationBuilder& mode(ColourMode mode)
    {
        mode_ = mode;
        return *this;
    }
    AnimationBuilder& palette(std::vector<Colour> palette)
    {
        palette_ = std::move(palette);
        return *this;
    }
    // A frame of exactly these bytes, after the others.
    AnimationBuilder& frame(std::vector<std::uint8_t> code) { return frame(CodedFrame::of(std::move(code))); }
    // A frame as given, its size and bytes free to disagree.
    AnimationBuilder& frame(CodedFrame frame)
    {
        frames_.push_back(std::move(frame));
        return *this;
    }
    AnimationBuilder& current(int index)
    {
        current_ = index;
        return *this;
    }
    // As read from a file of this many bytes; without it, a new animation's count: the header and
    // each frame's record.
    AnimationBuilder& totalSize(std::int32_t bytes)
    {
        totalSize_ = bytes;
        return *this;
    }

    Animation build() const
    {
        Animation doc;
        if (totalSize_) {
            doc.setFrameSize(width_, height_);
            doc.setColourMode(mode_);
            doc.loadFrames(frames_, palette_, *totalSize_);
        } else {
            doc.startAnimation(width_, height_, mode_);
            doc.setPalette(palette_);
            for (const CodedFrame& frame : frames_)
                doc.appendFrame(frame);
        }
        doc.setCurrentFrame(current_);
        return doc;
    }

private:
    std::uint8_t width_ = 0;
    std::uint8_t height_ = 0;
    ColourMode mode_ = ColourMode::Colour8;
    std::vector<Colour> palette_;
    std::vector<CodedFrame> frames_;
    int current_ = 0;
    std::optional<std::int32_t> totalSize_;
};

}  // namespace tarvin::support
