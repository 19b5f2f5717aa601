#include "drawing/pixel_ops.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarvin::drawing {

PixelRect setPixel(CodePlane& plane, Point at, Unit unit)
{
    PixelRect reached;
    if (plane.contains(at)) {
        plane.set(at, unit);
        reached.add(at);
    }
    return reached;
}

PixelRect drawLine(CodePlane& plane, Point from, Point to, Unit unit)
{
    // From the upper end (the left one on a row): the halfway pixels do not depend on the direction
    // the user dragged in.
    if (to.y < from.y || (to.y == from.y && to.x < from.x))
        std::swap(from, to);
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    PixelRect reached;
    for (Point p = from;;) {
        reached.add(setPixel(plane, p, unit));
        if (p == to)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
    return reached;
}

PixelRect drawRectangle(CodePlane& plane, Point corner, Point opposite, Unit unit, bool filled)
{
    // Only the part inside the plane is walked: a corner far outside costs nothing.
    const int left = std::min(corner.x, opposite.x);
    const int right = std::max(corner.x, opposite.x);
    const int top = std::min(corner.y, opposite.y);
    const int bottom = std::max(corner.y, opposite.y);
    PixelRect reached;
    for (int y = std::max(top, 0); y <= std::min(bottom, plane.height() - 1); ++y) {
        const bool edgeRow = y == top || y == bottom;
        for (int x = std::max(left, 0); x <= std::min(right, plane.width() - 1); ++x) {
            if (filled || edgeRow || x == left || x == right)
                reached.add(setPixel(plane, Point{x, y}, unit));
        }
    }
    return reached;
}

PixelRect floodFill(CodePlane& plane, Point seed, Unit unit, const ShownColours& colours)
{
    PixelRect reached;
    if (!plane.contains(seed))
        return reached;
    const Colour region = colours.of(plane.at(seed));
    // Marked when first reached: the new unit may show in the region's colour, so the colour alone
    // does not tell what is done.
    std::vector<bool> seen(plane.units().size(), false);
    const auto mark = [&](Point p) {
        const std::size_t i =
            static_cast<std::size_t>(p.y) * static_cast<std::size_t>(plane.width()) + static_cast<std::size_t>(p.x);
        if (seen[i])
            return false;
        seen[i] = true;
        return true;
    };
    std::vector<Point> pending{seed};
    mark(seed);
    while (!pending.empty()) {
        const Point p = pending.back();
        pending.pop_back();
        plane.set(p, unit);
        reached.add(p);
        for (const Point next : {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1}, Point{p.x, p.y + 1}})
            if (plane.contains(next) && colours.of(plane.at(next)) == region && mark(next))
                pending.push_back(next);
    }
    return reached;
}

std::optional<Unit> pickUnit(const CodePlane& plane, Point at)
{
    if (!plane.contains(at))
        return std::nullopt;
    return plane.at(at);
}

}  // namespace tarvin::drawing
