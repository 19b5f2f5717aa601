// The export writers, each read back with Qt's own decoders: an animation made from the input goes out
// as an animated GIF or WebP, as PNG frames or as a sprite sheet with its JSON, and every frame read
// back must be the BMP export's frame pixel for pixel (a GIF frame of more than 256 colours, which is
// reduced, only keeps its place and size).
//
// Input: format (low 2 bits), scale - 1 (bit 2), loop (bit 3), sheet columns (high 4 bits); width - 1
// and height - 1 (mod 20); mode (low 2 bits, mod 3) and frame count - 1 (bits 2-3); colour table length; then, cycled,
// the bytes of the colour table entries and of the frames' units. A frame's first byte, when odd, cuts
// its code short, so that the decoder leaves black where no run reaches.

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "document/file_error.h"
#include "fuzz_check.h"
#include "share/frames.h"
#include "share/gif_writer.h"
#include "share/png_writer.h"
#include "share/sprite_sheet.h"
#include "share/webp_writer.h"
#include "support/animation_builder.h"

using namespace tarvin;
using fuzz::check;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t next = 6;
    std::uint8_t at(std::size_t i) const { return i < size ? data[i] : 0; }
    // The bytes after the head, over and over; zeros when there are none.
    std::uint8_t take()
    {
        if (size <= 6)
            return 0;
        const std::uint8_t b = data[6 + (next - 6) % (size - 6)];
        ++next;
        return b;
    }
};

// Literal runs of at most 128 units, so that every unit stands in the code as given.
Bytes literalCode(const std::vector<std::uint16_t>& units, bool wide)
{
    Bytes out;
    for (std::size_t at = 0; at < units.size(); at += 128) {
        const std::size_t n = std::min<std::size_t>(128, units.size() - at);
        out.push_back(static_cast<std::uint8_t>(256 - n));
        for (std::size_t i = at; i < at + n; ++i) {
            out.push_back(static_cast<std::uint8_t>(units[i]));
            if (wide)
                out.push_back(static_cast<std::uint8_t>(units[i] >> 8));
        }
    }
    return out;
}

Animation animationOf(Input& in)
{
    const int width = in.at(1) % 20 + 1;
    const int height = in.at(2) % 20 + 1;
    const auto mode = static_cast<ColourMode>((in.at(3) & 3) % 3);
    const int frames = ((in.at(3) >> 2) & 3) + 1;
    support::AnimationBuilder doc;
    doc.size(width, height).mode(mode);
    std::size_t tableSize = 0;
    if (mode == ColourMode::Palette) {
        // Up to 260 entries: a table longer than an index reaches, as only a file brings.
        tableSize = static_cast<std::size_t>(in.at(4)) + (in.at(5) & 4);
        std::vector<Colour> palette;
        for (std::size_t e = 0; e < tableSize; ++e)
            palette.push_back(decodePaletteEntry(in.take(), in.take()));
        doc.palette(std::move(palette));
    }
    for (int k = 0; k < frames; ++k) {
        const bool cut = (in.take() & 1) != 0;
        std::vector<std::uint16_t> units;
        for (int p = 0; p < width * height; ++p) {
            std::uint16_t unit = in.take();
            if (mode == ColourMode::Colour16)
                unit = static_cast<std::uint16_t>(unit | (in.take() << 8));
            else if (mode == ColourMode::Palette)
                unit = static_cast<std::uint16_t>(unit % (tableSize + 2));  // now and then beyond the table
            units.push_back(unit);
        }
        Bytes code = literalCode(units, mode == ColourMode::Colour16);
        if (cut)
            code.resize(code.size() / 2);
        doc.frame(std::move(code));
    }
    return doc.build();
}

// Frame k as the BMP export shows it, as 0xffRRGGBB words.
std::vector<std::uint32_t> expectedFrame(const Animation& doc, int k, int scale)
{
    return shownColours(scaledPicture(decodedFrame(doc, k), scale));
}

std::vector<std::uint32_t> wordsOf(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> words;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        words.insert(words.end(), row, row + rgb.width());
    }
    return words;
}

QImage decoded(const Bytes& bytes, const char* format)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QImage image;
    check(image.loadFromData(data, format), "the written file decodes");
    return image;
}

// The frames of an animated file as Qt composes them, a frame shown n times as long standing for n.
std::vector<QImage> decodedFrames(const Bytes& bytes, const char* format, int frameCount)
{
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    std::vector<QImage> images;
    std::vector<int> delays;
    const int count = reader.imageCount();
    check(count > 0, "the file holds pictures");
    for (int i = 0; i < count; ++i) {
        images.push_back(reader.read());
        check(!images.back().isNull(), "every frame decodes");
        delays.push_back(reader.nextImageDelay());
    }
    // An animation of one picture over and over may come out as a still picture.
    if (images.size() == 1 && delays[0] <= 0)
        return std::vector<QImage>(static_cast<std::size_t>(frameCount), images[0]);
    std::vector<QImage> frames;
    for (std::size_t i = 0; i < images.size(); ++i) {
        check(delays[i] > 0 && delays[i] % framePauseMs == 0, "a frame shows for a whole number of pauses");
        for (int t = 0; t < delays[i] / framePauseMs; ++t)
            frames.push_back(images[i]);
    }
    return frames;
}

void checkFrame(const QImage& got, const Animation& doc, int k, int scale, const char* what)
{
    check(got.width() == doc.frameWidth() * scale && got.height() == doc.frameHeight() * scale, what);
    check(wordsOf(got) == expectedFrame(doc, k, scale), what);
}

void checkAnimated(const Animation& doc, const Bytes& bytes, const char* format, int scale, bool someReduced)
{
    const std::vector<QImage> frames = decodedFrames(bytes, format, doc.frameCount());
    check(frames.size() == static_cast<std::size_t>(doc.frameCount()), "every frame comes back, in its time");
    for (int k = 0; k < doc.frameCount(); ++k) {
        if (someReduced)
            check(frames[static_cast<std::size_t>(k)].size() == QSize(doc.frameWidth(), doc.frameHeight()) * scale,
                  "a reduced frame keeps its size");
        else
            checkFrame(frames[static_cast<std::size_t>(k)], doc, k, scale, "an animated frame is the BMP export's");
    }
}

int distanceFromBlack(QRgb colour)
{
    return qRed(colour) * qRed(colour) + qGreen(colour) * qGreen(colour) + qBlue(colour) * qBlue(colour);
}

void checkSheet(const Animation& doc, bool loop, int scale, int columns)
{
    const SheetLayout layout = sheetLayout(doc, scale, columns, "fuzz.png");
    const Picture sheet = sheetPicture(doc, scale, layout);
    std::vector<std::string> frameNames;
    for (int k = 0; k < doc.frameCount(); ++k)
        frameNames.push_back("fuzz[" + std::to_string(k + 1) + "].png");
    const Bytes json = sheetJson(doc, loop, scale, layout, "fuzz.png", frameNames);
    const QImage image = decoded(pngBytes(sheet, "fuzz.png"), "png");
    check(image.width() == layout.width() && image.height() == layout.height(), "the sheet has its layout's size");

    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char*>(json.data()), static_cast<qsizetype>(json.size())), &error);
    check(error.error == QJsonParseError::NoError, "the JSON parses");
    const QJsonArray frames = parsed["frames"].toArray();
    check(frames.size() == doc.frameCount(), "the JSON names every frame");
    std::vector<bool> covered(static_cast<std::size_t>(layout.width()) * static_cast<std::size_t>(layout.height()));
    for (int k = 0; k < doc.frameCount(); ++k) {
        const QJsonObject r = frames[k]["frame"].toObject();
        const int x = r["x"].toInt(), y = r["y"].toInt(), w = r["w"].toInt(), h = r["h"].toInt();
        check(x >= 0 && y >= 0 && x + w <= layout.width() && y + h <= layout.height(), "a frame lies on the sheet");
        checkFrame(image.copy(x, y, w, h), doc, k, scale, "a sheet's frame is the BMP export's");
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u) {
                const std::size_t i = static_cast<std::size_t>(v * layout.width() + u);
                check(!covered[i], "frames do not overlap");
                covered[i] = true;
            }
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // An indexed sheet can only show its table's colours.
    int darkest = 0;
    if (sheet.format() == PixelFormat::Indexed8) {
        darkest = INT_MAX;
        for (const Colour c : sheet.colourTable())
            darkest = std::min(darkest, distanceFromBlack(qRgb(c.red, c.green, c.blue)));
    }
    for (int v = 0; v < layout.height(); ++v)
        for (int u = 0; u < layout.width(); ++u)
            if (!covered[static_cast<std::size_t>(v * layout.width() + u)])
                check(distanceFromBlack(rgb.pixel(u, v)) == darkest,
                      "an empty cell is black, or as near as the table goes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's image plugins (GIF, WebP) are found through the application object.
    static int argc = 1;
    static char name[] = "fuzz_share_round_trip";
    static char* argv[] = {name, nullptr};
    static const auto app = std::make_unique<QGuiApplication>(argc, argv);
    QImageReader::setAllocationLimit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const Animation doc = animationOf(in);
    const std::uint8_t flags = in.at(0);
    const int scale = (flags & 4) != 0 ? 2 : 1;
    const bool loop = (flags & 8) != 0;
    try {
        switch (flags & 3) {
        case 0: {
            const GifAnimation gif = gifBytes(doc, loop, scale, "fuzz.gif");
            check(gif.reducedFrames == 0 || doc.colourMode() == ColourMode::Colour16,
                  "only 16-bit frames hold more than 256 colours");
            checkAnimated(doc, gif.bytes, "gif", scale, gif.reducedFrames > 0);
            break;
        }
        case 1: checkAnimated(doc, webpBytes(doc, loop, scale, "fuzz.webp"), "webp", scale, false); break;
        case 2:
            for (int k = 0; k < doc.frameCount(); ++k)
                checkFrame(decoded(pngBytes(scaledPicture(decodedFrame(doc, k), scale), "fuzz.png"), "png"), doc, k,
                           scale, "a PNG frame is the BMP export's");
            break;
        default: checkSheet(doc, loop, scale, flags >> 4); break;
        }
    } catch (const FileError& error) {
        fuzz::fail(error.what());
    }
    return 0;
}
