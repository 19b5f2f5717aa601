#include "share/sprite_sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstring>

#include "document/file_error.h"
#include "share/frames.h"

namespace tarvin {
namespace {

QJsonObject box(int x, int y, int w, int h)
{
    return QJsonObject{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

}  // namespace

SheetLayout sheetLayout(const Animation& doc, int scale, int columns, const std::string& nameForErrors)
{
    const int frames = doc.frameCount();
    SheetLayout layout;
    layout.columns = columns <= 0 || columns > frames ? frames : columns;
    layout.rows = layout.columns == 0 ? 0 : (frames + layout.columns - 1) / layout.columns;
    layout.cellWidth = doc.frameWidth() * scale;
    layout.cellHeight = doc.frameHeight() * scale;
    const std::int64_t pixels = std::int64_t{layout.width()} * layout.height();
    if (pixels > maxSheetPixels)
        throw FileError(FileError::Cause::CannotStore, nameForErrors,
                        "a sheet of " + std::to_string(layout.width()) + "x" + std::to_string(layout.height())
                            + " pixels is too large; give fewer columns or a smaller scale");
    return layout;
}

Picture sheetPicture(const Animation& doc, int scale, const SheetLayout& layout, WorkProgress* progress)
{
    if (progress != nullptr)
        progress->addSteps(static_cast<std::size_t>(doc.frameCount()));
    const Picture first = decodedFrame(doc, 0);
    Picture sheet(layout.width(), layout.height(), first.format(), first.colourTable());
    const bool indexed = first.format() == PixelFormat::Indexed8;
    // Empty cells show black (Rgb32 pictures start black).
    if (indexed)
        std::fill(sheet.bits().begin(), sheet.bits().end(), nearestEntry(first.colourTable(), Colour{}));
    const std::size_t unit = indexed ? 1 : 4;
    for (int k = 0; k < doc.frameCount(); ++k) {
        const Picture frame = scaledPicture(decodedFrame(doc, k), scale);
        const int left = (k % layout.columns) * layout.cellWidth;
        const int top = (k / layout.columns) * layout.cellHeight;
        for (int y = 0; y < frame.height(); ++y)
            std::memcpy(sheet.scanLine(top + y) + unit * static_cast<std::size_t>(left), frame.scanLine(y),
                        unit * static_cast<std::size_t>(frame.width()));
        stepProgress(progress);
    }
    return sheet;
}

std::vector<std::uint8_t> sheetJson(const Animation& doc, bool loop, int scale, const SheetLayout& layout,
                                    const std::string& imageName, const std::vector<std::string>& frameNames)
{
    QJsonArray frames;
    for (int k = 0; k < doc.frameCount(); ++k) {
        const int x = (k % layout.columns) * layout.cellWidth;
        const int y = (k / layout.columns) * layout.cellHeight;
        const int w = layout.cellWidth;
        const int h = layout.cellHeight;
        frames.append(QJsonObject{
            {"filename", QString::fromStdString(frameNames.at(static_cast<std::size_t>(k)))},
            {"frame", box(x, y, w, h)},
            {"rotated", false},
            {"trimmed", false},
            {"spriteSourceSize", box(0, 0, w, h)},
            {"sourceSize", QJsonObject{{"w", w}, {"h", h}}},
            {"duration", framePauseMs},
        });
    }
    const bool indexed = doc.colourMode() != ColourMode::Colour16;
    const QJsonObject meta{
        {"app", "Tarvin"},
        {"image", QString::fromStdString(imageName)},
        {"format", indexed ? "I8" : "RGB888"},
        {"size", QJsonObject{{"w", layout.width()}, {"h", layout.height()}}},
        {"scale", QString::number(scale)},
        {"loop", loop},
    };
    const QByteArray text = QJsonDocument(QJsonObject{{"frames", frames}, {"meta", meta}}).toJson();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace tarvin
