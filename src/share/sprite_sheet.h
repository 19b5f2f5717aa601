#pragma once

// All frames in one picture, in a grid filled row by row from the top left, and beside it the frame
// rectangles as JSON in the array form sprite tools read:
//
//   {"frames": [{"filename": "logo[1].png", "frame": {"x": 0, "y": 0, "w": 128, "h": 128}, "rotated": false,
//                "trimmed": false, "spriteSourceSize": {...}, "sourceSize": {"w": 128, "h": 128},
//                "duration": 150}, ...],
//    "meta": {"app": "Tarvin", "image": "logo.png", "format": "RGB888" or "I8",
//             "size": {"w": 1152, "h": 128}, "scale": "1", "loop": true}}

#include <cstdint>
#include <string>
#include <vector>

#include "coding/picture.h"
#include "document/animation.h"
#include "document/work_progress.h"

namespace tarvin {

// The largest sheet made, in pixels (a 1 GB picture at 32 bits per pixel).
inline constexpr std::int64_t maxSheetPixels = std::int64_t{1} << 28;

struct SheetLayout {
    int columns = 0, rows = 0;
    int cellWidth = 0, cellHeight = 0;
    int width() const { return columns * cellWidth; }
    int height() const { return rows * cellHeight; }
};

// columns 0 (or more than there are frames) puts all frames in one row. A sheet over maxSheetPixels is
// a FileError (CannotStore) naming nameForErrors.
SheetLayout sheetLayout(const Animation& doc, int scale, int columns, const std::string& nameForErrors);

// The sheet: indexed with the frames' colour table for 8-bit and palette animations, Rgb32 otherwise;
// cells without a frame are black. progress, if any, counts a step a frame.
Picture sheetPicture(const Animation& doc, int scale, const SheetLayout& layout, WorkProgress* progress = nullptr);

// The JSON beside it; imageName is the sheet's file name as the JSON names it, frameNames one per frame.
std::vector<std::uint8_t> sheetJson(const Animation& doc, bool loop, int scale, const SheetLayout& layout,
                                    const std::string& imageName, const std::vector<std::string>& frameNames);

}  // namespace tarvin
