#pragma once

// A frame as its coding holds it: one unit per pixel in scan order, the 8-bit code, the 16-bit code
// or the palette index, as the run-length code stores it. Drawing changes units, never colours, so
// the frame coded again holds exactly what was drawn.

#include <cstdint>
#include <span>
#include <vector>

#include "document/animation.h"

namespace tarvin::drawing {

using Unit = std::uint16_t;

struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// The pixels a change reached, left to right and top to bottom inclusive; empty while right < left.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool empty() const { return right < left || bottom < top; }
    void add(Point p);
    void add(const PixelRect& other);

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class CodePlane {
public:
    CodePlane() = default;
    CodePlane(int width, int height, ColourMode mode, Unit fill);

    int width() const { return width_; }
    int height() const { return height_; }
    ColourMode mode() const { return mode_; }
    bool contains(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_; }
    // For a point inside the plane.
    Unit at(Point p) const { return units_[index(p)]; }
    void set(Point p, Unit unit) { units_[index(p)] = unit; }
    std::span<const Unit> units() const { return units_; }

    friend bool operator==(const CodePlane&, const CodePlane&) = default;

private:
    std::size_t index(Point p) const
    {
        return static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(p.x);
    }

    int width_ = 0;
    int height_ = 0;
    ColourMode mode_ = ColourMode::Colour8;
    std::vector<Unit> units_;
};

// The units of code laid out as the decoder lays out its pixels: a last byte alone is no run, a run
// cut short keeps its whole units, and the pixels no run reaches hold black.
CodePlane decodePlane(std::span<const std::uint8_t> code, ColourMode mode, int width, int height, Unit black);
// The plane's run-length code, by the frame encoder.
std::vector<std::uint8_t> encodePlane(const CodePlane& plane);

}  // namespace tarvin::drawing
