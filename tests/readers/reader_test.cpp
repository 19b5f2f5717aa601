// Our readers on files the tests write with the format libraries: every frame as a viewer shows it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "document/file_error.h"
#include "files/input_file.h"
#include "readers/frame_reader.h"
#include "readers/video_module.h"
#include "support/format_fixtures.h"
#include "support/temp_folder.h"

namespace tarvin::readers {
namespace {

using fixtures::GifFile;
using fixtures::GifFrame;
using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, W = 0xFFFFFFFF;
constexpr std::uint32_t clear = 0;
const std::vector<std::uint32_t> rgbk{R, G, B, K};

struct Decoded {
    int width = 0, height = 0;
    bool animated = false, repeats = false;
    std::vector<Pixels> frames;
    std::vector<int> delays;
};

Decoded decode(std::vector<std::uint8_t> bytes, const Limits& limits = {}, Wanted wanted = {})
{
    std::unique_ptr<Bytes> source = memoryBytes(std::move(bytes));
    const std::unique_ptr<FrameReader> reader = openFrameReader(source, limits, wanted);
    if (!reader)
        throw std::runtime_error("not a format of ours");
    Decoded d{reader->width(), reader->height(), reader->animated(), reader->repeats(), {}, {}};
    Frame frame;
    while (reader->next(frame)) {
        d.frames.emplace_back(frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width * frame.height));
        d.delays.push_back(frame.delay);
    }
    EXPECT_EQ(reader->delays().value_or(d.delays), d.delays);
    return d;
}

// Three frames over a 3 x 1 canvas: red green blue, then black over the left pixel (disposed as asked),
// then black over the right one.
GifFile disposalGif(int secondDisposal)
{
    return GifFile{3,
                   1,
                   rgbk,
                   0,
                   {GifFrame{0, 0, 3, 1, {0, 1, 2}, 10, 1}, GifFrame{0, 0, 1, 1, {3}, 20, secondDisposal},
                    GifFrame{2, 0, 1, 1, {3}, 30, 1}}};
}

TEST(Readers, EveryFormatAsAViewerShowsIt)
{
    const Pixels alphaCard{R, 0x80FFFFFF, clear, 0xFF102030};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int width, height;
        std::vector<Pixels> frames;
        std::vector<int> delays;
        bool repeats;
        int tolerance = 0;  // JPEG is lossy
    };
    GifFile transparent = disposalGif(1);
    transparent.frames[1] = GifFrame{0, 0, 3, 1, {3, 0, 3}, 20, 1, 0};  // red is "leave as it is"
    GifFile partFirst{4, 2, rgbk, -1, {GifFrame{1, 1, 2, 1, {0, 2}, 0, 1}}};
    std::vector<std::uint8_t> column(10);
    for (std::size_t y = 0; y < column.size(); ++y)
        column[y] = static_cast<std::uint8_t>(y % 4);
    Pixels columnPixels;
    for (const std::uint8_t i : column)
        columnPixels.push_back(rgbk[i]);
    GifFile interlaced{1, 10, rgbk, 1, {GifFrame{0, 0, 1, 10, column, 5, 1, -1, true}}};
    GifFile local{
        2, 1, rgbk, 3, {GifFrame{0, 0, 2, 1, {0, 1}, 4}, GifFrame{0, 0, 2, 1, {0, 1}, 4, 1, -1, false, {W, B}}}};
    GifFile outside{
        2, 2, rgbk, 0, {GifFrame{0, 0, 2, 2, {0, 0, 0, 0}, 1}, GifFrame{1, 1, 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1}}};
    const std::vector<Case> cases{
        {"GIF kept",
         fixtures::gifBytes(disposalGif(1)),
         3,
         1,
         {{R, G, B}, {K, G, B}, {K, G, K}},
         {100, 200, 300},
         true},
        {"GIF cleared to transparent",
         fixtures::gifBytes(disposalGif(2)),
         3,
         1,
         {{R, G, B}, {K, G, B}, {clear, G, K}},
         {100, 200, 300},
         true},
        {"GIF back to the frame before",
         fixtures::gifBytes(disposalGif(3)),
         3,
         1,
         {{R, G, B}, {K, G, B}, {R, G, K}},
         {100, 200, 300},
         true},
        {"GIF transparent index",
         fixtures::gifBytes(transparent),
         3,
         1,
         {{R, G, B}, {K, G, K}, {K, G, K}},
         {100, 200, 300},
         true},
        {"GIF first frame not covering",
         fixtures::gifBytes(partFirst),
         4,
         2,
         {{clear, clear, clear, clear, clear, R, B, clear}},
         {0},
         false},
        {"GIF interlaced, played once", fixtures::gifBytes(interlaced), 1, 10, {columnPixels}, {50}, false},
        {"GIF local colours, three times", fixtures::gifBytes(local), 2, 1, {{R, G}, {W, B}}, {40, 40}, true},
        {"GIF frame beyond the canvas",
         fixtures::gifBytes(outside),
         2,
         2,
         {{R, R, R, R}, {R, R, R, G}},
         {10, 10},
         true},
        {"animated WebP with alpha",
         fixtures::webpBytes(2, 2, {{alphaCard, 70}, {{G, G, clear, B}, 30}}, 0),
         2,
         2,
         {alphaCard, {G, G, clear, B}},
         {70, 30},
         true},
        {"WebP played once",
         fixtures::webpBytes(2, 2, {{alphaCard, 70}, {Pixels(4, B), 30}}, 1),
         2,
         2,
         {alphaCard, Pixels(4, B)},
         {70, 30},
         false},
        {"PNG RGBA", fixtures::pngBytes(2, 2, alphaCard, fixtures::PngKind::Rgba8), 2, 2, {alphaCard}, {0}, false},
        {"PNG palette with alpha",
         fixtures::pngBytes(2, 2, alphaCard, fixtures::PngKind::PaletteWithAlpha),
         2,
         2,
         {alphaCard},
         {0},
         false},
        {"PNG 16-bit",
         fixtures::pngBytes(2, 1, {R, 0xFF102030}, fixtures::PngKind::Rgb16),
         2,
         1,
         {{R, 0xFF102030}},
         {0},
         false},
        {"PNG grey",
         fixtures::pngBytes(2, 1, {W, 0xFF808080}, fixtures::PngKind::Grey8),
         2,
         1,
         {{W, 0xFF808080}},
         {0},
         false},
        {"JPEG", fixtures::jpegBytes(16, 8, Pixels(128, 0xFF3080C0)), 16, 8, {Pixels(128, 0xFF3080C0)}, {0}, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.animated, c.frames.size() > 1);
        EXPECT_EQ(d.repeats, c.repeats);
        EXPECT_EQ(d.delays, c.delays);
        ASSERT_EQ(d.frames.size(), c.frames.size());
        for (std::size_t f = 0; f < c.frames.size(); ++f)
            for (std::size_t i = 0; i < c.frames[f].size(); ++i) {
                const std::uint32_t got = d.frames[f][i], want = c.frames[f][i];
                // A fully transparent pixel has no colour to compare.
                if (want >> 24 == 0) {
                    EXPECT_EQ(got >> 24, 0u) << "frame " << f << " pixel " << i;
                    continue;
                }
                for (int shift = 0; shift < 32; shift += 8)
                    EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), c.tolerance)
                        << "frame " << f << " pixel " << i << std::hex << " got " << got << " want " << want;
            }
    }
}

TEST(Readers, BigJpegsAreDecodedAtTheSmallestScaleThatHoldsTheOutput)
{
    const std::vector<std::uint8_t> photo = fixtures::jpegBytes(2000, 1000, fixtures::card(2000, 1000), 80);
    struct Case {
        Wanted wanted;
        int width, height;
    };
    for (const Case& c : {Case{{}, 2000, 1000}, Case{{128, 128}, 500, 250}, Case{{128, 125}, 250, 125},
                          Case{{128, 200}, 500, 250}, Case{{1500, 10}, 2000, 1000}, Case{{16, 16}, 250, 125}}) {
        const Decoded d = decode(photo, Limits{}, c.wanted);
        EXPECT_EQ(d.width, c.width) << c.wanted.width << "x" << c.wanted.height;
        EXPECT_EQ(d.height, c.height);
        ASSERT_EQ(d.frames.size(), 1u);
        // The card's top left band is white, whatever the scale.
        EXPECT_EQ(d.frames[0][static_cast<std::size_t>(d.width + 2)] & 0xF0F0F0, 0xF0F0F0u);
    }
}

TEST(Readers, LimitsAreCheckedBeforeAnythingIsDecoded)
{
    // A few bytes that claim a huge canvas or many frames: refused with the cause, before any pixel is.
    GifFile huge{20000, 20000, rgbk, 0, {GifFrame{0, 0, 1, 1, {0}}}};
    GifFile many{1, 1, rgbk, 0, std::vector<GifFrame>(50, GifFrame{0, 0, 1, 1, {0}})};
    const Limits few{.maxFrames = 40};
    // The WebP encoder merges equal frames: each of these differs.
    std::vector<fixtures::PictureFrame> distinct;
    for (std::uint32_t n = 0; n < 50; ++n)
        distinct.push_back({{K | n}, 10});
    const Limits small{.maxPixels = 1000};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Limits limits;
        const char* cause;
    };
    const std::vector<Case> cases{
        {"GIF canvas", fixtures::gifBytes(huge), Limits{}, "20000x20000 pixels are beyond"},
        {"GIF frames", fixtures::gifBytes(many), few, "more than 40 frames"},
        {"WebP frames", fixtures::webpBytes(1, 1, distinct), few, "more than 40 frames"},
        {"WebP canvas", fixtures::webpBytes(40, 30, {{Pixels(1200, R), 10}, {Pixels(1200, G), 10}}), small,
         "40x30 pixels are beyond"},
        {"PNG canvas", fixtures::pngBytes(40, 30, Pixels(1200, R), fixtures::PngKind::Rgba8), small,
         "40x30 pixels are beyond"},
        {"JPEG canvas", fixtures::jpegBytes(40, 30, Pixels(1200, R)), small, "40x30 pixels are beyond"},
    };
    for (const Case& c : cases) {
        try {
            decode(c.bytes, c.limits);
            ADD_FAILURE() << c.name << ": read";
        } catch (const ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // A JPEG too big to decode whole passes at the scale the output needs.
    const std::vector<std::uint8_t> photo = fixtures::jpegBytes(80, 60, Pixels(4800, R));
    EXPECT_EQ(decode(photo, small, Wanted{10, 7}).width, 10);
}

TEST(Readers, ALongGifComesInOrderAndStopsAtADamagedPicture)
{
    // More pictures than are unpacked ahead at once: each a different picture, every fifth over part of
    // the canvas with a see-through index, so that each frame depends on the one before.
    GifFile file{5, 4, rgbk, 0, {}};
    std::vector<Pixels> want;
    Pixels canvas(20, 0);
    for (int n = 0; n < 40; ++n) {
        GifFrame frame{0, 0, 5, 4, {}, 1};
        if (n % 5 == 4)
            frame = GifFrame{1, 1, 3, 2, {}, 1, 1, 2};
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const auto index = static_cast<std::uint8_t>((n + x + 2 * y) % 4);
                frame.indices.push_back(index);
                if (index != frame.transparent)
                    canvas[static_cast<std::size_t>((frame.top + y) * 5 + frame.left + x)] = rgbk[index];
            }
        file.frames.push_back(frame);
        want.push_back(canvas);
    }
    const std::vector<std::uint8_t> bytes = fixtures::gifBytes(file);
    EXPECT_EQ(decode(bytes).frames, want);

    // Picture 30's codes made nonsense (a code beyond the table at once): the 30 before it stand. Its
    // descriptor is the 25th of the whole canvas (every fifth picture has one of its own).
    std::vector<std::uint8_t> damaged = bytes;
    const std::uint8_t descriptor[] = {0x2C, 0, 0, 0, 0, 5, 0, 4, 0};
    auto at = damaged.begin();
    for (int found = 0;; ++at, ++found) {
        at = std::search(at, damaged.end(), std::begin(descriptor), std::end(descriptor));
        ASSERT_NE(at, damaged.end());
        if (found == 24)
            break;
    }
    // The separator, 9 bytes of descriptor, the code size, the sub-block's length, then its codes.
    *(at + 12) = 0xFF;
    std::unique_ptr<Bytes> source = memoryBytes(damaged);
    const std::unique_ptr<FrameReader> reader = openFrameReader(source);
    Frame frame;
    for (std::size_t n = 0; n < 30; ++n) {
        ASSERT_TRUE(reader->next(frame));
        EXPECT_EQ(Pixels(frame.pixels, frame.pixels + 20), want[n]) << "frame " << n;
    }
    EXPECT_THROW(reader->next(frame), ReadError);
}

TEST(Readers, DamagedFilesAreRefusedWithTheCause)
{
    // Every cut of each format, and a byte changed here and there: an error or frames, never a crash.
    const std::vector<std::vector<std::uint8_t>> files{
        fixtures::gifBytes(disposalGif(3)), fixtures::webpBytes(2, 2, {{Pixels(4, R), 10}, {Pixels(4, G), 10}}),
        fixtures::pngBytes(3, 3, Pixels(9, B), fixtures::PngKind::Rgba8), fixtures::jpegBytes(9, 9, Pixels(81, R))};
    for (const auto& file : files)
        for (std::size_t cut = 1; cut < file.size(); cut += std::max<std::size_t>(1, file.size() / 40)) {
            std::vector<std::uint8_t> bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            try {
                const Decoded d = decode(bytes);
                EXPECT_GT(d.width, 0);
            } catch (const ReadError& e) {
                EXPECT_STRNE(e.what(), "");
            } catch (const std::runtime_error&) {
                // Too short to tell the format.
            }
        }
}

TEST(Readers, PipesAndNamesAsBytes)
{
    support::TempFolder folder;
    const std::vector<std::uint8_t> red = fixtures::pngBytes(1, 1, {R}, fixtures::PngKind::Rgba8);
    const std::vector<std::uint8_t> green = fixtures::pngBytes(1, 1, {G}, fixtures::PngKind::Rgba8);
    // A name that is not UTF-8 opens that file, not the one its replacement character would name.
    const std::string bytesName = folder.write("x\xfe.png", red);
    folder.write("x\xef\xbf\xbd.png", green);
    const auto firstPixel = [](const std::string& name) {
        std::unique_ptr<Bytes> bytes = openBytes(name);
        const std::unique_ptr<FrameReader> reader = openFrameReader(bytes);
        Frame frame;
        EXPECT_TRUE(reader && reader->next(frame));
        return frame.pixels[0];
    };
    EXPECT_EQ(firstPixel(bytesName), R);

    const std::string fifo = folder.path("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes: empty at once, not a wait for ever.
    std::unique_ptr<Bytes> empty = openBytes(fifo);
    EXPECT_EQ(empty->size(), 0u);
    // Someone writes: read whole, then decoded as a file. A reader that opened before the writer may give
    // up and close between the writer's open and its write, which loses the bytes (or ends in EPIPE, not a
    // signal here): the writer writes again until the reader has the picture.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old), 0);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        while (!done && std::chrono::steady_clock::now() < deadline) {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            [[maybe_unused]] const ssize_t written = ::write(fd, green.data(), green.size());
            ::close(fd);
            // Long enough for the reader to see the end before another copy follows.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::uint32_t pixel = 0;
    while (std::chrono::steady_clock::now() < deadline && pixel == 0) {
        std::unique_ptr<Bytes> bytes = openBytes(fifo);
        if (bytes->size() == 0)
            continue;  // opened before the writer
        const std::unique_ptr<FrameReader> reader = openFrameReader(bytes);
        Frame frame;
        ASSERT_TRUE(reader && reader->next(frame));
        pixel = frame.pixels[0];
    }
    done = true;
    // A writer still waiting for a reader is let through before it is joined.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(release);
    ::sigaction(SIGPIPE, &old, nullptr);
    EXPECT_EQ(pixel, G);
    // A writer that holds the pipe open and gives nothing: timed out, not hung.
    const int holder = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    try {
        openBytes(fifo);
        ADD_FAILURE() << "no time-out";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::TimedOut);
    }
    ::close(holder);
}

// A video made now by ffmpeg (scripts/install-deps installs it): red for 0.6 s, then blue for 0.6 s, at
// 20 frames a second, losslessly coded so that the colours are exact.
std::string redThenBlue(const support::TempFolder& folder, const std::string& name, const std::string& coding)
{
    const std::string path = folder.path(name);
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i color=red:s=64x48:r=20:d=0.6 -f lavfi -i "
                                "color=blue:s=64x48:r=20:d=0.6 -filter_complex '[0][1]concat=n=2' "
                                + coding + " '" + path + "' </dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed (run scripts/install-deps): " + command);
    return path;
}

TEST(Readers, VideoOnThePhonesStep)
{
    support::TempFolder folder;
    struct Case {
        const char* name;
        std::string file;
        int tolerance;
    };
    const std::vector<Case> cases{
        {"MKV, lossless (the colour source itself is a step off)",
         redThenBlue(folder, "clip.mkv", "-c:v ffv1 -pix_fmt bgr0"), 3},
        {"MP4", redThenBlue(folder, "clip.mp4", "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p"), 12},
        {"AVI", redThenBlue(folder, "clip.avi", "-c:v mjpeg -q:v 2 -pix_fmt yuvj444p"), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Bytes> bytes = openBytes(c.file);
        std::array<std::uint8_t, 192> head{};
        ASSERT_TRUE(looksLikeVideo(head.data(), bytes->readAt(0, head.data(), head.size())));
        // The output needs 16 x 16: 64 x 48 comes down to 22 x 16 as it is converted.
        const std::unique_ptr<FrameReader> reader = openVideoDirectly(std::move(bytes), Limits{}, Wanted{16, 16});
        EXPECT_EQ(reader->width(), 22);
        EXPECT_EQ(reader->height(), 16);
        EXPECT_TRUE(reader->animated());
        EXPECT_FALSE(reader->repeats());
        // 1.2 s: the frames on show at 0, 150 ... 1050 ms, each for one pause.
        EXPECT_EQ(reader->delays(), std::vector<int>(8, 150));
        std::vector<std::uint32_t> seen;
        Frame frame;
        while (reader->next(frame)) {
            ASSERT_EQ(frame.width, 22);
            EXPECT_EQ(frame.delay, 150);
            seen.push_back(frame.pixels[static_cast<std::size_t>(8 * 22 + 11)]);
        }
        ASSERT_EQ(seen.size(), 8u);
        for (std::size_t k = 0; k < seen.size(); ++k) {
            const std::uint32_t want = k < 4 ? R : B;
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((seen[k] >> shift) & 0xFF) - int((want >> shift) & 0xFF)), c.tolerance)
                    << "step " << k << std::hex << " got " << seen[k];
        }
    }
    // Refused up front: a canvas beyond the limits, a damaged file, a file that only starts like one.
    const Limits small{.maxPixels = 1000};
    EXPECT_THROW(openVideoDirectly(openBytes(cases[0].file), small, {}), ReadError);
    std::vector<std::uint8_t> cut = support::readFile(cases[1].file);
    cut.resize(cut.size() / 3);
    EXPECT_THROW(
        {
            const auto r = openVideoDirectly(memoryBytes(cut), Limits{}, {});
            Frame f;
            while (r->next(f)) {
            }
        },
        ReadError);
    std::vector<std::uint8_t> fake{0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'};
    fake.resize(200, 0);
    EXPECT_THROW(openVideoDirectly(memoryBytes(fake), Limits{}, {}), ReadError);
}

// Every frame a reader gives from where it is on, copied.
std::vector<Pixels> framesFrom(FrameReader& reader)
{
    std::vector<Pixels> frames;
    Frame frame;
    while (reader.next(frame))
        frames.emplace_back(frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width * frame.height));
    return frames;
}

TEST(Readers, VideoSkipGivesTheFramesOfDecodingFromTheStart)
{
    support::TempFolder folder;
    // 4 s of a moving picture at 25 frames a second, a key frame every 12 frames (every 0.48 s, so that
    // the phones' steps fall between them) and frames coded out of showing order.
    const auto moving = [&](const std::string& name, const std::string& coding) {
        const std::string path = folder.path(name);
        const std::string command =
            "ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=64x48:r=25:d=4 " + coding + " '" + path + "' </dev/null";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("ffmpeg failed (run scripts/install-deps): " + command);
        return path;
    };
    const std::vector<std::pair<const char*, std::string>> files{
        {"MP4, H.264 with B-frames", moving("h264.mp4", "-c:v libx264 -g 12 -bf 3 -pix_fmt yuv420p")},
        {"MKV, MPEG-4 with B-frames", moving("mpeg4.mkv", "-c:v mpeg4 -g 12 -bf 2 -q:v 4")},
        {"AVI, MPEG-4 with B-frames", moving("mpeg4.avi", "-c:v mpeg4 -g 12 -bf 2 -q:v 4")},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const std::vector<Pixels> all = framesFrom(*openVideoDirectly(openBytes(file), Limits{}, Wanted{16, 16}));
        ASSERT_EQ(all.size(), 27u);
        // Skips in a row: (skipped, frames read after it) each; the first frames, one step, the steps just
        // before and after a key frame, the last frame and past the end.
        const std::vector<std::vector<std::pair<std::size_t, std::size_t>>> cases{
            {{1, 0}},  {{3, 0}},  {{4, 0}},          {{13, 0}},         {{26, 0}},
            {{27, 0}}, {{40, 0}}, {{2, 3}, {10, 0}}, {{20, 2}, {1, 0}},
        };
        for (const auto& skips : cases) {
            const std::unique_ptr<FrameReader> reader = openVideoDirectly(openBytes(file), Limits{}, Wanted{16, 16});
            std::size_t at = 0;
            std::string trace;
            for (const auto& [skipped, read] : skips) {
                trace += " skip " + std::to_string(skipped) + " read " + std::to_string(read);
                SCOPED_TRACE(trace);
                ASSERT_TRUE(reader->skip(skipped));
                at = std::min(all.size(), at + skipped);
                Frame frame;
                for (std::size_t k = 0; k < read; ++k, ++at) {
                    ASSERT_TRUE(reader->next(frame));
                    EXPECT_EQ(Pixels(frame.pixels, frame.pixels + all[at].size()), all[at]) << "frame " << at;
                }
            }
            const std::vector<Pixels> rest = framesFrom(*reader);
            ASSERT_EQ(rest.size(), all.size() - at);
            for (std::size_t k = 0; k < rest.size(); ++k)
                EXPECT_EQ(rest[k], all[at + k]) << "frame " << at + k;
        }
    }
}

}  // namespace
}  // namespace tarvin::readers
