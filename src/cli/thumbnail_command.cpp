#include "cli/thumbnail_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_support.h"
#include "cli/picture_module.h"
#include "coding/decoder.h"
#include "coding/picture.h"
#include "document/file_error.h"
#include "files/write_file.h"
#include "pictures/png_encoder.h"
#include "sba/sba_file.h"

namespace tarvin::cli {
namespace {

// Pixels as 0xAARRGGBB words, the layout the module's reduction takes.
using Argb = std::uint32_t;
constexpr Argb clear = 0;

constexpr Argb opaque(Colour c)
{
    return 0xFF000000u | (Argb{c.red} << 16) | (Argb{c.green} << 8) | c.blue;
}

constexpr PngPaletteEntry entryOf(Argb word)
{
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 24)};
}

int sizeArgument(const std::string& text)
{
    const bool digits = !text.empty() && text.size() <= 5
                        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int size = digits ? std::stoi(text) : 0;
    if (size < 1 || size > maxThumbnailSize)
        throw UsageError("Bad size '" + text + "': give 1 to " + std::to_string(maxThumbnailSize) + ".");
    return size;
}

Argb shown(Colour c)
{
    return c == transparencyColour ? clear : opaque(c);
}

// The frame's pixels as shown, a row at a time: read from the picture's words or through its colour
// table (an index beyond the table is black, as Picture::pixel gives it).
class ShownRows {
public:
    explicit ShownRows(const Picture& frame) : frame_(frame)
    {
        colours_.fill(opaque(Colour{0, 0, 0}));
        const std::vector<Colour>& table = frame.colourTable();
        for (std::size_t e = 0; e < std::min<std::size_t>(table.size(), colours_.size()); ++e)
            colours_[e] = shown(table[e]);
    }
    // Row y into out, width words.
    void row(int y, Argb* out) const
    {
        const int width = frame_.width();
        if (frame_.format() == PixelFormat::Indexed8) {
            std::transform(frame_.scanLine(y), frame_.scanLine(y) + width, out,
                           [&](std::uint8_t index) { return colours_[index]; });
        } else {
            const auto* words = reinterpret_cast<const std::uint32_t*>(frame_.scanLine(y));
            std::transform(words, words + width, out, [](std::uint32_t word) { return shown(unpackRgb32(word)); });
        }
    }

private:
    const Picture& frame_;
    std::array<Argb, 256> colours_;
};

std::vector<Argb> shownPixels(const Picture& frame)
{
    const auto width = static_cast<std::size_t>(frame.width());
    std::vector<Argb> pixels(width * static_cast<std::size_t>(frame.height()));
    const ShownRows rows(frame);
    for (int y = 0; y < frame.height(); ++y)
        rows.row(y, pixels.data() + width * static_cast<std::size_t>(y));
    return pixels;
}

// Colour to table index for at most 256 colours: open addressing in four times as many slots, so that a
// lookup is a multiply and a probe or two.
class ColourIndex {
public:
    // The colour's index, given the next free one when it is new.
    std::uint8_t find(Argb colour, std::uint8_t next, bool& added)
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
    std::array<Argb, slotCount> colours_{};
    std::array<std::uint8_t, slotCount> indices_{};
    std::array<bool, slotCount> used_{};
};

// The pixels as indices into a table of their colours, the transparent one first; none when there
// are more colours than a PNG table holds (256).
struct Indexed {
    std::vector<PngPaletteEntry> table;
    std::vector<std::uint8_t> indices;
};

// The frame's shown pixels as indices, a row of them at a time: no copy of the whole frame.
std::optional<Indexed> indexed(const Picture& frame)
{
    const auto width = static_cast<std::size_t>(frame.width());
    Indexed result{{entryOf(clear)}, std::vector<std::uint8_t>(width * static_cast<std::size_t>(frame.height()))};
    ColourIndex index;
    bool added = false;
    index.find(clear, 0, added);
    const ShownRows rows(frame);
    std::vector<Argb> row(width);
    // Runs of one colour are looked up once.
    Argb last = clear;
    std::uint8_t lastIndex = 0;
    std::uint8_t* to = result.indices.data();
    for (int y = 0; y < frame.height(); ++y) {
        rows.row(y, row.data());
        for (const Argb pixel : row) {
            if (pixel != last) {
                lastIndex = index.find(pixel, static_cast<std::uint8_t>(result.table.size()), added);
                if (added) {
                    if (result.table.size() == 256)
                        return std::nullopt;
                    result.table.push_back(entryOf(pixel));
                }
                last = pixel;
            }
            *to++ = lastIndex;
        }
    }
    return result;
}

// The width x height values, each scale x scale times, centred on a size x size square of blank.
template <typename Value, typename ValueOf>
std::vector<Value> enlarged(int width, int height, int size, int scale, Value blank, ValueOf valueOf)
{
    const auto side = static_cast<std::size_t>(size);
    std::vector<Value> square(side * side, blank);
    const int left = (size - scale * width) / 2;
    const int top = (size - scale * height) / 2;
    const auto rowAt = [&](int y) {
        return square.begin() + static_cast<std::ptrdiff_t>(side * static_cast<std::size_t>(y)) + left;
    };
    for (int y = 0; y < height; ++y) {
        const auto row = rowAt(top + scale * y);
        // Written one by one: a fill call for every pixel's few copies costs more than the copies.
        auto to = row;
        for (int x = 0; x < width; ++x) {
            const Value value = valueOf(x, y);
            for (int copy = 0; copy < scale; ++copy)
                *to++ = value;
        }
        for (int copy = 1; copy < scale; ++copy)
            std::copy_n(row, scale * width, rowAt(top + scale * y + copy));
    }
    return square;
}

// Pixels as the RGBA bytes of a truecolour PNG, an entry's four bytes each.
std::vector<std::uint8_t> truecolourPng(const std::vector<PngPaletteEntry>& square, int size, const std::string& out)
{
    static_assert(sizeof(PngPaletteEntry) == 4);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(square.data()),
                                              square.size() * sizeof(PngPaletteEntry));
    return encodePng({.width = size, .height = size, .colour = PngColour::Rgba, .pixels = bytes, .palette = {}}, out);
}

// Taken by value: the frame's memory is given back before the larger square is made, which then
// reuses it rather than touching new pages (each a fault, in a process that lives a few milliseconds).
std::vector<std::uint8_t> thumbnailPng(Picture frame, int size, const std::string& out)
{
    const int width = frame.width();
    const int height = frame.height();
    const auto at = [&](int x, int y) { return static_cast<std::size_t>(y * width + x); };

    const int side = std::max(width, height);
    if (side > size) {
        const std::vector<Argb> reduced = reduceThumbnailViaModule(shownPixels(frame), width, height, size);
        std::vector<PngPaletteEntry> square(reduced.size());
        std::transform(reduced.begin(), reduced.end(), square.begin(), entryOf);
        return truecolourPng(square, size, out);
    }
    const int scale = size / side;
    // An indexed PNG where the colours allow: a quarter of the bytes to compress.
    if (const std::optional<Indexed> few = indexed(frame)) {
        frame = Picture();
        const std::vector<std::uint8_t> square =
            enlarged<std::uint8_t>(width, height, size, scale, 0, [&](int x, int y) { return few->indices[at(x, y)]; });
        return encodePng(
            {.width = size, .height = size, .colour = PngColour::Indexed, .pixels = square, .palette = few->table},
            out);
    }
    const std::vector<Argb> pixels = shownPixels(frame);
    frame = Picture();
    return truecolourPng(enlarged<PngPaletteEntry>(width, height, size, scale, entryOf(clear),
                                                   [&](int x, int y) { return entryOf(pixels[at(x, y)]); }),
                         size, out);
}

// Writes bytes into the regular file out over what it held. Some thumbnail services make the output file
// themselves and read the picture back through the handle they keep open, which a file renamed over it
// would never reach. On a failed write the file is left empty rather than holding half a picture.
void writeInPlace(const std::string& out, std::span<const std::uint8_t> bytes)
{
    const int fd = ::open(out.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw FileError::fromErrno(errno, out);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            [[maybe_unused]] const int cleared = ::ftruncate(fd, 0);
            ::close(fd);
            throw FileError::fromErrno(error, out);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        throw FileError::fromErrno(errno, out);
}

bool isRegularFile(const std::string& name)
{
    struct stat info { };
    return ::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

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
    const std::vector<std::uint8_t> png = thumbnailPng(std::move(picture), size, out);
    // A thumbnail can be made again: no need to wait for the disk, nor to keep the old file whole.
    if (isRegularFile(out))
        writeInPlace(out, png);
    else
        writeFileAtomically(out, png, Durability::Unsynced);
    return exitDone;
}

}  // namespace tarvin::cli
