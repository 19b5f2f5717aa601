#include "drawing/code_plane.h"

#include <algorithm>

#include "coding/encoder.h"

namespace tarvin::drawing {

void PixelRect::add(Point p)
{
    if (empty()) {
        *this = PixelRect{p.x, p.y, p.x, p.y};
        return;
    }
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
}

void PixelRect::add(const PixelRect& other)
{
    if (other.empty())
        return;
    add(Point{other.left, other.top});
    add(Point{other.right, other.bottom});
}

CodePlane::CodePlane(int width, int height, ColourMode mode, Unit fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), mode_(mode),
      units_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill)
{ }

CodePlane decodePlane(std::span<const std::uint8_t> code, ColourMode mode, int width, int height, Unit black)
{
    CodePlane plane(width, height, mode, black);
    const std::size_t unitBytes = mode == ColourMode::Colour16 ? 2 : 1;
    const auto unitAt = [&](std::size_t p) {
        return unitBytes == 2 ? static_cast<Unit>(code[p] | code[p + 1] << 8) : Unit{code[p]};
    };
    const std::size_t pixels = plane.units().size();
    const std::size_t end = code.size();
    std::size_t p = 0;
    std::size_t n = 0;
    const auto put = [&](Unit unit) {
        plane.set(Point{static_cast<int>(n % static_cast<std::size_t>(width)),
                        static_cast<int>(n / static_cast<std::size_t>(width))},
                  unit);
        ++n;
    };
    while (p + 1 < end && n < pixels) {
        const unsigned c = code[p++];
        if (c >= 0x80) {  // 1nnnnnnn: 256 - c units follow
            const std::size_t count = std::min({std::size_t{256 - c}, (end - p) / unitBytes, pixels - n});
            for (std::size_t k = 0; k < count; ++k, p += unitBytes)
                put(unitAt(p));
        } else {  // 0nnnnnnn: one unit, c times
            if (end - p < unitBytes)
                break;
            const Unit unit = unitAt(p);
            for (std::size_t k = std::min(std::size_t{c}, pixels - n); k > 0; --k)
                put(unit);
            p += unitBytes;
        }
    }
    return plane;
}

std::vector<std::uint8_t> encodePlane(const CodePlane& plane)
{
    const std::span<const Unit> units = plane.units();
    if (plane.mode() == ColourMode::Colour16)
        return encodeUnits16(units);
    std::vector<std::uint8_t> bytes(units.size());
    std::transform(units.begin(), units.end(), bytes.begin(), [](Unit u) { return static_cast<std::uint8_t>(u); });
    return encodeUnits8(bytes);
}

}  // namespace tarvin::drawing
