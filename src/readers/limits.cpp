#include "readers/frame_reader.h"

namespace tarvin::readers {

void checkCanvas(std::uint64_t width, std::uint64_t height, const Limits& limits)
{
    if (width == 0 || height == 0)
        throw ReadError("a picture without pixels");
    const auto side = static_cast<std::uint64_t>(limits.maxSide);
    if (width > side || height > side || width * height > limits.maxPixels)
        throw ReadError("its " + std::to_string(width) + "x" + std::to_string(height) + " pixels are beyond the "
                        + std::to_string(limits.maxPixels >> 20) + "-megapixel limit, at most "
                        + std::to_string(limits.maxSide) + " across or down");
}

}  // namespace tarvin::readers
