// Video through libavformat, libavcodec and libswscale, built as a module of its own (tarvin-video.so)
// that is loaded only when a source is a video: the libraries cost some 50 ms to load, which no other
// command and no start of the window should pay.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "readers/frame_reader.h"
#include "readers/video_module.h"

namespace tarvin::readers {
namespace {

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// libavformat reads through this, each context with its own place in the bytes.
struct Stream {
    Bytes* bytes = nullptr;
    std::uint64_t at = 0;
};

int readPacket(void* opaque, std::uint8_t* out, int count)
{
    auto* stream = static_cast<Stream*>(opaque);
    try {
        const std::size_t got = stream->bytes->readAt(stream->at, out, static_cast<std::size_t>(std::max(count, 0)));
        stream->at += got;
        return got == 0 ? AVERROR_EOF : static_cast<int>(got);
    } catch (const std::exception&) {
        return AVERROR(EIO);
    }
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence)
{
    auto* stream = static_cast<Stream*>(opaque);
    const auto size = static_cast<std::int64_t>(stream->bytes->size());
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: offset += static_cast<std::int64_t>(stream->at); break;
    case SEEK_END: offset += size; break;
    default: return -1;
    }
    if (offset < 0)
        return -1;
    stream->at = static_cast<std::uint64_t>(offset);
    return offset;
}

constexpr const char* containers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpegts,mpeg,ogg,asf";

int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// A demuxer on the bytes: its own reading place, its I/O context and its buffer, freed together.
class Container {
public:
    explicit Container(Bytes* bytes) : stream_{bytes, 0}
    {
        constexpr int bufferSize = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
        io_ = avio_alloc_context(buffer, bufferSize, 0, &stream_, readPacket, nullptr, seekTo);
        if (io_ == nullptr) {
            av_free(buffer);
            throw std::bad_alloc();
        }
        format_ = avformat_alloc_context();
        if (format_ == nullptr)
            throw std::bad_alloc();
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Only the containers of video files, and nothing opened beyond these bytes: a playlist or a MOV
        // reference naming other files or addresses must not make the reader open them.
        format_->format_whitelist = av_strdup(containers);
        format_->protocol_whitelist = av_strdup("none");
        format_->io_open = refuseOpen;
        // A constructor that throws runs no destructor: what is allocated so far is freed here.
        try {
            const int opened = avformat_open_input(&format_, nullptr, nullptr, nullptr);
            if (opened < 0)
                throw ReadError("not a video that can be read (" + errorText(opened) + ")");
            const int found = avformat_find_stream_info(format_, nullptr);
            if (found < 0)
                throw ReadError("damaged video (" + errorText(found) + ")");
            stream = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            if (stream < 0)
                throw ReadError("a file without a video stream");
        } catch (...) {
            release();
            throw;
        }
    }
    ~Container() { release(); }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    AVFormatContext* format() const { return format_; }
    void release()
    {
        avformat_close_input(&format_);
        if (io_ != nullptr)
            av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    AVStream* video() const { return format_->streams[stream]; }
    int stream = -1;

private:
    Stream stream_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

std::int64_t toMs(std::int64_t t, AVRational base)
{
    return av_rescale_q(t, base, AVRational{1, 1000});
}

// The frames on show at 0, 150, 300 ... ms of the video's time, each shown for one pause: the phones'
// step, so that the timeline needs no frame of the source's own rate.
class VideoReader : public FrameReader {
public:
    VideoReader(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted)
        : bytes_(std::move(bytes)), container_(bytes_.get())
    {
        const AVCodecParameters* parameters = container_.video()->codecpar;
        checkCanvas(static_cast<std::uint64_t>(std::max(parameters->width, 0)),
                    static_cast<std::uint64_t>(std::max(parameters->height, 0)), limits);
        // The timeline from the packets alone (a second demuxer, nothing decoded): where the video
        // starts and ends.
        {
            Container scan(bytes_.get());
            const AVRational base = scan.video()->time_base;
            std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
            std::int64_t first = INT64_MAX, end = INT64_MIN;
            std::size_t packets = 0;
            while (av_read_frame(scan.format(), packet.get()) >= 0) {
                if (packet->stream_index == scan.stream) {
                    const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                    if (at != AV_NOPTS_VALUE) {
                        firstStamp_ = std::min(firstStamp_, at);
                        first = std::min(first, toMs(at, base));
                        end = std::max(end, toMs(at + std::max<std::int64_t>(packet->duration, 0), base));
                    }
                    if (++packets > limits.maxFrames * 16)
                        throw ReadError("more than " + std::to_string(limits.maxFrames * 16) + " video frames");
                }
                av_packet_unref(packet.get());
            }
            if (packets == 0 || first == INT64_MAX)
                throw ReadError("a video without frames");
            start_ = first;
            const std::int64_t length = std::max<std::int64_t>(end - first, 1);
            steps_ = static_cast<std::size_t>((length + stepMs - 1) / stepMs);
            if (steps_ > limits.maxFrames)
                throw ReadError("more than " + std::to_string(limits.maxFrames) + " frames of 150 ms");
        }
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr)
            throw ReadError("a video coding that cannot be read");
        codec_.reset(avcodec_alloc_context3(codec));
        if (codec_ == nullptr || avcodec_parameters_to_context(codec_.get(), parameters) < 0)
            throw std::bad_alloc();
        // More threads than this only wait for each other on the frames of ordinary clips.
        codec_->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        codec_->pkt_timebase = container_.video()->time_base;
        const int opened = avcodec_open2(codec_.get(), codec, nullptr);
        if (opened < 0)
            throw ReadError("a video coding that cannot be read (" + errorText(opened) + ")");
        // Scaled down as it is converted, no smaller than what the output needs in either direction.
        width_ = parameters->width;
        height_ = parameters->height;
        if (wanted.width > 0 && wanted.height > 0) {
            const double scale = std::max(double(wanted.width) / width_, double(wanted.height) / height_);
            if (scale < 1) {
                width_ = std::max(1, static_cast<int>(std::ceil(width_ * scale)));
                height_ = std::max(1, static_cast<int>(std::ceil(height_ * scale)));
            }
        }
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        packet_.reset(av_packet_alloc());
    }
    ~VideoReader() override
    {
        stopDecoding();
        sws_freeContext(scaler_);
    }
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool animated() const override { return steps_ > 1; }
    bool repeats() const override { return false; }
    std::optional<std::vector<int>> delays() override { return std::vector<int>(steps_, stepMs); }

    bool next(Frame& frame) override
    {
        if (finished_)
            return false;
        if (!decoding_.joinable())
            decoding_ = std::thread([this] { decodeAhead(); });
        Shown shown;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty(); });
            shown = std::move(queue_.front());
            queue_.pop_front();
        }
        changed_.notify_all();
        if (!shown.frame) {
            finished_ = true;
            if (shown.failure)
                std::rethrow_exception(shown.failure);
            return false;
        }
        convert(*shown.frame);
        ++step_;
        frame = Frame{width_, height_, pixels_.data(), animated() ? stepMs : 0};
        return true;
    }

    bool skip(std::size_t count) override
    {
        if (count == 0 || finished_)
            return true;
        stopDecoding();
        if (count >= steps_ - step_) {
            queue_.clear();
            step_ = steps_;
            finished_ = true;
            return true;
        }
        const std::size_t to = step_ + count;
        const std::int64_t target = start_ + static_cast<std::int64_t>(to) * stepMs;
        // The key frame at or before the target. Some containers seek by decoding time, which can land on a
        // key frame shown after the target: then one further back, and at last the start, where decoding
        // gives what it gives without a seek.
        for (std::int64_t back = 0;; back = back == 0 ? 1000 : 2 * back) {
            const bool fromStart = target - back <= start_;
            const AVRational base = container_.video()->time_base;
            const std::int64_t stamp =
                fromStart ? firstStamp_ : av_rescale_q_rnd(target - back, AVRational{1, 1000}, base, AV_ROUND_DOWN);
            if (avformat_seek_file(container_.format(), container_.stream, INT64_MIN, stamp, stamp, 0) < 0) {
                if (back == 0)
                    return false;  // nothing moved: decoding on gets there
                throw ReadError("a video that cannot be sought");
            }
            avcodec_flush_buffers(codec_.get());
            flushed_ = false;
            held_.reset();
            ahead_.reset();
            queue_.clear();
            step_ = made_ = to;
            if (!decode() || fromStart || timeOf(*ahead_) <= target)
                return true;
        }
    }

private:
    static constexpr int stepMs = 150;

    // A frame on show for one step, or (none) the end or the failure that ended the decoding.
    struct Shown {
        FramePtr frame;
        std::exception_ptr failure;
    };

    // The frames on show, decoded on a thread of its own a few steps ahead of next(): the decoder's threads
    // are fed while next() converts a frame.
    void decodeAhead()
    {
        constexpr std::size_t ahead = 3;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || queue_.size() < ahead; });
                if (stop_)
                    return;
            }
            Shown shown;
            try {
                shown.frame = onShow();
            } catch (...) {
                shown.failure = std::current_exception();
            }
            const bool last = !shown.frame;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                queue_.push_back(std::move(shown));
            }
            changed_.notify_all();
            if (last)
                return;
        }
    }

    // The decoding thread stopped where it is (its frames kept), so that the decoder may be used here.
    void stopDecoding()
    {
        if (!decoding_.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        decoding_.join();
        stop_ = false;
    }

    // The frame on show at the next step made (a reference to it), none after the last.
    FramePtr onShow()
    {
        if (made_ >= steps_)
            return nullptr;
        const std::int64_t target = start_ + static_cast<std::int64_t>(made_) * stepMs;
        // The last decoded frame that starts by the target is the one on show then.
        for (;;) {
            if (!ahead_ && !decode())
                break;
            if (held_ && timeOf(*ahead_) > target)
                break;
            held_ = std::move(ahead_);
        }
        if (!held_)
            return nullptr;
        ++made_;
        FramePtr shown(av_frame_clone(held_.get()));
        if (!shown)
            throw std::bad_alloc();
        return shown;
    }

    std::int64_t timeOf(const AVFrame& f) const
    {
        const std::int64_t t = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
        return t == AV_NOPTS_VALUE ? start_ : toMs(t, container_.video()->time_base);
    }

    // The next frame in showing order into ahead_; false after the last.
    bool decode()
    {
        FramePtr f(av_frame_alloc());
        for (;;) {
            const int got = avcodec_receive_frame(codec_.get(), f.get());
            if (got == 0) {
                ahead_ = std::move(f);
                return true;
            }
            if (got == AVERROR_EOF)
                return false;
            if (got != AVERROR(EAGAIN))
                throw ReadError("damaged video frame (" + errorText(got) + ")");
            if (flushed_)
                return false;
            int read = 0;
            while ((read = av_read_frame(container_.format(), packet_.get())) >= 0
                   && packet_->stream_index != container_.stream)
                av_packet_unref(packet_.get());
            if (read < 0) {
                avcodec_send_packet(codec_.get(), nullptr);
                flushed_ = true;
                continue;
            }
            const int sent = avcodec_send_packet(codec_.get(), packet_.get());
            av_packet_unref(packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
                throw ReadError("damaged video (" + errorText(sent) + ")");
        }
    }

    void convert(const AVFrame& f)
    {
        scaler_ = sws_getCachedContext(scaler_, f.width, f.height, static_cast<AVPixelFormat>(f.format), width_,
                                       height_, AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
        if (scaler_ == nullptr)
            throw ReadError("a video picture that cannot be converted");
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels_.data()), nullptr, nullptr, nullptr};
        int strides[4] = {width_ * 4, 0, 0, 0};
        sws_scale(scaler_, f.data, f.linesize, 0, f.height, planes, strides);
    }

    std::unique_ptr<Bytes> bytes_;
    Container container_;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    SwsContext* scaler_ = nullptr;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    FramePtr held_, ahead_;
    bool flushed_ = false;
    std::int64_t start_ = 0;
    std::int64_t firstStamp_ = INT64_MAX;  // the first packet's time, in the stream's time base
    std::size_t steps_ = 0;
    std::size_t step_ = 0;  // the frames given by next()
    std::size_t made_ = 0;  // the frames decoded for it
    bool finished_ = false;
    std::thread decoding_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Shown> queue_;
    bool stop_ = false;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace

std::unique_ptr<FrameReader> openVideoDirectly(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted)
{
    av_log_set_level(AV_LOG_QUIET);
    return std::make_unique<VideoReader>(std::move(bytes), limits, wanted);
}

}  // namespace tarvin::readers

extern "C" __attribute__((visibility("default"))) tarvin::readers::FrameReader* tarvin_open_video(
    tarvin::readers::Bytes* bytes, const tarvin::readers::Limits* limits, tarvin::readers::Wanted wanted, char* error,
    std::size_t errorSize)
{
    std::unique_ptr<tarvin::readers::Bytes> owned(bytes);
    try {
        return tarvin::readers::openVideoDirectly(std::move(owned), *limits, wanted).release();
    } catch (const std::exception& e) {
        std::snprintf(error, errorSize, "%s", e.what());
        return nullptr;
    }
}
