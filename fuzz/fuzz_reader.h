#pragma once

// One of our picture readers on any bytes: it refuses them (ReadError) or gives frames of the size it
// said, within the limits; never a crash, a leak or a read out of bounds.

#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "readers/frame_reader.h"

namespace tarvin::fuzz {

// Small limits keep every run short; the bounds are checked all the same.
inline constexpr readers::Limits fuzzLimits{
    .maxSide = 4096, .maxPixels = 1u << 20, .maxFrames = 300, .maxFileBytes = 1u << 20};

template <typename Open> int readAll(const std::uint8_t* data, std::size_t size, Open open)
{
    try {
        const std::unique_ptr<readers::FrameReader> reader =
            open(readers::memoryBytes(std::vector<std::uint8_t>(data, data + size)));
        const int width = reader->width(), height = reader->height();
        check(width > 0 && height > 0, "a canvas of pixels");
        check(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= fuzzLimits.maxPixels,
              "the canvas within the limit");
        const std::optional<std::vector<int>> delays = reader->delays();
        check(!delays || delays->size() <= fuzzLimits.maxFrames, "the frames within the limit");
        readers::Frame frame;
        std::size_t frames = 0;
        std::uint32_t sum = 0;
        while (reader->next(frame)) {
            check(frame.width == width && frame.height == height, "every frame the canvas");
            // Every pixel is read, so that a short buffer shows.
            for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i)
                sum += frame.pixels[i];
            ++frames;
            check(frames <= fuzzLimits.maxFrames, "no more frames than the limit");
        }
        check(!delays || frames <= delays->size(), "no more frames than announced");
        (void)sum;
    } catch (const readers::ReadError&) {
    }
    return 0;
}

}  // namespace tarvin::fuzz
