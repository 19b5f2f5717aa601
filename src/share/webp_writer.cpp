#include "share/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <memory>

#include "document/file_error.h"
#include "share/frames.h"

namespace tarvin {
namespace {

// WebP's loop count: 0 plays for ever, 1 once.
constexpr int loopForever = 0;
constexpr int playOnce = 1;
// Lossless effort, measured on 256 moving frames: method 1 gives files 40% smaller than method 0 for
// 1.5 times its time; more effort saves a few percent more for twice the time and over.
constexpr int losslessMethod = 1;
constexpr float losslessQuality = 25;

struct EncoderFree {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

class WebpPicture {
public:
    WebpPicture(int width, int height, const std::string& name)
    {
        if (!WebPPictureInit(&picture_))
            throw FileError(FileError::Cause::CannotStore, name, "WebP library version mismatch");
        picture_.use_argb = 1;
        picture_.width = width;
        picture_.height = height;
        if (!WebPPictureAlloc(&picture_))
            throw FileError(FileError::Cause::CannotStore, name, "out of memory for a WebP frame");
    }
    ~WebpPicture() { WebPPictureFree(&picture_); }
    WebpPicture(const WebpPicture&) = delete;
    WebpPicture& operator=(const WebpPicture&) = delete;
    WebPPicture* get() { return &picture_; }

private:
    WebPPicture picture_{};
};

}  // namespace

std::vector<std::uint8_t> webpBytes(const Animation& doc, bool loop, int scale, const std::string& nameForErrors,
                                    WorkProgress* progress)
{
    if (progress != nullptr)
        progress->addSteps(static_cast<std::size_t>(doc.frameCount()));
    auto fail = [&](const std::string& detail) {
        return FileError(FileError::Cause::CannotStore, nameForErrors, detail);
    };
    const int width = doc.frameWidth() * scale;
    const int height = doc.frameHeight() * scale;

    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        throw fail("WebP library version mismatch");
    options.anim_params.loop_count = loop ? loopForever : playOnce;
    options.allow_mixed = 0;  // lossless only
    const std::unique_ptr<WebPAnimEncoder, EncoderFree> encoder(WebPAnimEncoderNew(width, height, &options));
    if (!encoder)
        throw fail("the WebP encoder cannot start");

    WebPConfig config;
    if (!WebPConfigInit(&config))
        throw fail("WebP library version mismatch");
    config.lossless = 1;
    config.exact = 1;
    config.method = losslessMethod;
    config.quality = losslessQuality;
    if (!WebPValidateConfig(&config))
        throw fail("bad WebP settings");

    WebpPicture picture(width, height, nameForErrors);
    for (int k = 0; k < doc.frameCount(); ++k) {
        const Picture frame = scaledPicture(decodedFrame(doc, k), scale);
        const std::vector<std::uint32_t> colours = shownColours(frame);
        // Rgb32 words are the encoder's ARGB words.
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.get()->argb + static_cast<std::ptrdiff_t>(y) * picture.get()->argb_stride,
                        colours.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                        4 * static_cast<std::size_t>(width));
        if (!WebPAnimEncoderAdd(encoder.get(), picture.get(), k * framePauseMs, &config))
            throw fail(WebPAnimEncoderGetError(encoder.get()));
        stepProgress(progress);
    }
    // The end time gives the last frame its duration.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, doc.frameCount() * framePauseMs, nullptr))
        throw fail(WebPAnimEncoderGetError(encoder.get()));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        throw fail(WebPAnimEncoderGetError(encoder.get()));
    std::vector<std::uint8_t> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return bytes;
}

}  // namespace tarvin
