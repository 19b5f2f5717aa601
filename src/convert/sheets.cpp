#include "convert/sheets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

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
    QJsonParseError parsed{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.bytes.data()),
                                                        static_cast<qsizetype>(bytes.bytes.size())),
                                &parsed);
    const QJsonObject root = document.object();
    const QJsonObject meta = root.value(QLatin1String("meta")).toObject();
    const QString image = meta.value(QLatin1String("image")).toString();
    const QJsonArray frames = root.value(QLatin1String("frames")).toArray();
    if (parsed.error != QJsonParseError::NoError || image.isEmpty() || frames.isEmpty())
        throw PictureError(fileName, "not a sprite sheet's JSON (its \"frames\" and \"meta\".\"image\")");
    SheetCut cut;
    cut.picture = (std::filesystem::path(fileName).parent_path() / image.toStdString()).string();
    cut.repeats = meta.value(QLatin1String("loop")).toBool(true);
    for (const QJsonValue& value : frames) {
        const QJsonObject frame = value.toObject();
        const QJsonObject box = frame.value(QLatin1String("frame")).toObject();
        const int w = box.value(QLatin1String("w")).toInt(), h = box.value(QLatin1String("h")).toInt();
        if (w <= 0 || h <= 0)
            throw PictureError(fileName, "frame " + std::to_string(cut.cells.size() + 1) + " has no size");
        cut.cells.push_back(
            PixelBox{box.value(QLatin1String("x")).toInt(), box.value(QLatin1String("y")).toInt(), w, h});
        cut.delays.push_back(std::max(1, frame.value(QLatin1String("duration")).toInt(framePauseMs)));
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
