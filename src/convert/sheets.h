#pragma once

// Sprite sheets as a source: where the frames lie in one picture, from a grid or from the JSON that our
// own sheet export writes beside the picture (share/sprite_sheet.h), so that an exported sheet, edited in
// a paint program, converts back to the same frames.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/fit.h"
#include "convert/sources.h"
#include "document/argb_picture.h"

namespace tarvin::convert {

struct SheetCut {
    std::string picture;          // the sheet's picture, beside the JSON
    std::vector<PixelBox> cells;  // in the order the frames play
    std::vector<int> delays;      // ms, one a cell
    bool repeats = true;
};

// Whether the file's name makes it a sheet's JSON (".json").
bool isSheetJson(const std::string& fileName);

// The frames the JSON names. Throws PictureError when it is no sheet's JSON, FileError when it cannot be
// read.
SheetCut readSheetJson(const std::string& fileName);
// The same from the JSON's text; fileName names the file in errors and places the picture beside it.
SheetCut sheetCutOf(std::string_view text, const std::string& fileName);

// The cells of a grid over a sheet of this size, row by row; a remainder past the last whole cell is
// left out. Throws PictureError (naming fileName) for a grid that holds no cell.
std::vector<PixelBox> gridCells(Size sheet, const SheetGrid& grid, const std::string& fileName);

// Throws PictureError for a cell that does not lie within the sheet.
void checkCells(Size sheet, const std::vector<PixelBox>& cells, const std::string& fileName);

}  // namespace tarvin::convert
