// Writes the seed corpora under the folder given (normally fuzz/corpus): small valid inputs of
// each kind, and a few of the broken shapes that the readers must refuse, so the fuzzers start
// deep inside the formats. Run by hand when a format changes; the output is checked in.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "coding/encoder.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#ifdef TARVIN_READER_SEEDS
#include "support/format_fixtures.h"
#endif
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

using namespace tarvin;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::filesystem::path root;

void put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const auto folder = root / target;
    std::filesystem::create_directories(folder);
    support::writeFile(folder / name, bytes);
}

// A picture with stripes, a flat area and single pixels, so that every kind of run occurs.
Picture testPicture(int width, int height)
{
    Picture picture(width, height, PixelFormat::Rgb32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Colour c{255, 255, 255};
            if (y == 0)
                c = Colour{static_cast<std::uint8_t>(x * 40), 0, 0};
            else if (x < width / 2)
                c = transparencyColour;
            else if ((x + y) % 3 == 0)
                c = Colour{0, 0, 255};
            picture.setPixel(x, y, c);
        }
    return picture;
}

Animation animation(ColourMode mode, int width, int height, int frames)
{
    support::AnimationBuilder doc;
    doc.size(width, height).mode(mode);
    std::vector<Colour> palette;
    for (int k = 0; k < frames; ++k) {
        Picture picture = testPicture(width, height);
        picture.setPixel(k % width, height - 1, Colour{static_cast<std::uint8_t>(60 * k), 200, 17});
        doc.frame(encodeFrame(picture, mode, palette));
    }
    return doc.palette(std::move(palette)).build();
}

void sbaSeeds()
{
    const std::string t = "sba_reader";
    put(t, "colour8.sba", animationBytes(animation(ColourMode::Colour8, 8, 4, 2), true));
    put(t, "colour16.sba", animationBytes(animation(ColourMode::Colour16, 6, 3, 2), false));
    put(t, "palette.sba", animationBytes(animation(ColourMode::Palette, 7, 5, 3), true));
    // The smallest file with a frame, and one with a stray byte after the last record.
    put(t, "tiny.sba", support::sbaFile({.width = 2, .height = 1, .loop = 1}, {{recordFrame8, {0x02, 0xE0}}}));
    Bytes stray = animationBytes(animation(ColourMode::Colour8, 3, 3, 1), false);
    stray.push_back(0x42);
    put(t, "stray-byte.sba", stray);
    // Refused shapes: a header alone, a record head cut short, a record running past the end.
    Bytes head(stray.begin(), stray.begin() + 19);
    put(t, "header-only.sba", head);
    head.push_back(0x00);
    head.push_back(0x10);
    put(t, "cut-head.sba", head);
    head.push_back(0x00);
    head.push_back(0xAA);
    put(t, "past-end.sba", head);
}

// Decoder input: width, height, mode, two bytes of palette length, then the code.
void decoderSeeds()
{
    const std::string t = "frame_decoder";
    const char* names[] = {"colour8", "colour16", "palette"};
    for (int m = 0; m < 3; ++m) {
        const auto mode = static_cast<ColourMode>(m);
        Animation doc = animation(mode, 9, 4, 1);
        const std::size_t colours = mode == ColourMode::Palette ? doc.palette().size() : 0;
        Bytes in{9, 4, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(colours), 0};
        in.insert(in.end(), doc.frames()[0].data.begin(), doc.frames()[0].data.end());
        put(t, std::string(names[m]) + ".bin", in);
    }
    // Zero repeat, 0x80 literal cut short, a repeat that crosses rows, a lone last byte.
    put(t, "edges.bin", {3, 2, 0, 4, 0, 0x00, 0x55, 0x06, 0x25, 0x80, 0x01, 0x02, 0x03, 0x7F});
    put(t, "big-palette.bin", {2, 2, 2, 0x2C, 0x01, 0xFC, 0x00, 0xFF, 0x10, 0x03});
}

// Round-trip input: width, height, flags, prefill count, 16 colours, then pixel bytes.
void roundTripSeeds()
{
    const std::string t = "encoder_round_trip";
    Bytes colours;
    const std::uint8_t table[16][3] = {{0, 0, 0},       {255, 255, 255}, {0, 255, 0}, {10, 240, 20},
                                       {219, 0, 0},     {200, 10, 30},   {255, 0, 0}, {0, 0, 255},
                                       {100, 150, 200}, {36, 36, 85},    {1, 2, 3},   {128, 128, 128},
                                       {255, 255, 0},   {0, 255, 255},   {7, 250, 7}, {250, 5, 5}};
    for (const auto& c : table)
        colours.insert(colours.end(), c, c + 3);
    const Bytes pixels{0x00, 0x01, 0x12, 0x23, 0xF4, 0x05, 0x16, 0x07, 0x08, 0x79, 0x0A, 0x1B, 0x0C, 0xFD, 0x0E, 0x0F};
    const struct {
        const char* name;
        std::uint8_t width, height, flags, count;
    } cases[] = {
        {"colour8.bin", 16, 8, 0, 0},
        {"colour16.bin", 16, 8, 1, 0},
        {"palette.bin", 16, 8, 2, 0},
        {"palette-full.bin", 12, 12, 2 | (2 << 3), 0},
        {"palette-long.bin", 12, 12, 2 | (3 << 3), 0},
        {"indexed16.bin", 128, 128, 1 | 4, 0},
        {"palette-some.bin", 101, 80, 2 | (1 << 3), 250},
        {"empty.bin", 0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        Bytes in{c.width, c.height, c.flags, c.count};
        in.insert(in.end(), colours.begin(), colours.end());
        in.insert(in.end(), pixels.begin(), pixels.end());
        put(t, c.name, in);
    }
}

// An uncompressed BMP with a full table at 8 bits or less; rows bottom up unless height is negative.
Bytes bmp(int width, int height, int bits)
{
    return support::patternBmp(width, height, bits,
                               [](std::size_t i) { return static_cast<std::uint8_t>((i * 37) >> 2); });
}

void pictureSeeds()
{
    const std::string t = "picture";
    put(t, "rgb24.bmp", bmp(5, 3, 24));
    put(t, "rgb32.bmp", bmp(4, 2, 32));
    put(t, "indexed8.bmp", bmp(6, 2, 8));
    put(t, "indexed4.bmp", bmp(7, 3, 4));
    put(t, "mono.bmp", bmp(9, 2, 1));
    put(t, "top-down.bmp", bmp(3, -3, 24));
    put(t, "empty.bmp", bmp(0, 0, 24));
    Bytes lying = bmp(4, 4, 8);
    support::put32(lying, support::bmpField::pixelsOffset, 5000);  // pixels said to start past the end
    support::put32(lying, support::bmpField::coloursUsed, 70000);  // more colours than any table
    put(t, "lying.bmp", lying);
    // Rows of odd width coded one pixel long, the last run of each crossing its row's end.
    put(t, "rle8-odd.bmp",
        support::bmpBytes({.width = 5, .height = 2, .bitsPerPixel = 8, .compression = support::bmpRle8},
                          support::colourTable({{0, 0, 0}, {255, 255, 255}}),
                          support::rle8Padded({{0, 0, 1, 1, 0}, {1, 1, 1, 0, 0}})));
    Bytes cut = bmp(4, 4, 24);
    cut.resize(40);
    put(t, "cut.bmp", cut);
}

// The one-frame reader: the reader's animations, each asking for another frame (the last byte), a
// picture renamed and a header of zeros.
void frameReadSeeds()
{
    const std::string t = "frame_read";
    put(t, "colour8.sba", animationBytes(animation(ColourMode::Colour8, 8, 4, 2), true));
    Bytes second = animationBytes(animation(ColourMode::Colour16, 6, 3, 3), false);
    second.push_back(0x01);
    put(t, "colour16-second.sba", second);
    Bytes third = animationBytes(animation(ColourMode::Palette, 7, 5, 3), true);
    third.push_back(0x02);
    put(t, "palette-third.sba", third);
    put(t, "gif.sba", {'G', 'I', 'F', '8', '9',  'a', 1, 0, 1, 0, 0x81, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x04, 0x80, 0,
                       0,   0,   0,   0,   0x2C, 0,   0, 0, 0, 1, 0,    1, 0, 0, 2, 2, 0x44, 1,    0,    0x3B});
    put(t, "zeros.sba", Bytes(64, 0));
}

// Export round trip: flags (format, scale, loop, columns), width - 1, height - 1, mode and frames,
// table length, then the table's and the frames' bytes.
void shareSeeds()
{
    const std::string t = "share_round_trip";
    const char* formats[] = {"gif", "webp", "png", "sheet"};
    const char* modes[] = {"colour8", "colour16", "palette"};
    Bytes units;
    for (int i = 0; i < 600; ++i)
        units.push_back(static_cast<std::uint8_t>((i * 29) ^ (i >> 3)));
    for (std::uint8_t f = 0; f < 4; ++f)
        for (std::uint8_t m = 0; m < 3; ++m) {
            const std::uint8_t flags = static_cast<std::uint8_t>(f | (m == 1 ? 4 : 0) | 8 | (2 << 4));
            Bytes in{flags, 7, 4, static_cast<std::uint8_t>(m | (2 << 2)), 20, 0};
            in.insert(in.end(), units.begin(), units.end());
            put(t, std::string(formats[f]) + "-" + modes[m] + ".bin", in);
        }
    // 256 colours and one more for a GIF: the edge of its colour table.
    Bytes wide{0, 16, 16, 1, 0, 0};
    for (int i = 0; i < 17 * 17; ++i) {
        wide.push_back(static_cast<std::uint8_t>(i * 5));
        wide.push_back(static_cast<std::uint8_t>(i >> 2));
    }
    put(t, "gif-many.bin", wide);
}

// Fit and timeline: source size, output size, fit and resample, background, then pixels (and delays).
void fitSeeds()
{
    const std::string t = "fit_timeline";
    const struct {
        const char* name;
        std::uint8_t head[8];
    } cases[] = {
        {"shrink-cover.bin", {29, 19, 19, 12, 0, 0, 0, 0}}, {"grow-contain.bin", {5, 3, 100, 79, 1, 10, 20, 30}},
        {"stretch.bin", {9, 9, 4, 6, 2, 0, 255, 0}},        {"nearest.bin", {7, 4, 20, 11, 4, 255, 255, 255}},
        {"same-size.bin", {9, 6, 9, 6, 1, 0, 0, 0}},        {"flat.bin", {11, 7, 6, 5, 8, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        Bytes in(c.head, c.head + 8);
        for (int i = 0; i < 480; ++i)
            in.push_back(static_cast<std::uint8_t>(i % 4 == 0 ? (i % 12 == 0 ? 0 : 255) : i * 53));
        put(t, c.name, in);
    }
}

// File batch: count - 1, threads, a byte for each file (old, folder, fails, size), then piece sizes.
void batchSeeds()
{
    const std::string t = "file_batch";
    put(t, "new.bin", {7, 2, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x40, 200, 3, 17});
    put(t, "old.bin", {11, 4, 1, 9, 17, 0, 8, 16, 1, 9, 17, 0, 8, 16, 90, 1});
    put(t, "failing.bin", {15, 8, 8, 8, 8, 8, 12, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 255});
    put(t, "folder.bin", {5, 1, 1, 1, 3, 1, 1, 4, 7});
}

// Small files of each format with what makes its reader work: GIF disposal, transparency, interlace and
// local colours; animated WebP with alpha; PNG of each colour type; JPEG of colour and grey.
void readerSeeds()
{
#ifdef TARVIN_READER_SEEDS
    using namespace tarvin::fixtures;
    const std::vector<std::uint32_t> colours{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
    std::vector<std::uint8_t> column(10);
    for (std::size_t y = 0; y < column.size(); ++y)
        column[y] = static_cast<std::uint8_t>(y % 4);
    for (int disposal = 1; disposal <= 3; ++disposal)
        put("gif_reader", "disposal" + std::to_string(disposal) + ".gif",
            gifBytes(GifFile{3,
                             2,
                             colours,
                             0,
                             {GifFrame{0, 0, 3, 2, {0, 1, 2, 2, 1, 0}, 10, disposal},
                              GifFrame{1, 0, 2, 2, {3, 0, 0, 3}, 20, disposal, 0},
                              GifFrame{0, 1, 1, 1, {3}, 30, 1, -1, false, {0xFFFFFFFF, 0xFF808080}}}}));
    put("gif_reader", "interlaced.gif",
        gifBytes(GifFile{1, 10, colours, -1, {GifFrame{0, 0, 1, 10, column, 5, 1, -1, true}}}));
    const std::vector<std::uint32_t> card4{0xFFFF0000, 0x80FFFFFF, 0, 0xFF102030};
    put("webp_reader", "animated.webp", webpBytes(2, 2, {{card4, 70}, {{0xFF00FF00, 0, 0, 0xFF0000FF}, 30}}, 3));
    put("webp_reader", "still.webp", webpBytes(2, 2, {{card4, 70}}));
    put("png_reader", "rgba.png", pngBytes(2, 2, card4, PngKind::Rgba8));
    put("png_reader", "palette.png", pngBytes(2, 2, card4, PngKind::PaletteWithAlpha));
    put("png_reader", "rgb16.png", pngBytes(2, 2, card4, PngKind::Rgb16));
    put("png_reader", "grey.png", pngBytes(2, 2, card4, PngKind::Grey8));
    put("jpeg_reader", "card.jpg", jpegBytes(24, 16, card(24, 16), 90));
    put("jpeg_reader", "small.jpg",
        jpegBytes(3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0, 0xFFFFFFFF, 0xFF808080}, 50));
#endif
    // Short videos of a few small frames in the common containers, made by ffmpeg.
    std::filesystem::create_directories(root / "video_reader");
    for (const char* kind :
         {"mkv -c:v ffv1", "mp4 -c:v mpeg4", "avi -c:v mjpeg -pix_fmt yuvj420p", "webm -c:v libvpx"}) {
        const std::string text = kind;
        const std::string extension = text.substr(0, text.find(' '));
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=s=16x12:r=10:d=0.4 "
                                    + text.substr(text.find(' ') + 1) + " '"
                                    + (root / "video_reader" / ("clip." + extension)).string() + "' </dev/null";
        if (std::system(command.c_str()) != 0)
            std::cerr << "ffmpeg failed: " << command << '\n';
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_corpus <corpus folder>\n";
        return 2;
    }
    root = argv[1];
    sbaSeeds();
    decoderSeeds();
    roundTripSeeds();
    pictureSeeds();
    frameReadSeeds();
    shareSeeds();
    fitSeeds();
    batchSeeds();
    readerSeeds();
    return 0;
}
