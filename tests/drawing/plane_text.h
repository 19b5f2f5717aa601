#pragma once

// Planes written as rows of characters, one a pixel, each character standing for a unit:
//
//   planeOf(ColourMode::Colour8, {"..#", ".##"}, {{'.', 0x00}, {'#', 0xFF}})

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "drawing/code_plane.h"

namespace tarvin::drawing::test {

using Legend = std::map<char, Unit>;
using Rows = std::vector<std::string>;

inline CodePlane planeOf(ColourMode mode, const Rows& rows, const Legend& legend)
{
    const int height = static_cast<int>(rows.size());
    const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    CodePlane plane(width, height, mode, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane.set(Point{x, y}, legend.at(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
    return plane;
}

// A unit the legend does not name shows as '?'.
inline Rows rowsOf(const CodePlane& plane, const Legend& legend)
{
    Rows rows;
    for (int y = 0; y < plane.height(); ++y) {
        std::string row;
        for (int x = 0; x < plane.width(); ++x) {
            char shown = '?';
            for (const auto& [c, unit] : legend)
                if (unit == plane.at(Point{x, y}))
                    shown = c;
            row += shown;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tarvin::drawing::test
