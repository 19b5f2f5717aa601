#pragma once

// Pictures of 0xAARRGGBB pixels: straight (not premultiplied) alpha, one native 32-bit word a pixel,
// rows from the top without padding. What the readers decode and the conversion carries; the layout of
// QImage's ARGB32, so that the code that has Qt anyway wraps one in the other.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tarvin {

inline constexpr std::uint32_t argb(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return (std::uint32_t{alpha} << 24) | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}
inline constexpr std::uint8_t alphaOf(std::uint32_t v)
{
    return static_cast<std::uint8_t>(v >> 24);
}
inline constexpr std::uint8_t redOf(std::uint32_t v)
{
    return static_cast<std::uint8_t>(v >> 16);
}
inline constexpr std::uint8_t greenOf(std::uint32_t v)
{
    return static_cast<std::uint8_t>(v >> 8);
}
inline constexpr std::uint8_t blueOf(std::uint32_t v)
{
    return static_cast<std::uint8_t>(v);
}

// Pixels owned elsewhere (a reader's canvas, a picture), valid as long as they are.
struct ArgbView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    bool isNull() const { return pixels == nullptr || width <= 0 || height <= 0; }
    const std::uint32_t* row(int y) const
    {
        return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
};

// A rectangle of pixels: its top left corner and its size.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

class ArgbPicture {
public:
    ArgbPicture() = default;
    // Every pixel transparent black.
    ArgbPicture(int width, int height)
        : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u)
    { }
    // A copy of the pixels.
    explicit ArgbPicture(ArgbView view)
        : width_(view.isNull() ? 0 : view.width), height_(view.isNull() ? 0 : view.height),
          pixels_(view.pixels, view.pixels + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_))
    { }

    int width() const { return width_; }
    int height() const { return height_; }
    bool isNull() const { return pixels_.empty(); }

    std::uint32_t* pixels() { return pixels_.data(); }
    const std::uint32_t* pixels() const { return pixels_.data(); }
    std::uint32_t* row(int y) { return pixels_.data() + offset(0, y); }
    const std::uint32_t* row(int y) const { return pixels_.data() + offset(0, y); }
    std::uint32_t pixel(int x, int y) const { return pixels_[offset(x, y)]; }
    void setPixel(int x, int y, std::uint32_t v) { pixels_[offset(x, y)] = v; }

    ArgbView view() const { return ArgbView{pixels_.data(), width_, height_}; }
    operator ArgbView() const { return view(); }  // NOLINT: a picture goes wherever a view is taken

    // The part under rect, which must lie within the picture.
    ArgbPicture copy(const PixelBox& rect) const
    {
        if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.width > width_ - rect.x
            || rect.height > height_ - rect.y)
            throw std::out_of_range("a rectangle outside the picture");
        ArgbPicture part(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y) {
            const std::uint32_t* from = row(rect.y + y) + rect.x;
            std::copy(from, from + rect.width, part.row(y));
        }
        return part;
    }

    friend bool operator==(const ArgbPicture&, const ArgbPicture&) = default;

private:
    std::size_t offset(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace tarvin
