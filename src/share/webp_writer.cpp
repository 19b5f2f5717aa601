#include "share/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "document/parallel.h"
#include "files/file_batch.h"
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
// Under the first frame, which covers the whole canvas.
constexpr std::uint32_t canvasColour = 0xffffffff;

// Owns a WebPPicture and its pixel memory. It cannot be copied, because the copy would point to
// the same memory and both destructors would free it.
class WebpPicture {
public:
    WebpPicture(int width, int height, const std::string& name)
    {
        if (!WebPPictureInit(&picture_))
            throw FileError(FileError::Cause::CannotStore, name, "WebP library version mismatch");
        // Makes the allocation below provide 32-bit ARGB pixels instead of YUV planes. This and
        // the size must be set first, as WebPPictureAlloc reads them.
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

struct MuxFree {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// A frame as the file shows it: what changed since the frame shown before, for as many pauses as the
// animation shows it unchanged.
struct ShownFrame {
    int frame = 0;
    int pauses = 1;
    Rectangle area;                       // at the export's scale, from even coordinates
    std::vector<std::uint8_t> bitstream;  // the area as a lossless WebP picture
};

// Frames are placed at even coordinates only: an area that starts at an odd one takes in the column
// or row before it, which shows the frame's own colours as well.
Rectangle scaledArea(const Rectangle& r, int scale)
{
    Rectangle area{r.left * scale, r.top * scale, r.width * scale, r.height * scale};
    if (area.left % 2 != 0) {
        --area.left;
        ++area.width;
    }
    if (area.top % 2 != 0) {
        --area.top;
        ++area.height;
    }
    return area;
}

std::vector<std::uint8_t> encodeArea(const std::vector<std::uint32_t>& colours, int frameWidth, int scale,
                                     const Rectangle& area, const WebPConfig& config, const std::string& name)
{
    WebpPicture picture(area.width, area.height, name);
    WebPPicture* p = picture.get();
    const auto width = static_cast<std::size_t>(frameWidth);
    // Rgb32 words are the encoder's ARGB words.
    for (int y = 0; y < area.height; ++y) {
        const std::uint32_t* row = colours.data() + static_cast<std::size_t>((area.top + y) / scale) * width;
        std::uint32_t* out = p->argb + static_cast<std::ptrdiff_t>(y) * p->argb_stride;
        for (int x = 0; x < area.width; ++x)
            out[x] = row[(area.left + x) / scale];
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    p->writer = WebPMemoryWrite;
    p->custom_ptr = &writer;
    const bool coded = WebPEncode(&config, p) != 0;
    std::vector<std::uint8_t> bytes(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!coded)
        throw FileError(FileError::Cause::CannotStore, name,
                        "the WebP encoder failed (error " + std::to_string(p->error_code) + ")");
    return bytes;
}

// The encoder takes some 70 bytes a pixel, which each thread keeps for the next frame: the threads are
// as many as canvases of 4 Mpixels take together (one at 16x, eight up to 4x), about what the animation
// encoder took for one frame.
constexpr std::size_t pixelsAtOnce = std::size_t{4} << 20;

// Codes every frame's area, each by whichever thread takes it first. The first failure in frame order
// is thrown once all threads have stopped.
void encodeAll(std::vector<ShownFrame>& shown, const Animation& doc, int scale, const WebPConfig& config,
               const std::string& name, WorkProgress* progress)
{
    // Each frame is work enough for a thread of its own.
    const std::size_t canvas =
        static_cast<std::size_t>(shown.front().area.width) * static_cast<std::size_t>(shown.front().area.height);
    const unsigned threads = std::min<unsigned>(writerThreads(4 * shown.size()),
                                                static_cast<unsigned>(std::max<std::size_t>(pixelsAtOnce / canvas, 1)));
    shareOut(shown.size(), threads, [&](SharedItems& items) {
        for (std::size_t i : items) {
            checkProgress(progress);
            ShownFrame& frame = shown[i];
            frame.bitstream = encodeArea(shownColours(decodedFrame(doc, frame.frame)), doc.frameWidth(), scale,
                                         frame.area, config, name);
            for (int k = 0; k < frame.pauses; ++k)
                stepProgress(progress);
        }
    });
}

}  // namespace

std::vector<std::uint8_t> webpBytes(const Animation& doc, bool loop, int scale, const std::string& nameForErrors,
                                    WorkProgress* progress)
{
    auto fail = [&](const std::string& detail) {
        return FileError(FileError::Cause::CannotStore, nameForErrors, detail);
    };
    if (progress != nullptr)
        progress->addSteps(static_cast<std::size_t>(doc.frameCount()));
    const int frameWidth = doc.frameWidth();
    const int frameHeight = doc.frameHeight();

    WebPConfig config;
    if (!WebPConfigInit(&config))
        throw fail("WebP library version mismatch");
    config.lossless = 1;
    config.exact = 1;
    config.method = losslessMethod;
    config.quality = losslessQuality;
    if (!WebPValidateConfig(&config))
        throw fail("bad WebP settings");

    // A frame that repeats the one before is joined to it, for the summed time: it plays the same.
    // Only the frame shown last is kept: the threads decode their frames again, which costs little
    // beside their coding, rather than holding all of them.
    std::vector<std::uint32_t> last;
    std::vector<ShownFrame> shown;
    for (int k = 0; k < doc.frameCount(); ++k) {
        checkProgress(progress);
        std::vector<std::uint32_t> colours = shownColours(decodedFrame(doc, k));
        if (k > 0 && colours == last) {
            ++shown.back().pauses;
            continue;
        }
        const Rectangle changed = k == 0 ? Rectangle{0, 0, frameWidth, frameHeight}
                                         : changedRectangle(colours, last, frameWidth, frameHeight);
        shown.push_back(ShownFrame{k, 1, scaledArea(changed, scale), {}});
        last = std::move(colours);
    }
    encodeAll(shown, doc, scale, config, nameForErrors, progress);

    const std::unique_ptr<WebPMux, MuxFree> mux(WebPMuxNew());
    if (!mux)
        throw fail("out of memory for the WebP file");
    if (WebPMuxSetCanvasSize(mux.get(), frameWidth * scale, frameHeight * scale) != WEBP_MUX_OK)
        throw fail("the WebP canvas is too large");
    const WebPMuxAnimParams animation{canvasColour, loop ? loopForever : playOnce};
    if (WebPMuxSetAnimationParams(mux.get(), &animation) != WEBP_MUX_OK)
        throw fail("the WebP animation cannot be set up");
    for (const ShownFrame& frame : shown) {
        WebPMuxFrameInfo info{};
        info.bitstream.bytes = frame.bitstream.data();
        info.bitstream.size = frame.bitstream.size();
        info.x_offset = frame.area.left;
        info.y_offset = frame.area.top;
        info.duration = frame.pauses * framePauseMs;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = WEBP_MUX_NO_BLEND;  // the area's pixels replace what was there
        if (WebPMuxPushFrame(mux.get(), &info, 0) != WEBP_MUX_OK)
            throw fail("a WebP frame cannot be added");
    }
    WebPData data;
    WebPDataInit(&data);
    if (WebPMuxAssemble(mux.get(), &data) != WEBP_MUX_OK)
        throw fail("the WebP file cannot be put together");
    std::vector<std::uint8_t> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return bytes;
}

}  // namespace tarvin
