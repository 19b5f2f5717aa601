#include "share/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "coding/quantize.h"
#include "document/file_error.h"
#include "share/frames.h"

namespace tarvin {
namespace {

constexpr int maxGifColours = 256;
// Application extension: identifier and authentication code, then sub-block 1 with the loop count.
constexpr std::array<GifByteType, 11> netscapeId{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr std::array<GifByteType, 3> loopForever{1, 0, 0};  // sub-block id 1, count 0 low byte first

// At most 256 colours, each with its index; open addressing over words that are never 0 (alpha is set).
class ColourIndex {
public:
    // False once a colour beyond the 256th would be added (the set stays as it was).
    bool add(std::uint32_t colour)
    {
        std::size_t slot = find(colour);
        if (keys_[slot] == colour)
            return true;
        if (colours_.size() == static_cast<std::size_t>(maxGifColours))
            return false;
        keys_[slot] = colour;
        values_[slot] = static_cast<std::uint8_t>(colours_.size());
        colours_.push_back(colour);
        return true;
    }
    // The colour must have been added: for an absent one find stops at an empty slot, whose value
    // means nothing.
    std::uint8_t operator[](std::uint32_t colour) const { return values_[find(colour)]; }
    const std::vector<std::uint32_t>& colours() const { return colours_; }
    void clear()
    {
        // values_ may keep its old bytes, since a slot counts as used only when its key is not 0.
        keys_.fill(0);
        colours_.clear();
    }

private:
    std::size_t find(std::uint32_t colour) const
    {
        // The multiplication spreads the colour's bits and the shift keeps the top 9 of 32, a
        // start from 0 to 511. From there the probe steps on and wraps from 511 to 0. It ends
        // because add fills at most 256 of the 512 slots, so an empty one is always met.
        std::size_t slot = ((colour * 0x9E3779B1u) >> 23) & (slots - 1);
        while (keys_[slot] != 0 && keys_[slot] != colour)
            slot = (slot + 1) & (slots - 1);
        return slot;
    }

    static constexpr std::size_t slots = 512;
    std::array<std::uint32_t, slots> keys_{};
    std::array<std::uint8_t, slots> values_{};
    std::vector<std::uint32_t> colours_;
};

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapFree>;

// A GIF colour table holds a power of two entries, at least 2 and at least least; the ones beyond the
// colours are black.
ColourMap colourMap(const std::vector<std::uint32_t>& colours, std::size_t least)
{
    // giflib refuses a map whose size is no power of two. Five colours and least 6 give 2, 4, 8:
    // three black entries follow the colours.
    int size = 2;
    while (static_cast<std::size_t>(size) < std::max(colours.size(), least))
        size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                                  static_cast<GifByteType>(colours[i])};
    return ColourMap(GifMakeMapObject(size, entries.data()));
}

// giflib calls this for each piece of output. UserData is the vector given to EGifOpen, and
// returning the full length tells giflib that the write succeeded.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// giflib's encoder writing to memory; every failure is a FileError naming the file.
class GifEncoder {
public:
    explicit GifEncoder(const std::string& name) : name_(name)
    {
        int error = 0;
        // giflib keeps the address of bytes_, so the encoder must stay where it is; the deleted
        // copy operations also rule out moves.
        gif_ = EGifOpen(&bytes_, appendBytes, &error);
        if (gif_ == nullptr)
            fail(error);
        // This selects GIF89a, which the extensions need, and has to come before the screen
        // descriptor, since the signature is written with it.
        EGifSetGifVersion(gif_, true);
    }
    // An encoder still open here means that an exception cut the encoding short. The close frees
    // giflib's state and may write to bytes_, which exists until this body has ended.
    ~GifEncoder()
    {
        if (gif_ != nullptr)
            EGifCloseFile(gif_, nullptr);
    }
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    GifFileType* get() { return gif_; }
    void check(int result)
    {
        if (result == GIF_ERROR)
            fail(gif_->Error);
    }
    std::vector<std::uint8_t> finish()
    {
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);  // frees gif_ either way
        // Without this the destructor would close the freed encoder again. No get or check may
        // follow finish.
        gif_ = nullptr;
        if (result == GIF_ERROR)
            fail(error);
        return std::move(bytes_);
    }

private:
    [[noreturn]] void fail(int error) const
    {
        const char* text = GifErrorString(error);
        throw FileError(FileError::Cause::CannotStore, name_, text != nullptr ? text : "GIF encoder error");
    }

    std::string name_;
    std::vector<std::uint8_t> bytes_;
    GifFileType* gif_ = nullptr;
};

// Every frame's colours at scale 1, and all colours of all frames when they are at most 256.
struct Frames {
    int width = 0, height = 0;
    std::vector<std::vector<std::uint32_t>> colours;
    std::optional<ColourIndex> global;
};

Frames collectFrames(const Animation& doc, const WorkProgress* progress)
{
    Frames frames;
    frames.width = doc.frameWidth();
    frames.height = doc.frameHeight();
    frames.global.emplace();
    for (int k = 0; k < doc.frameCount(); ++k) {
        checkProgress(progress);
        frames.colours.push_back(shownColours(decodedFrame(doc, k)));
        if (frames.global) {
            for (const std::uint32_t c : frames.colours.back())
                if (!frames.global->add(c)) {
                    frames.global.reset();
                    break;
                }
        }
    }
    return frames;
}

void putLoopExtension(GifEncoder& gif)
{
    gif.check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE));
    gif.check(EGifPutExtensionBlock(gif.get(), static_cast<int>(netscapeId.size()), netscapeId.data()));
    gif.check(EGifPutExtensionBlock(gif.get(), static_cast<int>(loopForever.size()), loopForever.data()));
    gif.check(EGifPutExtensionTrailer(gif.get()));
}

// transparent: the index that leaves the pixel beneath as it is, if the frame uses one.
void putFrameControl(GifEncoder& gif, std::optional<std::uint8_t> transparent)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // the next frame is drawn over this one
    control.UserInputFlag = false;
    control.DelayTime = gifDelayCentis;
    control.TransparentColor = transparent ? *transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    gif.check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
}

// The rectangle's indices at scale 1, row by row.
std::vector<std::uint8_t> rectangleIndices(const std::vector<std::uint32_t>& colours, int width, const Rectangle& r,
                                           const ColourIndex& index)
{
    // The index has to hold every colour in the rectangle. The local one holds no more than that,
    // so r must be the rectangle it was filled from.
    std::vector<std::uint8_t> indices;
    indices.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = r.top; y < r.top + r.height; ++y) {
        const std::uint32_t* row = colours.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = r.left; x < r.left + r.width; ++x)
            indices.push_back(index[row[x]]);
    }
    return indices;
}

// Changes from one index to the next in scan order: LZW codes long runs of one index cheaply.
std::size_t indexChanges(const std::vector<std::uint8_t>& indices)
{
    std::size_t changes = 0;
    for (std::size_t i = 1; i < indices.size(); ++i)
        if (indices[i] != indices[i - 1])
            ++changes;
    return changes;
}

// The rectangle's indices with transparent wherever the canvas already shows the pixel's colour.
std::vector<std::uint8_t> keepingUnchanged(std::vector<std::uint8_t> indices, const std::vector<std::uint32_t>& colours,
                                           const std::vector<std::uint32_t>& canvas, int width, const Rectangle& r,
                                           std::uint8_t transparent)
{
    std::size_t i = 0;
    for (int y = r.top; y < r.top + r.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = r.left; x < r.left + r.width; ++x, ++i)
            if (colours[row + static_cast<std::size_t>(x)] == canvas[row + static_cast<std::size_t>(x)])
                indices[i] = transparent;
    }
    return indices;
}

// Writes indices (r.width x r.height) with every pixel a scale x scale square.
void putPixels(GifEncoder& gif, const std::vector<std::uint8_t>& indices, const Rectangle& r, int scale)
{
    const auto scale_ = static_cast<std::size_t>(scale);
    const auto width = static_cast<std::size_t>(r.width);
    // One enlarged line is built per row and sent scale times: 1 2 at scale 3 gives 1 1 1 2 2 2,
    // three times. The lines sent have to match the size in the image descriptor.
    std::vector<GifPixelType> line(width * scale_);
    for (std::size_t y = 0; y < static_cast<std::size_t>(r.height); ++y) {
        const std::uint8_t* row = indices.data() + y * width;
        for (std::size_t x = 0; x < width; ++x)
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(x * scale_), scale_, row[x]);
        for (int k = 0; k < scale; ++k)
            gif.check(EGifPutLine(gif.get(), line.data(), static_cast<int>(line.size())));
    }
}

}  // namespace

GifAnimation gifBytes(const Animation& doc, bool loop, int scale, const std::string& nameForErrors,
                      WorkProgress* progress)
{
    if (progress != nullptr)
        progress->addSteps(static_cast<std::size_t>(doc.frameCount()));
    const Frames frames = collectFrames(doc, progress);
    const int width = frames.width;
    const int height = frames.height;
    GifEncoder gif(nameForErrors);
    ColourMap globalMap;
    // One entry beyond the colours, if there is room, for the pixels a frame leaves as they are.
    std::optional<std::uint8_t> globalTransparent;
    if (frames.global) {
        const std::size_t count = frames.global->colours().size();
        if (count < static_cast<std::size_t>(maxGifColours))
            globalTransparent = static_cast<std::uint8_t>(count);
        globalMap = colourMap(frames.global->colours(), count + (globalTransparent ? 1 : 0));
    }
    gif.check(EGifPutScreenDesc(gif.get(), width * scale, height * scale, 8, 0, globalMap.get()));
    if (loop)
        putLoopExtension(gif);

    GifAnimation result;
    // What a viewer shows after the frames written so far, at scale 1.
    std::vector<std::uint32_t> canvas;
    ColourIndex local;
    for (std::size_t k = 0; k < frames.colours.size(); ++k) {
        const std::vector<std::uint32_t>& colours = frames.colours[k];
        Rectangle r = k == 0 ? Rectangle{0, 0, width, height} : changedRectangle(colours, canvas, width, height);
        std::vector<std::uint8_t> indices;
        std::vector<std::uint32_t> table;
        bool reduced = false;
        if (frames.global) {
            indices = rectangleIndices(colours, width, r, *frames.global);
            table = frames.global->colours();
        } else {
            local.clear();
            bool fits = true;
            for (int y = r.top; fits && y < r.top + r.height; ++y)
                for (int x = r.left; fits && x < r.left + r.width; ++x)
                    fits = local.add(colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                                             + static_cast<std::size_t>(x)]);
            if (fits) {
                indices = rectangleIndices(colours, width, r, local);
                table = local.colours();
            } else {
                r = Rectangle{0, 0, width, height};
                std::vector<Colour> pixels(colours.size());
                std::transform(colours.begin(), colours.end(), pixels.begin(), unpackRgb32);
                QuantizeOptions options;
                options.maxColours = maxGifColours;
                QuantizedPicture quantized = quantizePixels(pixels, options);
                indices = std::move(quantized.indices);
                for (const Colour& c : quantized.palette)
                    table.push_back(packRgb32(c));
                ++result.reducedFrames;
                reduced = true;
            }
        }
        // Where it makes fewer runs, the pixels that did not change are left to show through.
        std::optional<std::uint8_t> transparent;
        const std::optional<std::uint8_t> free =
            frames.global ? globalTransparent
            : table.size() < static_cast<std::size_t>(maxGifColours)
                ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(table.size()))
                : std::nullopt;
        if (k > 0 && !reduced && free) {
            std::vector<std::uint8_t> kept = keepingUnchanged(indices, colours, canvas, width, r, *free);
            if (indexChanges(kept) < indexChanges(indices)) {
                indices = std::move(kept);
                transparent = free;
            }
        }
        putFrameControl(gif, transparent);
        const ColourMap localMap = frames.global ? ColourMap() : colourMap(table, table.size() + (transparent ? 1 : 0));
        gif.check(EGifPutImageDesc(gif.get(), r.left * scale, r.top * scale, r.width * scale, r.height * scale, false,
                                   localMap.get()));
        putPixels(gif, indices, r, scale);
        if (canvas.empty())
            canvas.resize(colours.size());
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const std::uint8_t index = indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width)
                                                   + static_cast<std::size_t>(x)];
                if (index != transparent)
                    canvas[static_cast<std::size_t>(r.top + y) * static_cast<std::size_t>(width)
                           + static_cast<std::size_t>(r.left + x)] = table[index];
            }
        stepProgress(progress);
    }
    result.bytes = gif.finish();
    return result;
}

}  // namespace tarvin
