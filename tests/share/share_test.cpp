// The exports read back with Qt's decoders, every pixel of every frame compared with the BMP export
// at the same scale.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/file_error.h"
#include "pictures/export.h"
#include "share/frames.h"
#include "share/gif_writer.h"
#include "share/share_export.h"
#include "share/sprite_sheet.h"
#include "share_fixture.h"
#include "support/qt_application.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using namespace share_test;

// A square moving over a pattern; frame 3 repeats frame 2, frame 5 changes one pixel of frame 4.
std::uint16_t movingSquare(int k, int x, int y, std::uint16_t background, std::uint16_t square)
{
    // For k = 0 to 5 the steps are 0, 1, 2, 2, 4, 4, so the left edge lies at 2, 5, 8, 8, 14, 14.
    // The last column of the square is then 17 at most, inside the narrowest picture drawn with
    // it, which is 20 wide.
    const int step = k == 3 ? 2 : k >= 5 ? 4 : k;
    const int left = 2 + 3 * step;
    // The corner lies outside the square, so it is the only pixel that tells frame 5 from frame 4.
    // This needs a background code at 0,0 that differs from the square's.
    if (k == 5 && x == 0 && y == 0)
        return square;
    return x >= left && x < left + 4 && y >= 3 && y < 7 ? square : background;
}

Animation eightBit()
{
    // Every code appears, the transparent one (0xC0) too.
    return animationOf(ColourMode::Colour8, 24, 16, 6, [](int k, int x, int y) {
        // The mask wraps the sum into 8 bits: x = 12, y = 0 gives 192, which is 0xC0, and x = 16
        // in the same row starts again at 0.
        return movingSquare(k, x, y, static_cast<std::uint16_t>((x * 16 + y * 11 + y / 2) & 0xFF), 0x1F);
    });
}

Animation palette()
{
    std::vector<Colour> table;
    // The ten colours run from (0, 255, 68) to (153, 102, 68) and all differ, so a wrong index
    // shows up as a wrong colour.
    for (int i = 0; i < 10; ++i)
        table.push_back(Colour{static_cast<std::uint8_t>(17 * i), static_cast<std::uint8_t>(255 - 17 * i), 68});
    // This entry gets index 10, which the pattern (x + y) % 13 reaches, so transparent pixels
    // occur in every frame.
    table.push_back(transparencyColour);
    // Indices 11 and 12 lie beyond the table.
    return animationOf(
        ColourMode::Palette, 20, 10, 6,
        [](int k, int x, int y) { return movingSquare(k, x, y, static_cast<std::uint16_t>((x + y) % 13), 3); }, table);
}

Animation fewColours16()
{
    return animationOf(ColourMode::Colour16, 24, 16, 6, [](int k, int x, int y) {
        // Five reds times four greens with one blue make 20 codes. With the transparent corner and
        // the square that is at most 22, so every frame fits one GIF table.
        const std::uint16_t background = y == 0 && x == 23 ? transparencyCode16 : code16(x % 5 * 7, y % 4 * 9, 31);
        return movingSquare(k, x, y, background, code16(31, 0, 3));
    });
}

// Each frame has 160 colours, all frames together far more than 256: one table per frame.
Animation manyColoursAcrossFrames16()
{
    // Blue is k + 3, so no two frames share a code: 4 frames of 160 make 640. In frame 3 red
    // reaches 39, and the cast in code16 drops the bits above 16, so 32 to 39 become 0 to 7 and
    // the 16 reds of a row still differ.
    return animationOf(ColourMode::Colour16, 16, 10, 4,
                       [](int k, int x, int y) { return code16(x + 8 * k, y, k + 3); });
}

// Noise that stays, and one pixel in opposite corners that changes: the changed rectangle is the whole
// frame, most of it as it was.
Animation cornersOverNoise()
{
    return animationOf(ColourMode::Colour8, 20, 12, 4, [](int k, int x, int y) {
        // The two corners take 0x03, 0x23, 0x43 and 0x63 in turn, so both change in every frame
        // and stretch the changed rectangle to 20 x 12.
        if ((x == 0 && y == 0) || (x == 19 && y == 11))
            return static_cast<std::uint16_t>(0x03 + 0x20 * k);
        // The noise does not depend on k, and it uses only codes 0 to 39, so there is ample room
        // in a table of 256.
        return static_cast<std::uint16_t>((x * 37 + y * 91 + x * y) % 40);
    });
}

// 384 colours in every frame.
Animation tooManyColours16()
{
    // Red is x and green is y + k, at most 23 and 17, so both fit in 5 bits and each of the 24 x
    // 16 pixels has a code of its own whatever the blue is.
    return animationOf(ColourMode::Colour16, 24, 16, 3,
                       [](int k, int x, int y) { return code16(x, y + k, (x + y) % 32); });
}

// The test's own folder, and what it holds.
struct Folder : support::TempFolder {
    // Hidden entries are listed too, so that a leftover temporary file with a leading dot is
    // noticed. QDir sorts the names, so two lists can be compared directly.
    QStringList entries() const
    {
        return QDir(QString::fromStdString(root().string()))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

// The BMP export's frames at scale 1 (the window's export of each frame) or at scale, read by Qt.
std::vector<QImage> bmpFrames(const Animation& doc, int scale, const Folder& folder)
{
    std::vector<QImage> frames;
    const ShareSettings settings{ShareFormat::Bmp, scale, 0};
    const std::string base = folder.path("reference-" + std::to_string(scale) + ".sba");
    const std::vector<std::string> names = shareFileNames(doc, settings, base);
    if (scale == 1) {
        Animation copy = doc;
        for (int k = 0; k < doc.frameCount(); ++k) {
            copy.setCurrentFrame(k);
            saveCurrentFrame(copy, names[static_cast<std::size_t>(k)]);
        }
    } else {
        shareAnimation(doc, false, settings, names);
    }
    for (const std::string& name : names)
        frames.push_back(QImage(QString::fromStdString(name), "bmp").convertToFormat(QImage::Format_RGB32));
    return frames;
}

// The animation is held as a function and made inside the running test, so listing the cases costs
// nothing and no test can alter another's document.
struct Mode {
    const char* name;
    Animation (*make)();
};
// The PngTable cases pick entries 0, 1 and 2 by position, so new modes belong at the end.
const Mode modes[] = {
    {"EightBit", eightBit},
    {"Palette", palette},
    {"FewColours16", fewColours16},
    {"ManyColoursAcrossFrames16", manyColoursAcrossFrames16},
    {"CornersOverNoise", cornersOverNoise},
};

struct ExportCase {
    Mode mode;
    ShareFormat format;
    int scale;
};

// A sheet's picture is a PNG just like the single frames, so it needs a name of its own:
// GoogleTest does not accept two cases with the same name in one suite.
std::string formatName(ShareFormat format)
{
    return format == ShareFormat::Sheet ? "Sheet" : format == ShareFormat::Webp ? "Webp" : shareExtension(format);
}

// GoogleTest finds PrintTo by the namespace of its argument, so it has to stay beside the type.
// Without it a failing case is printed as raw bytes.
void PrintTo(const ExportCase& c, std::ostream* os)
{
    *os << c.mode.name << " " << formatName(c.format) << " x" << c.scale;
}

class ExactExport : public testing::TestWithParam<ExportCase> { };

TEST_P(ExactExport, EveryPixelOfEveryFrameIsTheBmpExports)
{
    const ExportCase& c = GetParam();
    const Animation doc = c.mode.make();
    Folder folder;
    const std::vector<QImage> expected = bmpFrames(doc, c.scale, folder);
    const ShareSettings settings{c.format, c.scale, 4};
    const std::string target = defaultShareTarget(folder.path("anim.sba"), c.format);
    const std::vector<std::string> names = shareFileNames(doc, settings, target);
    const ShareReport report = shareAnimation(doc, true, settings, names);
    EXPECT_EQ(report.written, names);
    EXPECT_EQ(report.reducedFrames, 0);

    std::vector<QImage> got;
    if (c.format == ShareFormat::Png) {
        for (const std::string& name : names)
            got.push_back(QImage(QString::fromStdString(name), "png").convertToFormat(QImage::Format_RGB32));
    } else if (c.format == ShareFormat::Sheet) {
        const QImage sheet(QString::fromStdString(names[0]), "png");
        QFile json(QString::fromStdString(names[1]));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        for (const QJsonValue frame : QJsonDocument::fromJson(json.readAll())["frames"].toArray()) {
            const QJsonObject r = frame["frame"].toObject();
            got.push_back(sheet.copy(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt())
                              .convertToFormat(QImage::Format_RGB32));
        }
    } else {
        const ReadBack read = readBack(QString::fromStdString(names[0]), c.format == ShareFormat::Gif ? "gif" : "webp");
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        // A frame shown for twice the time stands for two equal frames.
        for (std::size_t i = 0; i < read.frames.size(); ++i)
            for (int t = 0; t < read.delays[i] / framePauseMs; ++t)
                got.push_back(read.frames[i]);
    }
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(difference(got[k], expected[k]), "") << "frame " << k;
}

// Five modes, four formats and two scales make 40 cases. BMP is left out because it is the
// reference.
std::vector<ExportCase> exportCases()
{
    std::vector<ExportCase> cases;
    for (const Mode& mode : modes)
        for (const ShareFormat format : {ShareFormat::Gif, ShareFormat::Webp, ShareFormat::Png, ShareFormat::Sheet})
            for (const int scale : {1, 3})
                cases.push_back(ExportCase{mode, format, scale});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Share, ExactExport, testing::ValuesIn(exportCases()),
                         [](const testing::TestParamInfo<ExportCase>& p) {
                             // Test names may hold only letters, digits and underscores, so the
                             // parts are joined as in EightBit_Sheet_x3.
                             return std::string(p.param.mode.name) + "_" + formatName(p.param.format) + "_x"
                                    + std::to_string(p.param.scale);
                         });

// This justifies the larger references of the other tests: bmpFrames makes scale 5 through
// shareAnimation and scale 1 through saveCurrentFrame, and the two must agree.
TEST(ScaledBmp, IsTheWindowsExportEnlarged)
{
    for (const Mode& mode : modes) {
        const Animation doc = mode.make();
        Folder folder;
        const std::vector<QImage> plain = bmpFrames(doc, 1, folder);
        const std::vector<QImage> scaled = bmpFrames(doc, 5, folder);
        ASSERT_EQ(scaled.size(), plain.size());
        // By default QImage::scaled does not smooth, so every pixel becomes a plain 5 x 5 block
        // with no mixed colours at the edges.
        for (std::size_t k = 0; k < plain.size(); ++k)
            EXPECT_EQ(difference(scaled[k], plain[k].scaled(plain[k].size() * 5)), "") << mode.name << " frame " << k;
    }
}

struct TimingCase {
    ShareFormat format;
    bool loop;
    int loopCount;  // as Qt reports it: -1 for ever, 0 played once
};

void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << formatName(c.format) << (c.loop ? " loop" : " once");
}

class Timing : public testing::TestWithParam<TimingCase> { };

TEST_P(Timing, EveryFrameShowsFor150MsAndTheLoopFlagReadsBack)
{
    const TimingCase& c = GetParam();
    // No two frames alike, so that none is joined to the one before.
    const Animation doc = animationOf(ColourMode::Colour8, 8, 4, 5,
                                      [](int k, int x, int y) { return static_cast<std::uint16_t>(k * 40 + x + y); });
    Folder folder;
    const std::string name = folder.path(c.format == ShareFormat::Gif ? "a.gif" : "a.webp");
    shareAnimation(doc, c.loop, ShareSettings{c.format, 1, 0}, {name});
    const ReadBack read = readBack(QString::fromStdString(name));
    EXPECT_EQ(read.format, c.format == ShareFormat::Gif ? "gif" : "webp");
    if (c.format == ShareFormat::Gif) {
        // Every frame has its graphic control extension: a GIF87a header would not allow it.
        QFile gif(QString::fromStdString(name));
        ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
        EXPECT_EQ(gif.read(6), "GIF89a");
    }
    EXPECT_EQ(read.loopCount, c.loopCount);
    EXPECT_EQ(read.delays, std::vector<int>(5, framePauseMs));
}

INSTANTIATE_TEST_SUITE_P(Share, Timing,
                         testing::Values(TimingCase{ShareFormat::Gif, true, -1}, TimingCase{ShareFormat::Gif, false, 0},
                                         TimingCase{ShareFormat::Webp, true, -1},
                                         TimingCase{ShareFormat::Webp, false, 0}),
                         [](const testing::TestParamInfo<TimingCase>& p) {
                             return formatName(p.param.format) + (p.param.loop ? "_Loop" : "_Once");
                         });

// The rectangles of an animated WebP's frames, from their ANMF chunks: x, y, width, height.
std::vector<std::array<int, 4>> webpFrameAreas(const std::vector<std::uint8_t>& file)
{
    std::vector<std::array<int, 4>> areas;
    const auto at24 = [&](std::size_t p) { return file[p] | (file[p + 1] << 8) | (file[p + 2] << 16); };
    for (std::size_t p = 12; p + 8 <= file.size();) {
        const std::size_t size = static_cast<std::size_t>(at24(p + 4)) | (std::size_t{file[p + 7]} << 24);
        if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(p), file.begin() + static_cast<std::ptrdiff_t>(p) + 4,
                       "ANMF"))
            areas.push_back({2 * at24(p + 8), 2 * at24(p + 11), at24(p + 14) + 1, at24(p + 17) + 1});
        p += 8 + size + size % 2;
    }
    return areas;
}

TEST(WebpFrames, EachHoldsWhatChangedFromAnEvenPlace)
{
    // Frame 1 changes the pixel at 5, 3; frame 2 repeats frame 1; frame 3 changes 2 x 2 pixels at 8, 6.
    const Animation doc = animationOf(ColourMode::Colour8, 16, 12, 4, [](int k, int x, int y) {
        if (k >= 1 && x == 5 && y == 3)
            return std::uint16_t{0xE0};
        if (k == 3 && x >= 8 && x < 10 && y >= 6 && y < 8)
            return std::uint16_t{0x03};
        return static_cast<std::uint16_t>((x * 7 + y) % 0xC0);
    });
    for (const int scale : {1, 3}) {
        Folder folder;
        const std::string name = folder.path("a.webp");
        shareAnimation(doc, true, ShareSettings{ShareFormat::Webp, scale, 0}, {name});
        const int s = scale;
        const int left = 5 * s - (5 * s) % 2, top = 3 * s - (3 * s) % 2;
        EXPECT_EQ(webpFrameAreas(support::readFile(name)),
                  (std::vector<std::array<int, 4>>{
                      {0, 0, 16 * s, 12 * s}, {left, top, 6 * s - left, 4 * s - top}, {8 * s, 6 * s, 2 * s, 2 * s}}))
            << scale;
        const ReadBack read = readBack(QString::fromStdString(name));
        EXPECT_EQ(read.delays, (std::vector<int>{framePauseMs, 2 * framePauseMs, framePauseMs})) << scale;
    }
}

TEST(GifDelay, IsTheStoredFifteenHundredths)
{
    const Animation doc = eightBit();
    Folder folder;
    const std::vector<std::uint8_t> bytes = gifBytes(doc, true, 1, "a.gif").bytes;
    // Every graphic control extension: 21 F9 04, flags, delay low byte first.
    int controls = 0;
    // The bound is written as i + 5 < size because size() - 5 would wrap to a huge number if the
    // output were shorter than five bytes.
    for (std::size_t i = 0; i + 5 < bytes.size(); ++i)
        if (bytes[i] == 0x21 && bytes[i + 1] == 0xF9 && bytes[i + 2] == 4) {
            // The flags are at i + 3 and the delay at i + 4 and i + 5, so the bytes 0F 00 read as
            // 15 + 0 * 256 = 15 hundredths.
            EXPECT_EQ(bytes[i + 4] | (bytes[i + 5] << 8), gifDelayCentis);
            ++controls;
        }
    // Frame 3 of this document repeats frame 2, and still all six frames are expected to have a
    // control extension.
    EXPECT_EQ(controls, doc.frameCount());
}

// Only 2 of the 240 pixels change, but they lie in opposite corners, so the changed rectangle
// cannot be made smaller and the other 238 have to be left to the frame beneath.
TEST(GifFrames, UnchangedPixelsInsideTheRectangleShowThroughExactly)
{
    const Animation doc = cornersOverNoise();
    Folder folder;
    const std::vector<QImage> expected = bmpFrames(doc, 1, folder);
    const std::vector<std::uint8_t> bytes = gifBytes(doc, false, 1, "c.gif").bytes;
    // Graphic control extensions (21 F9 04 flags ...) of frames that leave pixels: bit 0 of flags.
    int showingThrough = 0;
    for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0x21 && bytes[i + 1] == 0xF9 && bytes[i + 2] == 4 && (bytes[i + 3] & 1) != 0)
            ++showingThrough;
    // The first frame has nothing beneath it that could show through, so three of the four frames
    // carry the flag.
    EXPECT_EQ(showingThrough, doc.frameCount() - 1);
    const std::string name = folder.write("c.gif", bytes);
    const ReadBack read = readBack(QString::fromStdString(name), "gif");
    ASSERT_EQ(read.frames.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(difference(read.frames[k], expected[k]), "") << "frame " << k;
}

struct TableCase {
    Mode mode;
    bool indexed;
};

void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.mode.name;
}

class PngTable : public testing::TestWithParam<TableCase> { };

// The stored header and the table Qt reads are both checked, for single frames and for the sheet.
// One BMP is enough as reference because only its colour table is compared.
TEST_P(PngTable, IndexedFramesKeepTheBmpsColourTable)
{
    const TableCase& c = GetParam();
    const Animation doc = c.mode.make();
    Folder folder;
    const std::vector<std::string> bmps = shareFileNames(doc, {ShareFormat::Bmp, 1, 0}, folder.path("b.sba"));
    Animation copy = doc;
    saveCurrentFrame(copy, bmps[0]);
    const QImage bmp(QString::fromStdString(bmps[0]), "bmp");
    for (const ShareFormat format : {ShareFormat::Png, ShareFormat::Sheet}) {
        // Scale 2 shows that enlarging a picture leaves its colour table alone.
        const ShareSettings settings{format, 2, 0};
        const std::vector<std::string> names =
            shareFileNames(doc, settings, defaultShareTarget(folder.path("a.sba"), format));
        shareAnimation(doc, false, settings, names);
        const QImage png(QString::fromStdString(names[0]), "png");
        QFile file(QString::fromStdString(names[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The 8-byte signature, the chunk's length and type and the width and height, 4 bytes
        // each, fill bytes 0 to 23, so the bit depth is at 24 and the colour type at 25.
        const QByteArray head = file.read(26);
        // IHDR: bit depth 8, colour type 3 (palette) or 2 (RGB).
        EXPECT_EQ(static_cast<int>(head[24]), 8);
        EXPECT_EQ(static_cast<int>(head[25]), c.indexed ? 3 : 2) << formatName(format);
        if (c.indexed) {
            // The table means something only for an indexed picture, so the comparison stops here
            // if Qt read another format.
            ASSERT_EQ(png.format(), QImage::Format_Indexed8);
            EXPECT_EQ(png.colorTable(), bmp.colorTable()) << formatName(format);
        }
    }
}

// FewColours16 is expected as RGB although its 22 codes at most would fit a table: the document's
// mode decides, not the number of colours.
INSTANTIATE_TEST_SUITE_P(Share, PngTable,
                         testing::Values(TableCase{modes[0], true}, TableCase{modes[1], true},
                                         TableCase{modes[2], false}),
                         [](const testing::TestParamInfo<TableCase>& p) { return p.param.mode.name; });

TEST(GifColours, AFrameOfMoreThan256IsReducedAndTheOthersStayExact)
{
    Animation doc = tooManyColours16();
    // A last frame of few colours after the reduced ones.
    const Animation few = animationOf(ColourMode::Colour16, 24, 16, 1, [](int, int x, int) { return code16(0, 0, x); });
    doc.appendFrame(few.frame(0));
    Folder folder;
    const std::vector<QImage> expected = bmpFrames(doc, 2, folder);
    const std::string name = folder.path("many.gif");
    const ShareReport report = shareAnimation(doc, false, {ShareFormat::Gif, 2, 0}, {name});
    EXPECT_EQ(report.reducedFrames, 3);
    EXPECT_EQ(reducedFramesNote(3, "many.gif"),
              "GIF holds at most 256 colours a frame: 3 frames reduced to 256 colours: many.gif");
    const ReadBack read = readBack(QString::fromStdString(name), "gif");
    ASSERT_EQ(read.frames.size(), 4u);
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(read.frames[k].size(), expected[k].size());
        // Reduced, not changed: every pixel stays near its colour.
        int worst = 0;
        for (int y = 0; y < expected[k].height(); ++y)
            for (int x = 0; x < expected[k].width(); ++x) {
                const QRgb a = read.frames[k].pixel(x, y);
                const QRgb b = expected[k].pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 24) << "frame " << k;
    }
    EXPECT_EQ(difference(read.frames[3], expected[3]), "");
}

struct SheetCase {
    int frames;
    int columns;  // asked for
    int expectedColumns;
    int scale;
};

void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.frames << " frames, columns " << c.columns << ", x" << c.scale;
}

class Sheet : public testing::TestWithParam<SheetCase> { };

TEST_P(Sheet, TheJsonParsesAndItsRectanglesCoverTheFrames)
{
    const SheetCase& c = GetParam();
    const Animation doc =
        animationOf(ColourMode::Colour16, 7, 5, c.frames, [](int k, int x, int y) { return code16(k % 32, x, y); });
    Folder folder;
    const std::vector<QImage> expected = bmpFrames(doc, c.scale, folder);
    const ShareSettings settings{ShareFormat::Sheet, c.scale, c.columns};
    const std::vector<std::string> names = shareFileNames(doc, settings, folder.path("s.png"));
    ASSERT_EQ(names, (std::vector<std::string>{folder.path("s.png"), folder.path("s.json")}));
    shareAnimation(doc, true, settings, names);

    QFile file(QString::fromStdString(names[1]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject meta = json["meta"].toObject();
    const QImage sheet(QString::fromStdString(names[0]), "png");
    const int rows = (c.frames + c.expectedColumns - 1) / c.expectedColumns;
    EXPECT_EQ(sheet.size(), QSize(c.expectedColumns * 7 * c.scale, rows * 5 * c.scale));
    EXPECT_EQ(meta["size"]["w"].toInt(), sheet.width());
    EXPECT_EQ(meta["size"]["h"].toInt(), sheet.height());
    EXPECT_EQ(meta["scale"].toString(), QString::number(c.scale));
    EXPECT_EQ(meta["image"].toString(), "s.png");

    const QJsonArray frames = json["frames"].toArray();
    ASSERT_EQ(frames.size(), c.frames);
    std::vector<QRect> seen;
    for (int k = 0; k < c.frames; ++k) {
        const QJsonObject frame = frames[k].toObject();
        EXPECT_EQ(frame["duration"].toInt(), framePauseMs);
        EXPECT_EQ(frame["filename"].toString(), QStringLiteral("s[%1].png").arg(k + 1));
        const QJsonObject r = frame["frame"].toObject();
        const QRect rect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
        EXPECT_TRUE(sheet.rect().contains(rect)) << k;
        for (const QRect& other : seen)
            EXPECT_FALSE(other.intersects(rect)) << k;
        seen.push_back(rect);
        EXPECT_EQ(
            difference(sheet.copy(rect).convertToFormat(QImage::Format_RGB32), expected[static_cast<std::size_t>(k)]),
            "")
            << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Share, Sheet,
                         testing::Values(SheetCase{9, 0, 9, 1},    // one row
                                         SheetCase{9, 4, 4, 2},    // a last row with gaps
                                         SheetCase{9, 1, 1, 1},    // one column
                                         SheetCase{9, 3, 3, 3},    // a full grid
                                         SheetCase{3, 10, 3, 1}),  // more columns than frames
                         [](const testing::TestParamInfo<SheetCase>& p) {
                             // The frame count is not in the name, so the pairs of columns and
                             // scale must differ between the cases.
                             return "Columns" + std::to_string(p.param.columns) + "_x" + std::to_string(p.param.scale);
                         });

TEST(LongAnimation, TwoHundredFiftySixFramesExportToEveryFormat)
{
    // The pixel with code 0xFF moves one place a frame and visits all 256 positions, while the
    // rest stays below 0xC0. All frames therefore differ, none is joined, and the decoded frames
    // can be used below without looking at delays.
    const Animation doc = animationOf(ColourMode::Colour8, 16, 16, maxFrames, [](int k, int x, int y) {
        return static_cast<std::uint16_t>(x == k % 16 && y == k / 16 ? 0xFF : (x + 16 * y) % 0xC0);
    });
    Folder folder;
    const std::vector<QImage> expected = bmpFrames(doc, 1, folder);
    for (const ShareFormat format :
         {ShareFormat::Bmp, ShareFormat::Png, ShareFormat::Gif, ShareFormat::Webp, ShareFormat::Sheet}) {
        const ShareSettings settings{format, 1, 16};
        const std::vector<std::string> names =
            shareFileNames(doc, settings, defaultShareTarget(folder.path("long.sba"), format));
        shareAnimation(doc, true, settings, names);
        std::vector<QImage> got;
        if (writesFrames(format)) {
            EXPECT_EQ(names.back(), folder.path("long[256]." + shareExtension(format)));
            for (const std::string& name : names)
                got.push_back(QImage(QString::fromStdString(name)).convertToFormat(QImage::Format_RGB32));
        } else if (format == ShareFormat::Sheet) {
            const QImage sheet(QString::fromStdString(names[0]));
            // Sixteen columns of 16 pixels and sixteen rows of the same height.
            EXPECT_EQ(sheet.size(), QSize(256, 256));
            // The cells are worked out here without the JSON: frame 17 is in column 1, row 1, so
            // its corner is at 16,16.
            for (int k = 0; k < maxFrames; ++k)
                got.push_back(sheet.copy(k % 16 * 16, k / 16 * 16, 16, 16).convertToFormat(QImage::Format_RGB32));
        } else {
            const ReadBack read = readBack(QString::fromStdString(names[0]));
            got = read.frames;
        }
        ASSERT_EQ(got.size(), expected.size()) << formatName(format);
        // This stops at the first wrong frame, so one fault does not print hundreds of messages.
        for (std::size_t k = 0; k < got.size(); ++k)
            ASSERT_EQ(difference(got[k], expected[k]), "") << formatName(format) << " frame " << k;
    }
}

// Many frames are written by several threads: a file that cannot be written, among frames written
// before and after it, still fails the export with its own error and leaves nothing behind.
TEST(LongAnimation, AFrameThatCannotBeWrittenFailsTheWholeExport)
{
    const Animation doc =
        animationOf(ColourMode::Colour16, 16, 16, maxFrames, [](int k, int x, int y) { return code16(k % 32, x, y); });
    for (const ShareFormat format : {ShareFormat::Png, ShareFormat::Bmp}) {
        Folder folder;
        const ShareSettings settings{format, 2, 0};
        const std::vector<std::string> names =
            shareFileNames(doc, settings, defaultShareTarget(folder.path("long.sba"), format));
        ASSERT_TRUE(std::filesystem::create_directory(names[100]));
        const QStringList before = folder.entries();
        try {
            shareAnimation(doc, true, settings, names);
            ADD_FAILURE() << formatName(format) << " written";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), names[100]) << formatName(format);
        }
        EXPECT_EQ(folder.entries(), before) << formatName(format);
    }
}

TEST(SheetSize, ASheetTooLargeForMemoryIsRefused)
{
    const Animation doc =
        animationOf(ColourMode::Colour8, 128, 128, maxFrames, [](int, int, int) { return std::uint16_t{1}; });
    // With columns 0, one row as in the Sheet cases, 256 frames of 128 x 128 at scale 16 would
    // make 524288 x 2048, or 2^30 pixels. The layout accepted next has 2^28.
    EXPECT_THROW(sheetLayout(doc, 16, 0, "big.png"), FileError);
    EXPECT_EQ(sheetLayout(doc, 8, 16, "big.png").width(), 16 * 128 * 8);  // 16384 x 16384 is allowed
}

struct FailureCase {
    const char* name;
    ShareFormat format;
    // Makes the export fail: spoils one of its names, or what lies there.
    std::function<void(std::vector<std::string>& names)> spoil;
};

// A folder that already has the name of an output file stops that file from being written. The
// ASSERT leaves only this helper, not the test that called it.
void makeFolder(const std::string& name)
{
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(name)));
}

// The known content lets the test see whether a refused export touched the file. The permissions
// come last because the file could not be opened for writing once they are set.
void makeReadOnly(const std::string& name)
{
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
}

// Several cases spoil a name that is not the first, such as the fourth of six frames or the JSON
// after its picture, so that files made before the failure would be left behind if the export did
// not clear them away.
const FailureCase failureCases[] = {
    {"FrameNameIsAFolder", ShareFormat::Png, [](auto& names) { makeFolder(names[3]); }},
    {"LastFrameReadOnly", ShareFormat::Png, [](auto& names) { makeReadOnly(names.back()); }},
    {"ScaledBmpReadOnly", ShareFormat::Bmp, [](auto& names) { makeReadOnly(names[2]); }},
    {"JsonNameIsAFolder", ShareFormat::Sheet, [](auto& names) { makeFolder(names[1]); }},
    {"JsonReadOnly", ShareFormat::Sheet, [](auto& names) { makeReadOnly(names[1]); }},
    {"GifIsAFolder", ShareFormat::Gif, [](auto& names) { makeFolder(names[0]); }},
    {"WebpReadOnly", ShareFormat::Webp, [](auto& names) { makeReadOnly(names[0]); }},
    {"MissingFolder", ShareFormat::Gif,
     [](auto& names) { names[0] = (std::filesystem::path(names[0]).parent_path() / "none" / "a.gif").string(); }},
    {"OneNameTwice", ShareFormat::Sheet, [](auto& names) { names[1] = names[0]; }},
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedExport : public testing::TestWithParam<FailureCase> { };

TEST_P(FailedExport, LeavesNothingWritten)
{
    const FailureCase& c = GetParam();
    const Animation doc = eightBit();
    Folder folder;
    const ShareSettings settings{c.format, 2, 0};
    std::vector<std::string> names = shareFileNames(doc, settings, defaultShareTarget(folder.path("a.sba"), c.format));
    c.spoil(names);
    // The list is taken after spoiling, so the folder or file that the case itself put there
    // counts as present before the export.
    const QStringList before = folder.entries();
    EXPECT_THROW(shareAnimation(doc, true, settings, names), FileError);
    EXPECT_EQ(folder.entries(), before);
    for (const std::string& name : names) {
        QFile file(QString::fromStdString(name));
        // Names that are folders or do not exist are skipped, so only the read-only files are
        // opened, and those must still hold their old content.
        if (QFileInfo(file).isFile()) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "old") << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Share, FailedExport, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

TEST(RefusedExport, BadRequestsWriteNothing)
{
    const Animation doc = eightBit();
    Folder folder;
    const std::string gif = folder.path("a.gif");
    struct Request {
        const char* what;
        Animation doc;
        ShareSettings settings;
        std::vector<std::string> names;
    };
    // The two cases about names get the count wrong in either direction: a GIF is given two names
    // for its single file, and a PNG export of six frames is given one.
    const Request requests[] = {
        {"no frames", Animation{}, {ShareFormat::Gif, 1, 0}, {gif}},
        {"scale 0", doc, {ShareFormat::Gif, 0, 0}, {gif}},
        {"scale 17", doc, {ShareFormat::Webp, 17, 0}, {gif}},
        {"two names for one file", doc, {ShareFormat::Gif, 1, 0}, {gif, folder.path("b.gif")}},
        {"a name short", doc, {ShareFormat::Png, 1, 0}, {folder.path("a[1].png")}},
    };
    for (const Request& r : requests)
        EXPECT_THROW(shareAnimation(r.doc, false, r.settings, r.names), FileError) << r.what;
    // Nothing was put into the folder beforehand, so whatever is found here was written by a
    // refused export.
    EXPECT_TRUE(folder.entries().isEmpty()) << folder.entries().join(' ').toStdString();
}

TEST(ShareNames, AreMadeAsTheBmpExportMakesThem)
{
    const Animation doc = eightBit();
    EXPECT_EQ(defaultShareTarget("/a/logo.sba", ShareFormat::Gif), "/a/logo.gif");
    EXPECT_EQ(defaultShareTarget("/a/logo.sba", ShareFormat::Webp), "/a/logo.webp");
    EXPECT_EQ(defaultShareTarget("/a/logo.sba", ShareFormat::Sheet), "/a/logo.png");
    // Single frames keep the document's own name as the target, and shareFileNames then replaces
    // the ending by the frame number and the format's extension.
    EXPECT_EQ(defaultShareTarget("/a/logo.sba", ShareFormat::Png), "/a/logo.sba");
    // The last argument picks one frame by its index from 0, so 2 gives the single name
    // logo[3].png.
    EXPECT_EQ(shareFileNames(doc, {ShareFormat::Png, 1, 0}, "/a/logo.sba", 2),
              std::vector<std::string>{"/a/logo[3].png"});
    EXPECT_EQ(shareFileNames(doc, {ShareFormat::Png, 1, 0}, "/a/logo.sba").back(), "/a/logo[6].png");
    // A target without an ending is kept as given for the picture, and only the second file gets
    // .json.
    EXPECT_EQ(shareFileNames(doc, {ShareFormat::Sheet, 1, 0}, "/a/s"), (std::vector<std::string>{"/a/s", "/a/s.json"}));
    for (const char* name : {"bmp", "png", "gif", "webp", "sheet"})
        EXPECT_TRUE(shareFormatNamed(name)) << name;
    // Format names match only in lower case, so GIF is as unknown as jpg.
    EXPECT_FALSE(shareFormatNamed("jpg"));
    EXPECT_FALSE(shareFormatNamed("GIF"));
}

}  // namespace
}  // namespace tarvin
