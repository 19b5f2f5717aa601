#include "cli/thumbnail_command.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "coding/decoder.h"
#include "files/file_io.h"
#include "sba/sba_file.h"

namespace tarvin::cli {
namespace {

constexpr int fastCompression = 80;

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

// The frame's pixels as shown, row by row: read from the picture's words or through its colour table
// (an index beyond the table is black, as Picture::pixel gives it).
std::vector<QRgb> shownPixels(const Picture& frame)
{
    const int width = frame.width();
    std::vector<QRgb> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(frame.height()));
    QRgb* out = pixels.data();
    if (frame.format() == PixelFormat::Indexed8) {
        std::array<QRgb, 256> colours;
        colours.fill(qRgb(0, 0, 0));
        const std::vector<Colour>& table = frame.colourTable();
        for (std::size_t e = 0; e < std::min<std::size_t>(table.size(), colours.size()); ++e)
            colours[e] = shown(table[e]);
        for (int y = 0; y < frame.height(); ++y, out += width)
            std::transform(frame.scanLine(y), frame.scanLine(y) + width, out,
                           [&](std::uint8_t index) { return colours[index]; });
    } else {
        for (int y = 0; y < frame.height(); ++y, out += width) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(frame.scanLine(y));
            std::transform(row, row + width, out, [](std::uint32_t word) { return shown(unpackRgb32(word)); });
        }
    }
    return pixels;
}

// The pixels as indices into a table of their colours, the transparent one first; none when there
// are more colours than a PNG table holds (256).
struct Indexed {
    QList<QRgb> table;
    std::vector<std::uint8_t> indices;
};

// Colour to table index for at most 256 colours: open addressing in four times as many slotCount, so that a
// lookup is a multiply and a probe or two.
class ColourIndex {
public:
    // The colour's index, given the next free one when it is new.
    std::uint8_t find(QRgb colour, std::uint8_t next, bool& added)
    {
        std::size_t slot = (colour * 2654435761u) >> (32 - slotBits);
        while (used_[slot] && colours_[slot] != colour)
            slot = (slot + 1) & (slotCount - 1);
        added = !used_[slot];
        if (added) {
            used_[slot] = true;
            colours_[slot] = colour;
            indices_[slot] = next;
        }
        return indices_[slot];
    }

private:
    static constexpr int slotBits = 10;
    static constexpr std::size_t slotCount = std::size_t{1} << slotBits;
    std::array<QRgb, slotCount> colours_{};
    std::array<std::uint8_t, slotCount> indices_{};
    std::array<bool, slotCount> used_{};
};

std::optional<Indexed> indexed(const std::vector<QRgb>& pixels)
{
    Indexed result{{qRgba(0, 0, 0, 0)}, std::vector<std::uint8_t>(pixels.size())};
    ColourIndex index;
    bool added = false;
    index.find(result.table.front(), 0, added);
    // Runs of one colour are looked up once.
    QRgb last = result.table.front();
    std::uint8_t lastIndex = 0;
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        if (pixels[k] != last) {
            lastIndex = index.find(pixels[k], static_cast<std::uint8_t>(result.table.size()), added);
            if (added) {
                if (result.table.size() == 256)
                    return std::nullopt;
                result.table.push_back(pixels[k]);
            }
            last = pixels[k];
        }
        result.indices[k] = lastIndex;
    }
    return result;
}

}  // namespace

QImage thumbnailImage(const Picture& frame, int size)
{
    const int width = frame.width();
    const int height = frame.height();
    const std::vector<QRgb> pixels = shownPixels(frame);
    const auto at = [&](int x, int y) { return static_cast<std::size_t>(y * width + x); };

    const int side = std::max(width, height);
    if (side <= size) {
        const int scale = size / side;
        // An indexed PNG where the colours allow: a quarter of the bytes to compress.
        if (const std::optional<Indexed> few = indexed(pixels)) {
            QImage square(size, size, QImage::Format_Indexed8);
            square.setColorTable(few->table);
            square.fill(0);
            enlargeInto<std::uint8_t>(square, width, height, scale,
                                      [&](int x, int y) { return few->indices[at(x, y)]; });
            return square;
        }
        QImage square(size, size, QImage::Format_ARGB32);
        square.fill(Qt::transparent);
        enlargeInto<QRgb>(square, width, height, scale, [&](int x, int y) { return pixels[at(x, y)]; });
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
    // Quality 80 is zlib's fastest level: a thumbnail is written far more often than it grows on disk.
    if (!thumbnailImage(picture, size).save(&buffer, "PNG", fastCompression))
        throw Refusal("Cannot make the PNG picture: " + out);
    // A thumbnail can be made again: no need to wait for the disk.
    writeFileAtomically(
        out, std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size())),
        Durability::Unsynced);
    return exitDone;
}

}  // namespace tarvin::cli
