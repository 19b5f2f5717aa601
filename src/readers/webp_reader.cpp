#include <webp/demux.h>

#include "readers/frame_reader.h"

namespace tarvin::readers {
namespace {

class WebpReader : public FrameReader {
public:
    WebpReader(std::unique_ptr<Bytes> bytes, const Limits& limits) : bytes_(std::move(bytes))
    {
        const std::vector<std::uint8_t>& all = bytes_->all();
        data_ = WebPData{all.data(), all.size()};
        // The container first: the canvas and the frames are checked before anything is decoded.
        WebPDemuxer* demux = WebPDemux(&data_);
        if (demux == nullptr)
            throw ReadError("damaged WebP");
        const std::uint32_t width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
        const std::uint32_t height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
        const std::uint32_t count = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
        const std::uint32_t loops = WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT);
        WebPIterator it;
        if (WebPDemuxGetFrame(demux, 1, &it)) {
            do
                delays_.push_back(it.duration);
            while (delays_.size() <= limits.maxFrames && WebPDemuxNextFrame(&it));
            WebPDemuxReleaseIterator(&it);
        }
        WebPDemuxDelete(demux);
        if (count == 0 || delays_.empty())
            throw ReadError("a WebP without pictures");
        if (delays_.size() > limits.maxFrames)
            throw ReadError("more than " + std::to_string(limits.maxFrames) + " frames");
        checkCanvas(width, height, limits);
        width_ = static_cast<int>(width);
        height_ = static_cast<int>(height);
        repeats_ = delays_.size() > 1 && loops != 1;
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            throw ReadError("the WebP library is not the one built against");
        options.color_mode = MODE_BGRA;  // 0xAARRGGBB words on a little-endian machine, straight alpha
        options.use_threads = 0;
        decoder_ = WebPAnimDecoderNew(&data_, &options);
        if (decoder_ == nullptr)
            throw ReadError("damaged WebP");
    }
    ~WebpReader() override { WebPAnimDecoderDelete(decoder_); }
    WebpReader(const WebpReader&) = delete;
    WebpReader& operator=(const WebpReader&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool animated() const override { return delays_.size() > 1; }
    bool repeats() const override { return repeats_; }
    std::optional<std::vector<int>> delays() override { return delays_; }

    bool next(Frame& frame) override
    {
        if (index_ >= delays_.size() || !WebPAnimDecoderHasMoreFrames(decoder_))
            return false;
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder_, &pixels, &timestamp))
            throw ReadError("damaged WebP frame");
        frame =
            Frame{width_, height_, reinterpret_cast<const std::uint32_t*>(pixels), animated() ? delays_[index_] : 0};
        ++index_;
        return true;
    }

private:
    std::unique_ptr<Bytes> bytes_;
    WebPData data_{};
    WebPAnimDecoder* decoder_ = nullptr;
    std::vector<int> delays_;
    int width_ = 0, height_ = 0;
    bool repeats_ = false;
    std::size_t index_ = 0;
};

}  // namespace

std::unique_ptr<FrameReader> openWebp(std::unique_ptr<Bytes> bytes, const Limits& limits)
{
    return std::make_unique<WebpReader>(std::move(bytes), limits);
}

}  // namespace tarvin::readers
