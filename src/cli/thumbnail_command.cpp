#include "cli/thumbnail_command.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/command_support.h"
#include "coding/decoder.h"
#include "files/file_io.h"
#include "sba/sba_file.h"

namespace tarvin::cli {
namespace {

int sizeArgument(const std::string& text)
{
    const bool digits = !text.empty() && text.size() <= 5
                        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int size = digits ? std::stoi(text) : 0;
    if (size < 1 || size > maxThumbnailSize)
        throw UsageError("Bad size '" + text + "': give 1 to " + std::to_string(maxThumbnailSize) + ".");
    return size;
}

QRgb shown(Colour c)
{
    return c == transparencyColour ? qRgba(0, 0, 0, 0) : qRgb(c.red, c.green, c.blue);
}

// Each pixel, scaled up, into the square's rows of Pixel values.
template <typename Pixel, typename ValueOf>
void enlargeInto(QImage& square, int width, int height, int scale, ValueOf valueOf)
{
    const int left = (square.width() - scale * width) / 2;
    const int top = (square.height() - scale * height) / 2;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Pixel*>(square.scanLine(top + scale * y)) + left;
        for (int x = 0; x < width; ++x)
            std::fill_n(row + scale * x, scale, valueOf(x, y));
        for (int copy = 1; copy < scale; ++copy)
            std::copy_n(row, scale * width, reinterpret_cast<Pixel*>(square.scanLine(top + scale * y + copy)) + left);
    }
}

}  // namespace

QImage thumbnailImage(const Picture& frame, int size)
{
    const int width = frame.width();
    const int height = frame.height();
    std::vector<QRgb> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = shown(frame.pixel(x, y));
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };

    const int side = std::max(width, height);
    if (side <= size) {
        const int scale = size / side;
        // At most 256 colours with the transparent one: an indexed PNG, a quarter of the bytes to compress.
        QList<QRgb> table{qRgba(0, 0, 0, 0)};
        std::unordered_map<QRgb, std::uint8_t> index{{table.front(), 0}};
        for (const QRgb pixel : pixels) {
            if (index.size() > 256)
                break;
            if (index.emplace(pixel, static_cast<std::uint8_t>(table.size())).second)
                table.push_back(pixel);
        }
        if (index.size() <= 256) {
            QImage square(size, size, QImage::Format_Indexed8);
            square.setColorTable(table);
            square.fill(0);
            enlargeInto<std::uint8_t>(square, width, height, scale, [&](int x, int y) { return index.at(at(x, y)); });
            return square;
        }
        QImage square(size, size, QImage::Format_ARGB32);
        square.fill(Qt::transparent);
        enlargeInto<QRgb>(square, width, height, scale, at);
        return square;
    }
    // Larger than the square: averaged down, transparency weighed in (premultiplied).
    QImage whole(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + y * width, width, reinterpret_cast<QRgb*>(whole.scanLine(y)));
    const QImage reduced = whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    const int left = (size - reduced.width()) / 2;
    const int top = (size - reduced.height()) / 2;
    for (int y = 0; y < reduced.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(reduced.constScanLine(y)), reduced.width(),
                    reinterpret_cast<QRgb*>(square.scanLine(top + y)) + left);
    return square;
}

int thumbnailCommand(const Invocation& call)
{
    if (call.positional().size() != 2)
        call.wrongArguments();
    const std::string& file = call.positional()[0];
    const std::string& out = call.positional()[1];
    const int size = call.value("size") ? sizeArgument(*call.value("size")) : defaultThumbnailSize;
    const int number = call.value("frame") ? call.frameNumber(*call.value("frame")) : 1;

    // Only what this frame needs is read: thumbnails are made for whole folders at a time.
    const AnimationFrame frame = readAnimationFrame(file, static_cast<std::size_t>(number - 1));
    if (!frame.code)
        throw Refusal("No frame " + std::to_string(number) + " (the animation has "
                      + framesText(static_cast<int>(frame.frameCount)) + "): " + file);
    if (frame.width == 0 || frame.height == 0)
        throw Refusal("The frames have no pixels (" + dimensionsLabel(frame.width, frame.height) + "): " + file);
    Picture picture = framePicture(frame.mode, frame.width, frame.height, frame.palette);
    decodeFrameInto(*frame.code, frame.mode, frame.palette, picture);

    requireFolder(std::filesystem::path(out).parent_path().string(), out);
    std::error_code error;
    if (std::filesystem::equivalent(out, file, error))
        throw Refusal("The thumbnail would replace its animation: " + out);
    checkReplaceable(out);
    // PNG is built into Qt; with the plugin folder in view, the writer would load every picture plugin
    // (and its format library) to ask whether it writes PNG, which costs more than the whole thumbnail.
    QCoreApplication::setLibraryPaths({});
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!thumbnailImage(picture, size).save(&buffer, "PNG"))
        throw Refusal("Cannot make the PNG picture: " + out);
    // A thumbnail can be made again: no need to wait for the disk.
    writeFileAtomically(
        out, std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size())),
        Durability::Unsynced);
    return exitDone;
}

}  // namespace tarvin::cli
