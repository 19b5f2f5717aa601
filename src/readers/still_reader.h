#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "readers/frame_reader.h"

namespace tarvin::readers {

// A picture of one frame, decoded on the first next(): what the still formats' readers share.
class StillReader : public FrameReader {
public:
    int width() const final { return width_; }
    int height() const final { return height_; }
    bool animated() const final { return false; }
    bool repeats() const final { return false; }
    std::optional<std::vector<int>> delays() final { return std::vector<int>{0}; }

    bool next(Frame& frame) final
    {
        if (done_)
            return false;
        done_ = true;
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        decode(pixels_.data());
        frame = Frame{width_, height_, pixels_.data(), 0};
        return true;
    }

protected:
    void setSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    // Fills width() x height() pixels, row by row; throws ReadError for a damaged picture.
    virtual void decode(std::uint32_t* pixels) = 0;

private:
    int width_ = 0, height_ = 0;
    bool done_ = false;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace tarvin::readers
