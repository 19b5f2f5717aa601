// tarvin-cli thumbnail, run as a file manager runs it: the PNG's size and pixels against the frame's
// codes, and the refusals that must write nothing.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/animation.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/qt_application.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One literal run of one-byte units (palette indices or 8-bit codes).
Bytes literal8(const Bytes& units)
{
    // The first byte gives the run length as 256 minus the number of units, so eight units give
    // 248 (0xF8) and two give 254. The braces make a vector of one element holding that byte, not
    // a vector of that size.
    Bytes code{static_cast<std::uint8_t>(256 - units.size())};
    code.insert(code.end(), units.begin(), units.end());
    return code;
}

// One literal run of 16-bit codes, low byte first.
Bytes literal16(const std::vector<std::uint16_t>& units)
{
    Bytes code{static_cast<std::uint8_t>(256 - units.size())};
    for (const std::uint16_t unit : units) {
        code.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        code.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return code;
}

Bytes fileBytes(ColourMode mode, int width, int height, const std::vector<Bytes>& frames,
                const std::vector<Colour>& palette = {})
{
    support::AnimationBuilder doc;
    doc.size(width, height).mode(mode).palette(palette);
    for (const Bytes& code : frames)
        doc.frame(code);
    return animationBytes(doc.build(), false);
}

// Red then blue in the first frame, blue then red in the second, so the leftmost pixel alone tells
// which one was drawn. Tests below index into these bytes: an 18-byte header, then for each frame
// 4 bytes ahead of 3 bytes of code. A change to a frame's length moves those offsets.
const Bytes twoFrames = fileBytes(ColourMode::Colour8, 2, 1, {literal8({0xE0, 0x03}), literal8({0x03, 0xE0})});

constexpr QRgb clear = 0;  // transparent
constexpr QRgb opaque(int red, int green, int blue)
{
    return qRgb(red, green, blue);
}

struct Result {
    int status = -1;
    std::string err;
};

// The framework builds a new fixture, and with it a new folder_, for each test, so tests can reuse
// names such as in.sba.
class Thumbnail : public ::testing::Test {
protected:
    QString dir() const { return QString::fromStdString(folder_.root().string()); }
    QString path(const QString& name) const { return QDir(dir()).filePath(name); }

    void write(const QString& name, const Bytes& bytes) const
    {
        QFile file(path(name));
        // A failed ASSERT leaves this helper but not the test that called it, so the failure is
        // recorded and the test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }

    Result run(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(dir());
        process.start(QStringLiteral(TARVIN_CLI), QStringList{"thumbnail"} + arguments);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // function that returns a Result.
        EXPECT_TRUE(process.waitForFinished(60000));
        // exitCode has no meaning after a crash, so a crash is reported as -1 and can't pass for a
        // refusal with status 1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardError().toStdString()};
    }

    support::TempFolder folder_;
};

// One picture to make and where its pixels should land. The numbers are written out, not computed,
// and follow one pattern: scale is size divided by the longer side, rounded down, and left and top
// are half of what remains, rounded down. For 3 by 1 at 100, scale is 33, left is (100 - 99) / 2 =
// 0 and top is (100 - 33) / 2 = 33.
struct PixelCase {
    const char* name;
    ColourMode mode;
    int width, height;
    std::vector<Bytes> frames;
    std::vector<Colour> palette;
    QStringList options;
    int size;                 // of the square
    int scale;                // of each frame pixel
    int left, top;            // of the enlarged frame in the square
    std::vector<QRgb> shown;  // the chosen frame's pixels, row by row
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThumbnailPixels : public Thumbnail, public ::testing::WithParamInterface<PixelCase> { };

TEST_P(ThumbnailPixels, EveryFramePixelIsAScaleByScaleBlockOnATransparentSquare)
{
    const PixelCase& c = GetParam();
    write("in.sba", fileBytes(c.mode, c.width, c.height, c.frames, c.palette));
    const Result result = run(QStringList{"in.sba", "out.png"} + c.options);
    ASSERT_EQ(result.status, 0) << result.err;

    QImage png(path("out.png"), "PNG");
    ASSERT_FALSE(png.isNull());
    png = png.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(png.size(), QSize(c.size, c.size));
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            const int fx = (x - c.left) / c.scale;
            const int fy = (y - c.top) / c.scale;
            // Division rounds towards zero, so a pixel just left of or above the frame would also
            // give 0; the comparisons with left and top keep it out. In TallAt10, x = 2 gives (2 -
            // 3) / 3 = 0 although the frame starts at 3.
            const bool inFrame = x >= c.left && y >= c.top && fx < c.width && fy < c.height;
            const QRgb expected = inFrame ? c.shown[static_cast<std::size_t>(fy * c.width + fx)] : clear;
            const QRgb got = png.pixel(x, y);
            // Any fully transparent pixel is transparent, whatever its colour channels hold.
            if (qAlpha(expected) == 0 && qAlpha(got) == 0)
                continue;
            ASSERT_EQ(got, expected) << "at " << x << ", " << y;
        }
}

// The first case passes no options, so it also fixes the default square of 128. In the 16-bit
// codes 0x20 is the opaque marker: 0xF820 is full red with it, 0x003F is full blue with it, and
// 0xE000 is the transparency code. In the palette case, index 2 is pure green and so comes out
// clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailPixels,
    ::testing::Values(
        // 8-bit codes: red, blue, white, black / transparent (0xC0), a mid grey from the table, pure
        // green (shown as the transparency colour, so transparent), blue.
        PixelCase{"Codes8At128",
                  ColourMode::Colour8,
                  4,
                  2,
                  {literal8({0xE0, 0x03, 0xFF, 0x00, 0xC0, 0x49, 0x1C, 0x03})},
                  {},
                  {},
                  128,
                  32,
                  0,
                  32,
                  {opaque(255, 0, 0), opaque(0, 0, 255), opaque(255, 255, 255), opaque(0, 0, 0), clear,
                   opaque(73, 73, 85), clear, opaque(0, 0, 255)}},
        // 16-bit codes in a square that is no multiple of the frame: the largest whole scale, centred.
        PixelCase{"Codes16At100",
                  ColourMode::Colour16,
                  3,
                  1,
                  {literal16({0xF820, 0xE000, 0x003F})},
                  {},
                  {"--size", "100"},
                  100,
                  33,
                  0,
                  33,
                  {opaque(255, 0, 0), clear, opaque(0, 0, 255)}},
        // Palette frames: the second one chosen, at 256.
        PixelCase{"PaletteFrame2At256",
                  ColourMode::Palette,
                  2,
                  2,
                  {literal8({0, 0, 0, 0}), literal8({1, 2, 3, 0})},
                  {Colour{255, 0, 0}, Colour{0, 0, 255}, Colour{0, 255, 0}, Colour{136, 136, 136}},
                  {"--frame", "2", "--size", "256"},
                  256,
                  128,
                  0,
                  0,
                  {opaque(0, 0, 255), clear, opaque(136, 136, 136), opaque(255, 0, 0)}},
        // A tall frame: centred across.
        PixelCase{"TallAt10",
                  ColourMode::Colour8,
                  1,
                  3,
                  {literal8({0xE0, 0x1C, 0x03})},
                  {},
                  {"--size", "10"},
                  10,
                  3,
                  3,
                  0,
                  {opaque(255, 0, 0), clear, opaque(0, 0, 255)}},
        // A frame the size of the square is copied as it is.
        PixelCase{"SameSize",
                  ColourMode::Colour8,
                  2,
                  2,
                  {literal8({0xE0, 0x03, 0x00, 0xFF})},
                  {},
                  {"--size", "2"},
                  2,
                  1,
                  0,
                  0,
                  {opaque(255, 0, 0), opaque(0, 0, 255), opaque(0, 0, 0), opaque(255, 255, 255)}}));

// More colours than a PNG palette holds: written in full colour, still pixel for pixel.
TEST_F(Thumbnail, AFrameOfMoreThan256ColoursKeepsEveryColour)
{
    constexpr int side = 17;  // 289 colours
    std::vector<std::uint16_t> codes;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            codes.push_back(static_cast<std::uint16_t>((x << 11) | (y << 6) | 0x20));
    // Literal runs take at most 128 units.
    Bytes code;
    // This makes runs of 100, 100 and 89 codes. The local run hides the fixture's method of the
    // same name inside this loop; the call after it means the method.
    for (std::size_t at = 0; at < codes.size(); at += 100) {
        const Bytes run = literal16({codes.begin() + static_cast<std::ptrdiff_t>(at),
                                     codes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 100, codes.size()))});
        code.insert(code.end(), run.begin(), run.end());
    }
    write("many.sba", fileBytes(ColourMode::Colour16, side, side, {code}));
    ASSERT_EQ(run({"many.sba", "many.png", "--size", "34"}).status, 0);
    const QImage png = QImage(path("many.png"), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(png.size(), QSize(34, 34));
    // 5-bit levels 0, 1, 4 and 16 are shown as 0, 8, 33 and 132.
    const struct {
        // The square is 34, so the scale is 2 and pixel (9, 3) belongs to frame pixel (4, 1): red
        // level 4 gives 4 * 8 + 4 / 4 = 33 and green level 1 gives 8. Pixel (1, 0) is still in the
        // first block and (2, 0) starts the next.
        int x, y;
        QRgb shown;
    } probes[] = {{0, 0, opaque(0, 0, 0)},  {1, 0, opaque(0, 0, 0)},       {2, 0, opaque(8, 0, 0)},
                  {9, 3, opaque(33, 8, 0)}, {33, 33, opaque(132, 132, 0)}, {0, 32, opaque(0, 132, 0)}};
    for (const auto& probe : probes)
        EXPECT_EQ(png.pixel(probe.x, probe.y), probe.shown) << probe.x << ", " << probe.y;
}

// A square smaller than the frame: the frame is averaged down to fit, keeping its shape.
TEST_F(Thumbnail, AFrameLargerThanTheSquareIsReducedToFit)
{
    // The two bytes are a repeat run: 32 times 0xFF, which fills 8 * 4 pixels with white. An
    // average of white is white, so the reduced picture can be compared exactly.
    write("white.sba", fileBytes(ColourMode::Colour8, 8, 4, {Bytes{32, 0xFF}}));
    ASSERT_EQ(run({"white.sba", "small.png", "--size", "4"}).status, 0);
    const QImage png = QImage(path("small.png"), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(png.size(), QSize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(png.pixel(x, y), y == 1 || y == 2 ? opaque(255, 255, 255) : clear) << x << ", " << y;
}

// Only the frame's own bytes are read: a later record that runs past the end of the file is never reached.
TEST_F(Thumbnail, ARecordAfterTheFrameIsNotRead)
{
    // The change is made to a copy, since twoFrames is shared. The first record ends at 18 + 4 + 3
    // = 25, and the size stands 2 bytes into the next one.
    Bytes bytes = twoFrames;
    bytes[18 + 4 + 3 + 2] = 0xFF;  // the second record's size: 255 bytes, of which 3 are there
    write("cut.sba", bytes);
    const Result result = run({"cut.sba", "first.png", "--size", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QImage png = QImage(path("first.png"), "PNG").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(png.pixel(0, 0), opaque(255, 0, 0));
    EXPECT_EQ(png.pixel(1, 0), opaque(0, 0, 255));
    // Asking for frame 2 does reach the broken record, which shows that the first run passed by
    // stopping early and not by ignoring sizes.
    EXPECT_EQ(run({"cut.sba", "second.png", "--frame", "2"}).status, 1);
}

TEST_F(Thumbnail, AnExistingPictureIsReplacedWhole)
{
    write("in.sba", fileBytes(ColourMode::Colour8, 1, 1, {literal8({0xE0})}));
    // The old file is far longer than the new one. PNG readers stop at the end of the picture
    // data, so leftover bytes could escape the pixel check; the size check below catches them.
    write("out.png", Bytes(100000, 0x55));
    ASSERT_EQ(run({"in.sba", "out.png", "--size", "1"}).status, 0);
    const QImage png(path("out.png"), "PNG");
    ASSERT_EQ(png.size(), QSize(1, 1));
    EXPECT_EQ(png.pixel(0, 0), opaque(255, 0, 0));
    EXPECT_LT(QFile(path("out.png")).size(), 1000);
}

// A thumbnail service that makes the output file itself and reads the picture back through the handle
// it kept open gets the picture, not the empty file it made.
TEST_F(Thumbnail, AnOutputHeldOpenReadsBackThePictureThroughItsHandle)
{
    write("in.sba", fileBytes(ColourMode::Colour8, 1, 1, {literal8({0xE0})}));
    write("held.png", {});
    QFile held(path("held.png"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(run({"in.sba", "held.png", "--size", "2"}).status, 0);
    QImage png;
    ASSERT_TRUE(png.loadFromData(held.readAll(), "PNG"));
    ASSERT_EQ(png.size(), QSize(2, 2));
    EXPECT_EQ(png.pixel(1, 1), opaque(255, 0, 0));
}

// Status 1 goes with a file or frame that can't be used, 2 with arguments that are wrong in
// themselves.
struct RefusalCase {
    const char* name;
    Bytes file;  // empty: no input file at all
    QStringList options;
    int status;
    const char* message;  // a part of the message on stderr
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes its bytes by value, so the shared twoFrames stays whole.
Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

class ThumbnailRefusals : public Thumbnail, public ::testing::WithParamInterface<RefusalCase> { };

// Nothing is written, and a picture already there is left as it was.
TEST_P(ThumbnailRefusals, WriteNothing)
{
    const RefusalCase& c = GetParam();
    if (!c.file.empty())
        write("in.sba", c.file);
    const Bytes before(64, 0x2A);
    write("kept.png", before);
    const Result result = run(QStringList{"in.sba", "kept.png"} + c.options);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    QFile kept(path("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray after = kept.readAll();
    EXPECT_EQ(Bytes(after.begin(), after.end()), before);
    // Counts kept.png, plus in.sba where there is one. Hidden files are included so that a
    // temporary file left behind is noticed.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden).size(), c.file.empty() ? 1 : 2);
}

// HeaderCut keeps 10 of the 18 header bytes. FirstFrameCut keeps the header, the 4 bytes ahead of
// the code and 1 of its 3 bytes. PaletteOnly ends after the palette, which is 4 bytes and one
// 2-byte entry, so no frame follows. Frame numbers start at 1, so 3 is the first past the two in
// twoFrames and 0 is a bad argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailRefusals,
    ::testing::Values(RefusalCase{"NoFile", {}, {}, 1, "File not found"},
                      RefusalCase{"HeaderCut", cut(twoFrames, 10), {}, 1, "Read beyond end of file"},
                      RefusalCase{"FirstFrameCut", cut(twoFrames, 18 + 4 + 1), {}, 1, "Read beyond end of file"},
                      RefusalCase{"FrameNotThere", twoFrames, {"--frame", "3"}, 1, "No frame 3"},
                      RefusalCase{"PaletteOnly",
                                  cut(fileBytes(ColourMode::Palette, 1, 1, {literal8({0})}, {Colour{1, 2, 3}}), 18 + 6),
                                  {},
                                  1,
                                  "No frame in the file"},
                      RefusalCase{"NoPixels", fileBytes(ColourMode::Colour8, 0, 4, {Bytes{}}), {}, 1, "no pixels"},
                      RefusalCase{"SizeZero", twoFrames, {"--size", "0"}, 2, "Bad size"},
                      RefusalCase{"SizeTooLarge", twoFrames, {"--size", "1025"}, 2, "Bad size"},
                      RefusalCase{"SizeNotANumber", twoFrames, {"--size", "big"}, 2, "Bad size"},
                      RefusalCase{"FrameZero", twoFrames, {"--frame", "0"}, 2, "Bad frame number"},
                      RefusalCase{"ExtraArgument", twoFrames, {"more.png"}, 2, "Wrong arguments"}));

// A 1 x 1 GIF whose colour table puts a record of no bytes where an animation's first record lies: a
// reader that looks no further takes it for a black frame of 57 x 1 pixels.
const Bytes gifPicture{'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x81, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0xFF, 0xFF, 0x04, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                       0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Files that are no animation, though their first frame's bytes would be read: the thumbnail fails, so
// that the file manager shows its own icon, as info refuses them.
TEST_F(Thumbnail, AFileThatIsNoAnimationGivesNone)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(qRgb(10, 200, 30));
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    // A picture for the picture readers.
    ASSERT_EQ(QImage::fromData(gifPicture.data(), static_cast<int>(gifPicture.size()), "GIF").size(), QSize(1, 1));
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* infoMessage;
    };
    const Case cases[] = {
        {"a GIF", [&](const QString& file) { write(file, gifPicture); }, "Read beyond end of file"},
        {"a PNG", [&](const QString& file) { write(file, Bytes(png.begin(), png.end())); }, "Read beyond end of file"},
        // Sparse: nothing is written.
        {"4 GiB of zeros",
         [&](const QString& file) {
             QFile zeros(path(file));
             ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
             ASSERT_TRUE(zeros.resize(qint64{4} << 30));
         },
         "Not an animation (larger than any animation): in.sba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make("in.sba");
        QProcess info;
        info.setWorkingDirectory(dir());
        info.start(QStringLiteral(TARVIN_CLI), {"info", "in.sba"});
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_EQ(info.exitCode(), 1);
        EXPECT_TRUE(info.readAllStandardError().contains(c.infoMessage));
        const Result result = run({"in.sba", "out.png"});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("Not an animation"), std::string::npos) << result.err;
        EXPECT_FALSE(QFile::exists(path("out.png")));
        QFile::remove(path("in.sba"));
    }
}

TEST_F(Thumbnail, RefusesToReplaceItsAnimationOrToWriteIntoAMissingFolder)
{
    write("in.sba", twoFrames);
    Result result = run({"in.sba", "in.sba"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("would replace its animation"), std::string::npos) << result.err;
    result = run({"in.sba", "missing/out.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Folder not found"), std::string::npos) << result.err;
    // Read back after both runs: the first named the animation itself as its output, so a check
    // made after opening it for writing would come too late.
    QFile file(path("in.sba"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_EQ(Bytes(after.begin(), after.end()), twoFrames);
}

}  // namespace
}  // namespace tarvin
