#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "readers/frame_reader.h"

namespace tarvin::readers {
namespace {

struct Record {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;         // ms
    int disposal = 0;      // 2: back to transparent, 3: back to what was before
    int transparent = -1;  // the colour index that leaves the canvas as it is
};

// giflib reads through this: each handle has its own place in the bytes.
struct Stream {
    Bytes* bytes = nullptr;
    std::uint64_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* stream = static_cast<Stream*>(gif->UserData);
    const std::size_t got = stream->bytes->readAt(stream->at, out, static_cast<std::size_t>(std::max(count, 0)));
    stream->at += got;
    return static_cast<int>(got);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void fail(int error)
{
    const char* text = GifErrorString(error);
    throw ReadError(text ? text : "damaged GIF");
}

GifHandle open(Stream& stream)
{
    int error = 0;
    GifFileType* gif = DGifOpen(&stream, readBytes, &error);
    if (gif == nullptr)
        fail(error);
    return GifHandle(gif);
}

void skipExtension(GifFileType* gif, GifByteType* block)
{
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            fail(gif->Error);
}

// The graphics control of the next picture, and the NETSCAPE loop count.
void readExtension(GifFileType* gif, Record& next, int& loops, bool& looped)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        fail(gif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        next.disposal = (block[1] >> 2) & 7;
        next.delay = (block[2] | (block[3] << 8)) * 10;
        next.transparent = (block[1] & 1) != 0 ? block[4] : -1;
    } else if (code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11
               && (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0)) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            fail(gif->Error);
        if (block != nullptr && block[0] >= 3 && block[1] == 1) {
            loops = block[2] | (block[3] << 8);
            looped = true;
        }
    }
    skipExtension(gif, block);
}

class GifReader : public FrameReader {
public:
    GifReader(std::unique_ptr<Bytes> bytes, const Limits& limits) : bytes_(std::move(bytes))
    {
        // The records first, without decoding a picture: the canvas, the frames' count and delays are
        // checked before anything is drawn.
        Stream scan{bytes_.get(), 0};
        GifHandle gif = open(scan);
        width_ = gif->SWidth;
        height_ = gif->SHeight;
        int loops = 0;
        bool looped = false;
        Record next;
        for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != TERMINATE_RECORD_TYPE;) {
            if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
                if (records_.empty())
                    fail(gif->Error);
                break;  // cut short after good frames: those stand, as viewers show them
            }
            if (type == EXTENSION_RECORD_TYPE) {
                readExtension(gif.get(), next, loops, looped);
            } else if (type == IMAGE_DESC_RECORD_TYPE) {
                if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                    fail(gif->Error);
                next.left = gif->Image.Left;
                next.top = gif->Image.Top;
                next.width = gif->Image.Width;
                next.height = gif->Image.Height;
                int size = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif.get(), &size, &block) == GIF_ERROR)
                    fail(gif->Error);
                while (block != nullptr)
                    if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR)
                        fail(gif->Error);
                records_.push_back(next);
                if (records_.size() > limits.maxFrames)
                    throw ReadError("more than " + std::to_string(limits.maxFrames) + " frames");
                next = Record{};
            }
        }
        if (records_.empty())
            throw ReadError("a GIF without pictures");
        // A screen of no size takes the first picture's.
        if (width_ == 0 || height_ == 0) {
            width_ = records_.front().width;
            height_ = records_.front().height;
        }
        checkCanvas(static_cast<std::uint64_t>(width_), static_cast<std::uint64_t>(height_), limits);
        // No loop extension plays once, and so does a count of 1 as the writers mean it; 0 is for ever.
        repeats_ = looped && loops != 1;
        stream_ = Stream{bytes_.get(), 0};
        gif_ = open(stream_);
        canvas_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        // One row buffer for the widest picture, made once.
        int widest = 1;
        for (const Record& r : records_)
            widest = std::max(widest, r.width);
        line_ = std::make_unique<GifPixelType[]>(static_cast<std::size_t>(widest));
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool animated() const override { return records_.size() > 1; }
    bool repeats() const override { return repeats_; }
    std::optional<std::vector<int>> delays() override
    {
        std::vector<int> result;
        for (const Record& r : records_)
            result.push_back(r.delay);
        return result;
    }

    bool next(Frame& frame) override
    {
        if (index_ >= records_.size())
            return false;
        if (index_ > 0)
            dispose(records_[index_ - 1]);
        const Record& record = records_[index_];
        if (record.disposal == 3) {
            saved_.resize(canvas_.size());
            std::copy(canvas_.begin(), canvas_.end(), saved_.begin());
            hasSaved_ = true;
        }
        drawNext(record);
        ++index_;
        frame = Frame{width_, height_, canvas_.data(), record.delay};
        return true;
    }

private:
    void dispose(const Record& r)
    {
        if (r.disposal == 2) {
            // Browsers clear to transparent, not to the background colour.
            for (int y = std::max(r.top, 0); y < std::min(r.top + r.height, height_); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.left + r.width, width_); ++x)
                    canvas_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)
                            + static_cast<std::size_t>(x)] = 0;
        } else if (r.disposal == 3 && hasSaved_) {
            std::copy(saved_.begin(), saved_.end(), canvas_.begin());
            hasSaved_ = false;
        }
    }

    void drawNext(const Record& record)
    {
        for (GifRecordType type = UNDEFINED_RECORD_TYPE;;) {
            if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR)
                fail(gif_->Error);
            if (type == TERMINATE_RECORD_TYPE)
                throw ReadError("a picture is missing");
            if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR)
                    fail(gif_->Error);
                skipExtension(gif_.get(), block);
                continue;
            }
            if (type == IMAGE_DESC_RECORD_TYPE)
                break;
        }
        if (DGifGetImageDesc(gif_.get()) == GIF_ERROR)
            fail(gif_->Error);
        const ColorMapObject* map = gif_->Image.ColorMap != nullptr ? gif_->Image.ColorMap : gif_->SColorMap;
        std::array<std::uint32_t, 256> colours{};
        for (int i = 0; i < 256; ++i) {
            if (map != nullptr && i < map->ColorCount) {
                const GifColorType c = map->Colors[i];
                colours[static_cast<std::size_t>(i)] =
                    0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
            } else {
                colours[static_cast<std::size_t>(i)] = 0xFF000000u;
            }
        }
        // The picture as this pass reads it; the first pass's record must agree, or the file is not the
        // same one twice.
        const GifImageDesc& image = gif_->Image;
        if (image.Left != record.left || image.Top != record.top || image.Width != record.width
            || image.Height != record.height)
            throw ReadError("damaged GIF");
        const int w = image.Width;
        const int h = image.Height;
        // Interlaced pictures come in four passes of rows.
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        const bool interlaced = gif_->Image.Interlace;
        for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
            for (int y = interlaced ? starts[pass] : 0; y < h; y += interlaced ? steps[pass] : 1) {
                if (w > 0 && DGifGetLine(gif_.get(), line_.get(), w) == GIF_ERROR)
                    fail(gif_->Error);
                const int cy = record.top + y;
                if (cy < 0 || cy >= height_)
                    continue;
                std::uint32_t* row = canvas_.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_);
                const int from = std::max(0, -record.left);
                const int to = std::min(w, width_ - record.left);
                for (int x = from; x < to; ++x) {
                    const int index = line_[static_cast<std::size_t>(x)];
                    if (index != record.transparent)
                        row[record.left + x] = colours[static_cast<std::size_t>(index)];
                }
            }
        }
    }

    std::unique_ptr<Bytes> bytes_;
    Stream stream_;
    GifHandle gif_;
    std::vector<Record> records_;
    int width_ = 0, height_ = 0;
    bool repeats_ = false;
    std::size_t index_ = 0;
    std::vector<std::uint32_t> canvas_, saved_;
    bool hasSaved_ = false;
    std::unique_ptr<GifPixelType[]> line_;
};

}  // namespace

std::unique_ptr<FrameReader> openGif(std::unique_ptr<Bytes> bytes, const Limits& limits)
{
    return std::make_unique<GifReader>(std::move(bytes), limits);
}

}  // namespace tarvin::readers
