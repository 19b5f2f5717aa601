#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "readers/frame_reader.h"

namespace tarvin::readers {
namespace {

struct Record {
    std::uint64_t at = 0;  // where its image separator is
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;         // ms
    int disposal = 0;      // 2: back to transparent, 3: back to what was before
    int transparent = -1;  // the colour index that leaves the canvas as it is
};

// giflib reads through this: each handle has its own place in the bytes. It asks for a few bytes at a
// time (a sub-block of at most 255), which are taken from a buffer read ahead.
struct Stream {
    Stream(Bytes* b, std::uint64_t start) : bytes(b), at(start) { }
    Bytes* bytes;
    std::uint64_t at;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(1 << 16);
    std::uint64_t bufferAt = 0;
    std::size_t buffered = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* stream = static_cast<Stream*>(gif->UserData);
    const auto wanted = static_cast<std::size_t>(std::max(count, 0));
    if (stream->at < stream->bufferAt || stream->at + wanted > stream->bufferAt + stream->buffered) {
        if (wanted > stream->buffer.size()) {
            const std::size_t got = stream->bytes->readAt(stream->at, out, wanted);
            stream->at += got;
            return static_cast<int>(got);
        }
        stream->bufferAt = stream->at;
        stream->buffered = stream->bytes->readAt(stream->at, stream->buffer.data(), stream->buffer.size());
    }
    const auto from = static_cast<std::size_t>(stream->at - stream->bufferAt);
    const std::size_t got = std::min(wanted, stream->buffered - from);
    std::memcpy(out, stream->buffer.data() + from, got);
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

// A picture's colour indices, the rows in order and only the part inside the canvas, and its colours.
struct Codes {
    int left = 0, top = 0, width = 0, height = 0;  // the part inside the canvas
    std::vector<GifPixelType> indices;
    std::array<std::uint32_t, 256> colours{};
    std::exception_ptr failure;
};

// The picture of record from its image separator on, with gif's own stream, into codes. Throws
// ReadError. The LZW decoding of one picture does not depend on any other.
void unpack(GifFileType* gif, Stream& stream, const Record& record, int canvasWidth, int canvasHeight, Codes& codes,
            std::vector<GifPixelType>& line)
{
    stream.at = record.at;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR)
        fail(gif->Error);
    if (type != IMAGE_DESC_RECORD_TYPE)
        throw ReadError("a picture is missing");
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        fail(gif->Error);
    const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    for (int i = 0; i < 256; ++i) {
        if (map != nullptr && i < map->ColorCount) {
            const GifColorType c = map->Colors[i];
            codes.colours[static_cast<std::size_t>(i)] =
                0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
        } else {
            codes.colours[static_cast<std::size_t>(i)] = 0xFF000000u;
        }
    }
    // The picture as this pass reads it; the first pass's record must agree, or the file is not the
    // same one twice.
    const GifImageDesc& image = gif->Image;
    if (image.Left != record.left || image.Top != record.top || image.Width != record.width
        || image.Height != record.height)
        throw ReadError("damaged GIF");
    const int w = image.Width;
    const int h = image.Height;
    codes.left = std::max(0, record.left);
    codes.top = std::max(0, record.top);
    codes.width = std::max(0, std::min(record.left + w, canvasWidth) - codes.left);
    codes.height = std::max(0, std::min(record.top + h, canvasHeight) - codes.top);
    codes.indices.resize(static_cast<std::size_t>(codes.width) * static_cast<std::size_t>(codes.height));
    line.resize(std::max<std::size_t>(line.size(), static_cast<std::size_t>(w)));
    // Interlaced pictures come in four passes of rows.
    static constexpr int starts[] = {0, 4, 2, 1};
    static constexpr int steps[] = {8, 8, 4, 2};
    const bool interlaced = image.Interlace;
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (int y = interlaced ? starts[pass] : 0; y < h; y += interlaced ? steps[pass] : 1) {
            if (w > 0 && DGifGetLine(gif, line.data(), w) == GIF_ERROR)
                fail(gif->Error);
            const int cy = record.top + y - codes.top;
            if (cy < 0 || cy >= codes.height || codes.width == 0)
                continue;
            std::copy_n(line.data() + (codes.left - record.left), codes.width,
                        codes.indices.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(codes.width));
        }
    }
}

// The pictures' codes, unpacked a few frames ahead on threads of their own (each with its own giflib
// handle), taken in order by the one that draws them onto the canvas.
class Unpacker {
public:
    Unpacker(Bytes* bytes, const std::vector<Record>& records, int canvasWidth, int canvasHeight, std::size_t threads,
             std::size_t window)
        : bytes_(bytes), records_(records), canvasWidth_(canvasWidth), canvasHeight_(canvasHeight), slots_(window)
    {
        try {
            for (std::size_t t = 0; t < threads; ++t)
                workers_.emplace_back([this] { work(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~Unpacker() { stop(); }
    Unpacker(const Unpacker&) = delete;
    Unpacker& operator=(const Unpacker&) = delete;

    // Picture i's codes, valid until the next call; the pictures are taken in order. Throws what its
    // unpacking threw.
    const Codes& take(std::size_t i)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        taken_ = i;
        changed_.notify_all();
        Slot& slot = slots_[i % slots_.size()];
        changed_.wait(lock, [&] { return slot.frame == i && slot.done; });
        if (slot.codes.failure)
            std::rethrow_exception(slot.codes.failure);
        return slot.codes;
    }

private:
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& w : workers_)
            w.join();
    }

    struct Slot {
        std::size_t frame = SIZE_MAX;
        bool done = false;
        Codes codes;
    };

    void work()
    {
        Stream stream{bytes_, 0};
        GifHandle gif;
        std::vector<GifPixelType> line;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // A slot is free once the picture before in it has been drawn.
            changed_.wait(lock, [&] { return stop_ || (next_ < records_.size() && next_ < taken_ + slots_.size()); });
            if (stop_)
                return;
            const std::size_t i = next_++;
            Slot& slot = slots_[i % slots_.size()];
            slot.frame = i;
            slot.done = false;
            lock.unlock();
            Codes& codes = slot.codes;
            codes.failure = nullptr;
            try {
                if (!gif)
                    gif = open(stream);
                unpack(gif.get(), stream, records_[i], canvasWidth_, canvasHeight_, codes, line);
            } catch (...) {
                codes.failure = std::current_exception();
                // Its state is unknown: the next picture gets a handle of its own.
                gif.reset();
            }
            lock.lock();
            slot.done = true;
            changed_.notify_all();
        }
    }

    Bytes* bytes_;
    const std::vector<Record>& records_;
    int canvasWidth_, canvasHeight_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;   // the next picture a thread takes
    std::size_t taken_ = 0;  // the picture being drawn
    bool stop_ = false;
};

class GifReader : public FrameReader {
public:
    GifReader(std::unique_ptr<Bytes> bytes, const Limits& limits) : bytes_(std::move(bytes))
    {
        // The records first, without decoding a picture: the canvas, the frames' count and delays are
        // checked before anything is drawn.
        Stream scan(bytes_.get(), 0);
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
                next.at = scan.at - 1;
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
        canvas_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        // An animation's pictures are unpacked ahead on a few threads, as many ahead as fit in some 32 MB of
        // codes; one picture at a time here otherwise.
        std::uint64_t largest = 1;
        for (const Record& r : records_) {
            const auto across = std::max(0, std::min(r.left + r.width, width_) - std::max(0, r.left));
            const auto down = std::max(0, std::min(r.top + r.height, height_) - std::max(0, r.top));
            largest = std::max<std::uint64_t>(largest, std::uint64_t(across) * std::uint64_t(down));
        }
        const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
        const std::size_t window = std::min<std::uint64_t>(2 * threads, (32u << 20) / largest);
        if (records_.size() > 1 && threads > 1 && window >= 2)
            unpacker_ = std::make_unique<Unpacker>(bytes_.get(), records_, width_, height_, threads, window);
        else
            stream_ = std::make_unique<Stream>(bytes_.get(), 0);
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
        const Codes& codes = unpacker_ ? unpacker_->take(index_) : unpackHere(record);
        for (int y = 0; y < codes.height; ++y) {
            std::uint32_t* row = canvas_.data()
                                 + static_cast<std::size_t>(codes.top + y) * static_cast<std::size_t>(width_)
                                 + static_cast<std::size_t>(codes.left);
            const GifPixelType* from =
                codes.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(codes.width);
            for (int x = 0; x < codes.width; ++x) {
                const int index = from[x];
                if (index != record.transparent)
                    row[x] = codes.colours[static_cast<std::size_t>(index)];
            }
        }
    }

    const Codes& unpackHere(const Record& record)
    {
        if (!gif_)
            gif_ = open(*stream_);
        unpack(gif_.get(), *stream_, record, width_, height_, codes_, line_);
        return codes_;
    }

    std::unique_ptr<Bytes> bytes_;
    std::vector<Record> records_;
    std::unique_ptr<Stream> stream_;  // unpacked here: the stream, the handle and the codes
    GifHandle gif_;
    Codes codes_;
    std::vector<GifPixelType> line_;
    std::unique_ptr<Unpacker> unpacker_;
    int width_ = 0, height_ = 0;
    bool repeats_ = false;
    std::size_t index_ = 0;
    std::vector<std::uint32_t> canvas_, saved_;
    bool hasSaved_ = false;
};

}  // namespace

std::unique_ptr<FrameReader> openGif(std::unique_ptr<Bytes> bytes, const Limits& limits)
{
    return std::make_unique<GifReader>(std::move(bytes), limits);
}

}  // namespace tarvin::readers
