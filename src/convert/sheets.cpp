#include "convert/sheets.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "convert/json_reader.h"
#include "document/file_error.h"
#include "document/phone_model.h"
#include "files/input_file.h"

namespace tarvin::convert {
namespace {

// A sheet's JSON is small: a few hundred bytes a frame.
constexpr std::size_t largestJson = 16u << 20;

}  // namespace

bool isSheetJson(const std::string& fileName)
{
    const std::string extension = std::filesystem::path(fileName).extension().string();
    std::string lower(extension.size(), ' ');
    std::transform(extension.begin(), extension.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == ".json";
}

SheetCut readSheetJson(const std::string& fileName)
{
    const FileBytes bytes = readFileBytes(fileName, largestJson);
    if (bytes.cut)
        throw PictureError(fileName, "a sheet's JSON of over 16 MB");
    return sheetCutOf(std::string_view(reinterpret_cast<const char*>(bytes.bytes.data()), bytes.bytes.size()),
                      fileName);
}

SheetCut sheetCutOf(std::string_view text, const std::string& fileName)
{
    JsonValue root;
    bool parsed = true;
    try {
        root = parseJson(text);
    } catch (const JsonError&) {
        parsed = false;
    }
    const JsonValue& meta = root["meta"];
    const std::string image = meta["image"].toString();
    const std::vector<JsonValue>& frames = root["frames"].items();
    if (!parsed || image.empty() || frames.empty())
        throw PictureError(fileName, "not a sprite sheet's JSON (its \"frames\" and \"meta\".\"image\")");
    SheetCut cut;
    cut.picture = (std::filesystem::path(fileName).parent_path() / image).string();
    cut.repeats = meta["loop"].toBool(true);
    for (const JsonValue& frame : frames) {
        const JsonValue& box = frame["frame"];
        const int w = box["w"].toInt(0), h = box["h"].toInt(0);
        if (w <= 0 || h <= 0)
            throw PictureError(fileName, "frame " + std::to_string(cut.cells.size() + 1) + " has no size");
        cut.cells.push_back(PixelBox{box["x"].toInt(0), box["y"].toInt(0), w, h});
        cut.delays.push_back(std::max(1, frame["duration"].toInt(framePauseMs)));
    }
    return cut;
}

std::vector<PixelBox> gridCells(Size sheet, const SheetGrid& grid, const std::string& fileName)
{
    int columns = grid.columns, rows = grid.rows;
    int width = grid.cellWidth, height = grid.cellHeight;
    if (columns > 0 && rows > 0) {
        width = sheet.width / columns;
        height = sheet.height / rows;
    } else if (width > 0 && height > 0) {
        columns = sheet.width / width;
        rows = sheet.height / height;
    }
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0)
        throw PictureError(fileName, "a sheet of " + std::to_string(sheet.width) + "x" + std::to_string(sheet.height)
                                         + " pixels holds no cell of that grid");
    std::vector<PixelBox> cells;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            cells.push_back(PixelBox{column * width, row * height, width, height});
    return cells;
}

void checkCells(Size sheet, const std::vector<PixelBox>& cells, const std::string& fileName)
{
    const auto within = [](int from, int length, int limit) {
        return from >= 0 && length > 0 && std::int64_t{from} + length <= limit;
    };
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (!within(cells[k].x, cells[k].width, sheet.width) || !within(cells[k].y, cells[k].height, sheet.height))
            throw PictureError(fileName, "frame " + std::to_string(k + 1) + " lies outside the sheet's "
                                             + std::to_string(sheet.width) + "x" + std::to_string(sheet.height)
                                             + " pixels");
}

}  // namespace tarvin::convert
