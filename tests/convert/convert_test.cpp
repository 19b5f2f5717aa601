#include "convert/convert.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <set>

#include "coding/colours.h"
#include "coding/picture.h"
#include "convert/source_files.h"
#include "convert/timeline.h"
#include "document/file_error.h"
#include "pictures/import.h"
#include "sba/sba_file.h"
#include "texts/convert_messages.h"

namespace tarvin::convert {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the type it prints, not in the unnamed one below. A failed comparison then shows 101x80 rather
// than raw bytes.
void PrintTo(const Size& s, std::ostream* os);
void PrintTo(const Size& s, std::ostream* os)
{
    *os << s.width << "x" << s.height;
}

namespace {

using testing::animatedGif;
using testing::animatedWebp;
using testing::drawFrame;
using testing::savePicture;
using testing::TimedFrame;

constexpr Colour red{255, 0, 0};
constexpr Colour blue{0, 0, 255};
constexpr Colour white{255, 255, 255};
constexpr Colour black{0, 0, 0};

// The result is opaque. QColor's comparison includes alpha, so it equals a pixel read from a
// picture only if that pixel is opaque too.
QColor q(Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

// Qt's picture plugins are found through the application object.
class ConvertTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication holds on to argc and argv for its whole life, so they are static like
        // the application itself. The instance check avoids a second application object, which Qt
        // does not allow.
        static int argc = 1;
        static char name[] = "convert_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            static QCoreApplication app(argc, argv);
    }

    // A 200 x 100 frame, white with a coloured block whose place tells which frame it is.
    static QImage numbered(int n, QColor colour = Qt::red)
    {
        // Blocks of neighbouring numbers touch but do not overlap; n up to 19 keeps the block
        // inside the 200 columns.
        return drawFrame(200, 100, Qt::white, QRect(10 * n, 20, 10, 10), colour);
    }

    support::TempFolder folder_;
};

// ---- timeline ----

TEST(Retime, TheFrameOnShowAtEachPause)
{
    struct Case {
        const char* name;
        std::vector<int> delays;
        std::vector<std::size_t> shown;
    };
    // Pauses fall at 0, 150, 300 ms and so on, as long as they lie before the end. In the mixed
    // case the frames begin at 0, 100, 120 and 320 ms of 350: the pause at 150 and the one at 300
    // both hit frame 2, and frames 1 and 3 are never on show. A length of exactly 300 ms gives two
    // pauses, 151 ms also two.
    const std::vector<Case> cases{
        {"20 ms, 300 ms long", std::vector<int>(15, 20), {0, 7}},
        {"50 ms keeps every third", std::vector<int>(9, 50), {0, 3, 6}},
        {"150 ms keeps every frame", {150, 150, 150}, {0, 1, 2}},
        {"300 ms shows each twice", {300, 300}, {0, 0, 1, 1}},
        {"mixed", {100, 20, 200, 30}, {0, 2, 2}},
        {"a length just over a pause", {151}, {0, 0}},
        {"0 and 10 ms count as 100", {0, 10}, {0, 1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(retime(c.delays), c.shown) << c.name;
    // Twenty frames of 150 ms would give twenty entries; the second argument caps the list.
    EXPECT_EQ(retime(std::vector<int>(20, 150), 9).size(), 9u);
    // The border for delays too short to be taken at their word: 19 ms becomes 100, 20 ms stays.
    EXPECT_EQ(shownDelay(19), 100);
    EXPECT_EQ(shownDelay(20), 20);
}

TEST_F(ConvertTest, DelaysAndLoopCountsAreReadFromGifAndWebp)
{
    // GIF stores delays in hundredths of a second, so multiples of 10 ms come back unchanged.
    const std::vector<TimedFrame> frames{{numbered(0), 20}, {numbered(1), 50}, {numbered(2), 300}};
    struct Case {
        std::string file;
        bool repeats;
    };
    // The last argument is the loop count, where 0 means for ever. The result only knows loop on
    // or off, so three rounds count as repeating and one round does not.
    const std::vector<Case> cases{
        {animatedGif(folder_, "forever.gif", frames, 0), true},
        {animatedGif(folder_, "once.gif", frames, 1), false},
        {animatedGif(folder_, "three.gif", frames, 3), true},
        {animatedWebp(folder_, "forever.webp", frames, 0), true},
        {animatedWebp(folder_, "once.webp", frames, 1), false},
        {animatedWebp(folder_, "three.webp", frames, 3), true},
    };
    for (const Case& c : cases) {
        const Sources s = loadSources({c.file});
        ASSERT_EQ(s.inputs.size(), 1u);
        EXPECT_TRUE(s.inputs[0].animated) << c.file;
        EXPECT_EQ(s.inputs[0].repeats, c.repeats) << c.file;
        // The delays of all three frames are kept, also that of the frame dropped below, since the
        // timeline is worked out from the full list.
        EXPECT_EQ(s.inputs[0].delays, (std::vector<int>{20, 50, 300})) << c.file;
        EXPECT_EQ(s.inputs[0].framesRead, 3);
        // 370 ms: on show at 0, 150 and 300 ms are frames 1, 3 and 3; frame 2 (20 to 70 ms) is not kept.
        ASSERT_EQ(s.frames.size(), 2u) << c.file;
        // number is the frame's place in its own file, counted from 0, so a gap shows which frame
        // was dropped.
        EXPECT_EQ(s.frames[0].number, 0);
        EXPECT_EQ(s.frames[1].number, 2);
        EXPECT_EQ(s.frames[1].delay, 300);
        const Result r = convert(s, Options{});
        ASSERT_EQ(r.frames.size(), 3u) << c.file;
        // source indexes the kept frames, not the frames of the file: file frame 2 is kept frame 1
        // and fills two output frames without being stored twice.
        EXPECT_EQ(r.frames[0].source, 0u);
        EXPECT_EQ(r.frames[1].source, 1u);
        EXPECT_EQ(r.frames[2].source, 1u);
        EXPECT_EQ(r.loop, c.repeats) << c.file;
    }
}

TEST_F(ConvertTest, AnimationsAreCoalescedAsAViewerShowsThem)
{
    // Optimised, the GIF stores later frames as small changed rectangles; every frame is still whole.
    std::vector<TimedFrame> frames;
    for (int n = 0; n < 4; ++n)
        frames.push_back({drawFrame(128, 128, Qt::blue, QRect(20 * n, 30, 16, 16), Qt::yellow), 150});
    for (const std::string& file :
         {animatedGif(folder_, "opt.gif", frames, 0, true), animatedWebp(folder_, "opt.webp", frames, 0)}) {
        const Sources s = loadSources({file});
        ASSERT_EQ(s.frames.size(), 4u);
        for (std::size_t n = 0; n < 4; ++n) {
            EXPECT_EQ(toQImage(s.frames[n].image).size(), QSize(128, 128)) << file;
            EXPECT_EQ(toQImage(s.frames[n].image).convertToFormat(QImage::Format_RGB32),
                      frames[n].image.convertToFormat(QImage::Format_RGB32))
                << file << " frame " << n;
        }
        // Pure colours are exact in every coding.
        const Result r = convert(s, Options{});
        for (const OutputFrame& f : r.frames)
            EXPECT_TRUE(std::isinf(f.psnr)) << file;
    }
}

TEST_F(ConvertTest, OnlyTheFramesTheResultShowsAreDecoded)
{
    // 600 ms in all, twice what two output frames need.
    std::vector<TimedFrame> frames;
    for (int n = 0; n < 12; ++n)
        frames.push_back({numbered(n), 50});
    const std::string file = animatedGif(folder_, "long.gif", frames);
    // Two output frames cover 300 ms: six 50 ms frames are read, and the two on show at 0 and 150 ms kept.
    const Sources s = loadSources({file}, 2);
    EXPECT_EQ(s.inputs[0].framesRead, 6);
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[1].number, 3);
    // Six of the twelve frames were never read, so the input is marked as incomplete.
    EXPECT_FALSE(s.inputs[0].complete);
    // At 64 x 64 the frame limit is 6, so convert passes both frames on and the count of 2 comes
    // from loading alone.
    const Result r = convert(s, Options{.size = Size{64, 64}, .allFrames = false});
    EXPECT_EQ(r.frames.size(), 2u);
    // Stills after the limit are checked, not decoded.
    const std::string still = savePicture(folder_, "still.png", numbered(0));
    // The animation already fills both output frames, so the still lies past the limit. It is
    // listed as an input with no frame read.
    const Sources t = loadSources({file, still}, 2);
    ASSERT_EQ(t.inputs.size(), 2u);
    EXPECT_EQ(t.inputs[1].framesRead, 0);
    // A broken file is refused even where its frame would not be used, so the outcome does not
    // depend on the limit.
    EXPECT_THROW(loadSources({file, folder_.write("bad.png", {1, 2, 3})}, 2), PictureError);
}

TEST_F(ConvertTest, EveryStillFormatIsRead)
{
    const QImage picture = drawFrame(40, 30, Qt::white, QRect(5, 5, 10, 10), Qt::blue);
    struct Case {
        std::string file;
        bool exact;  // JPEG is lossy
    };
    const std::vector<Case> cases{
        {savePicture(folder_, "a.png", picture), true},         {savePicture(folder_, "a.bmp", picture), true},
        {savePicture(folder_, "a.tif", picture, "TIFF"), true}, {savePicture(folder_, "a.jpg", picture), false},
        {testing::stillGif(folder_, "a.gif", picture), true},
    };
    for (const Case& c : cases) {
        const Sources s = loadSources({c.file});
        ASSERT_EQ(s.frames.size(), 1u) << c.file;
        EXPECT_FALSE(s.inputs[0].animated) << c.file;
        EXPECT_EQ(toQImage(s.frames[0].image).size(), QSize(40, 30)) << c.file;
        if (c.exact) {
            EXPECT_EQ(toQImage(s.frames[0].image).convertToFormat(QImage::Format_RGB32),
                      picture.convertToFormat(QImage::Format_RGB32))
                << c.file;
        }
    }
}

// ---- fit ----

TEST(FitBox, Geometry)
{
    // The first four numbers of a box are the part taken from the source, in fractions of a pixel;
    // the last four are the place it fills in the output, in whole pixels.
    struct Case {
        const char* name;
        Size source;
        Size output;
        Fit fit;
        FitBox box;
    };
    // Cover, tall: 101 / 100 = 1.01 is the larger scale, so 80 / 1.01 = 79.208 source rows are
    // used, starting at (300 - 79.208) / 2 = 110.396. Contain, tall: 80 / 100 = 0.8 is the smaller
    // scale, giving 40 x 80, and the margin (101 - 40) / 2 = 30.5 is cut to 30.
    const std::vector<Case> cases{
        {"cover, wide", {256, 128}, {128, 128}, Fit::Cover, {64, 0, 128, 128, 0, 0, 128, 128}},
        {"cover, tall", {100, 300}, {101, 80}, Fit::Cover, {0, 110.396, 100, 79.208, 0, 0, 101, 80}},
        {"contain, wide", {256, 128}, {128, 128}, Fit::Contain, {0, 0, 256, 128, 0, 32, 128, 64}},
        {"contain, tall", {50, 100}, {101, 80}, Fit::Contain, {0, 0, 50, 100, 30, 0, 40, 80}},
        {"contain, growing", {10, 8}, {101, 80}, Fit::Contain, {0, 0, 10, 8, 0, 0, 100, 80}},
        {"stretch", {300, 20}, {128, 128}, Fit::Stretch, {0, 0, 300, 20, 0, 0, 128, 128}},
        {"same size", {128, 128}, {128, 128}, Fit::Cover, {0, 0, 128, 128, 0, 0, 128, 128}},
    };
    for (const Case& c : cases) {
        const FitBox b = fitBox(c.source, c.output, c.fit);
        // The table gives the source side to three decimals, hence the tolerance; the output side
        // is whole pixels and must match exactly.
        EXPECT_NEAR(b.sourceX, c.box.sourceX, 1e-3) << c.name;
        EXPECT_NEAR(b.sourceY, c.box.sourceY, 1e-3) << c.name;
        EXPECT_NEAR(b.sourceWidth, c.box.sourceWidth, 1e-3) << c.name;
        EXPECT_NEAR(b.sourceHeight, c.box.sourceHeight, 1e-3) << c.name;
        EXPECT_EQ(b.x, c.box.x) << c.name;
        EXPECT_EQ(b.y, c.box.y) << c.name;
        EXPECT_EQ(b.width, c.box.width) << c.name;
        EXPECT_EQ(b.height, c.box.height) << c.name;
    }
    // An empty source has no scale, so it is refused instead of being divided by.
    EXPECT_THROW(fitBox({0, 5}, {10, 10}, Fit::Cover), std::invalid_argument);
}

// Colours are stored row by row without padding. The position is not checked, so callers must stay
// inside the frame.
Colour at(const FittedFrame& f, int x, int y)
{
    return f.colours[static_cast<std::size_t>(y * f.size.width + x)];
}

TEST_F(ConvertTest, FittedPixels)
{
    // Cover cuts the sides alike: of a 4 x 2 picture (red, white, white, blue columns) a 2 x 2 frame keeps the
    // middle.
    QImage stripes = drawFrame(4, 2, q(white));
    for (int y = 0; y < 2; ++y) {
        stripes.setPixelColor(0, y, q(red));
        stripes.setPixelColor(3, y, q(blue));
    }
    const FittedFrame cover =
        fitFrame(argbPicture(stripes), fitBox({4, 2}, {2, 2}, Fit::Cover), {2, 2}, Resample::Nearest, black);
    EXPECT_EQ(at(cover, 0, 0), white);
    EXPECT_EQ(at(cover, 1, 1), white);
    // Contain leaves the background above and below.
    const Colour grey{17, 34, 51};
    const FittedFrame contain =
        fitFrame(argbPicture(stripes), fitBox({4, 2}, {4, 4}, Fit::Contain), {4, 4}, Resample::Nearest, grey);
    EXPECT_EQ(at(contain, 0, 0), grey);
    EXPECT_EQ(at(contain, 0, 1), red);
    EXPECT_EQ(at(contain, 3, 2), blue);
    EXPECT_EQ(at(contain, 3, 3), grey);
    // Nearest doubles pixels; smooth averages them when shrinking.
    const FittedFrame doubled =
        fitFrame(argbPicture(stripes), fitBox({4, 2}, {8, 4}, Fit::Stretch), {8, 4}, Resample::Nearest, black);
    EXPECT_EQ(at(doubled, 0, 3), red);
    EXPECT_EQ(at(doubled, 1, 3), red);
    EXPECT_EQ(at(doubled, 2, 3), white);
    QImage ramp(4, 1, QImage::Format_ARGB32);
    const int values[4] = {0, 100, 200, 255};
    for (int x = 0; x < 4; ++x)
        ramp.setPixelColor(x, 0, QColor(values[x], values[x], values[x]));
    const FittedFrame halved =
        fitFrame(argbPicture(ramp), fitBox({4, 1}, {2, 1}, Fit::Stretch), {2, 1}, Resample::Smooth, black);
    EXPECT_EQ(at(halved, 0, 0), (Colour{50, 50, 50}));
    EXPECT_EQ(at(halved, 1, 0), (Colour{228, 228, 228}));
}

TEST_F(ConvertTest, HalfOpacityDecidesTransparency)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 127));
    image.setPixelColor(1, 0, QColor(255, 0, 0, 128));
    image.setPixelColor(2, 0, QColor(0, 0, 255, 255));
    const FittedFrame f =
        fitFrame(argbPicture(image), fitBox({3, 1}, {3, 1}, Fit::Cover), {3, 1}, Resample::Smooth, white);
    EXPECT_EQ(f.transparent, (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(at(f, 1, 0), (Colour{255, 127, 127}));  // laid over the white background
    EXPECT_EQ(at(f, 2, 0), blue);
}

TEST_F(ConvertTest, APictureOfTheOutputSizeIsNotScaled)
{
    QImage image(101, 80, QImage::Format_ARGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 101; ++x)
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    for (Fit fit : {Fit::Cover, Fit::Contain, Fit::Stretch})
        for (Resample resample : {Resample::Smooth, Resample::Nearest}) {
            const FittedFrame f =
                fitFrame(argbPicture(image), fitBox({101, 80}, {101, 80}, fit), {101, 80}, resample, black);
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 101; ++x)
                    ASSERT_EQ(q(at(f, x, y)), image.pixelColor(x, y)) << x << "," << y;
        }
}

TEST_F(ConvertTest, AllFramesShareOneBox)
{
    // A source whose frames differ only in a block: everything else of the fitted frames is the same.
    std::vector<TimedFrame> frames;
    // The blocks of frames 0 and 2 cover columns 100 to 104 and 120 to 124, so they do not overlap
    // and both places must differ.
    for (int n = 0; n < 3; ++n)
        frames.push_back({drawFrame(300, 200, QColor(40, 80, 120), QRect(100 + 10 * n, 90, 5, 5), Qt::yellow), 150});
    const Sources s = loadSources({animatedGif(folder_, "boxed.gif", frames)});
    // fitSource gets one frame at a time and no knowledge of the others, so the shared box has to
    // follow from the source size and the options alone.
    const FittedFrame a = fitSource(s.frames[0], Options{});
    const FittedFrame b = fitSource(s.frames[2], Options{});
    int differ = 0;
    for (std::size_t i = 0; i < a.colours.size(); ++i)
        differ += a.colours[i] != b.colours[i];
    EXPECT_GT(differ, 0);
    EXPECT_LT(differ, 60);  // the two blocks' pixels only
}

// ---- colours ----

TEST_F(ConvertTest, SixteenBitRoundsWhereTheBmpPathTruncates)
{
    const std::string file = savePicture(folder_, "grey.png", drawFrame(128, 128, QColor(7, 7, 7)));
    // Dithering would spread the rounding error over neighbouring pixels, and pixel 0 alone would
    // then no longer show how a single value is rounded.
    const Result r = convert(loadSources({file}), Options{.dither = Dither::None});
    const std::vector<Colour> shown = shownColours(r.document, 0);
    EXPECT_EQ(shown[0], (Colour{8, 8, 8}));  // >> 3 would give black
    EXPECT_EQ(r.document.colourMode(), ColourMode::Colour16);
}

TEST_F(ConvertTest, DefaultDitherIsDiffuseForAStillAndOrderedForAnAnimation)
{
    const std::string still = savePicture(folder_, "still.png", numbered(1));
    EXPECT_EQ(convert(loadSources({still}), Options{}).dither, Dither::Diffuse);
    // The same still given twice already counts as an animation: what decides is the number of
    // frames, not whether anything moves. The check after it shows that an explicit choice beats
    // this default.
    EXPECT_EQ(convert(loadSources({still, still}), Options{}).dither, Dither::Ordered);
    EXPECT_EQ(convert(loadSources({still, still}), Options{.dither = Dither::None}).dither, Dither::None);
}

TEST_F(ConvertTest, EveryCodingGivesTheFileTheReaderOpens)
{
    struct Case {
        Model model;
        Colours colours;
        ColourMode mode;
        Size size;
    };
    for (const Case& c : {Case{Model::CF62, Colours::Bits8, ColourMode::Colour8, {128, 128}},
                          Case{Model::CF62, Colours::Bits16, ColourMode::Colour16, {128, 128}},
                          Case{Model::MC60, Colours::Bits16, ColourMode::Palette, {101, 80}}}) {
        // At the output size, so nothing is scaled; white, red and blue are exact in every coding.
        const QImage first = drawFrame(c.size.width, c.size.height, Qt::white, QRect(5, 5, 30, 20), Qt::red);
        const QImage second = drawFrame(c.size.width, c.size.height, Qt::white, QRect(40, 30, 9, 30), Qt::blue);
        const std::string a = savePicture(folder_, "a.png", first);
        const std::string b = folder_.path("b.webp");
        ASSERT_TRUE(second.save(QString::fromStdString(b), "WEBP", 100));  // 100: lossless
        const Result r = convert(loadSources({a, b}), Options{.model = c.model, .colours = c.colours});
        EXPECT_EQ(r.size, c.size);
        ASSERT_EQ(r.frames.size(), 2u);
        const std::string out = folder_.path("out.sba");
        writeAnimation(r.document, out, r.loop);
        Animation read;
        DocumentListener quiet;
        readAnimation(read, out, quiet);
        EXPECT_EQ(read.colourMode(), c.mode);
        EXPECT_EQ(read.frameCount(), 2);
        EXPECT_EQ(read.frameWidth(), c.size.width);
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(read.frames()[k].data, r.document.frames()[k].data);
            EXPECT_EQ(shownColours(read, k), shownColours(r.document, k));
            EXPECT_TRUE(std::isinf(r.frames[k].psnr)) << k << ": " << r.frames[k].psnr;
        }
    }
}

// Nine frames of 40 colours each, 360 in all: one palette of 256 for the whole animation, and each frame
// close to its source.
TEST_F(ConvertTest, OnePaletteForAllFrames)
{
    std::vector<TimedFrame> frames;
    for (int n = 0; n < 9; ++n) {
        QImage image(101, 80, QImage::Format_ARGB32);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 101; ++x) {
                const int k = (x / 13 + 8 * (y / 10)) % 40;
                image.setPixelColor(x, y, QColor((n * 28 + k * 5) % 256, (k * 47 + n * 3) % 256, (n * 60 + k) % 256));
            }
        frames.push_back({image, 150});
    }
    const Result r = convert(loadSources({animatedWebp(folder_, "many.webp", frames)}),
                             Options{.model = Model::MC60, .dither = Dither::None});
    ASSERT_EQ(r.frames.size(), 9u);
    EXPECT_EQ(r.document.palette().size(), 256u);
    EXPECT_EQ(r.colours, 256);
    std::set<std::uint32_t> distinct;
    for (Colour c : r.document.palette()) {
        EXPECT_TRUE(c.red % 17 == 0 && c.green % 17 == 0 && c.blue % 17 == 0);
        distinct.insert(packRgb32(c));
    }
    EXPECT_EQ(distinct.size(), 256u);
    // No frame is starved for the others: each is near the frames' mean quality (a palette built from the
    // first frames only leaves the later ones far behind).
    double mean = 0;
    for (const OutputFrame& f : r.frames)
        mean += f.psnr / 9;
    EXPECT_GT(mean, 28);
    for (const OutputFrame& f : r.frames)
        EXPECT_GT(f.psnr, mean - 3) << "frame from source " << f.source;
}

TEST_F(ConvertTest, TransparencyInEveryCoding)
{
    // Four pixels: under half opacity, over it, opaque pure green, opaque near green.
    QImage image(4, 1, QImage::Format_ARGB32);
    // Alpha 100 lies under the border of 128 and 200 above it, so the first pixel becomes
    // transparent and the second is blended with the background.
    image.setPixelColor(0, 0, QColor(255, 0, 0, 100));
    image.setPixelColor(1, 0, QColor(255, 0, 0, 200));
    image.setPixelColor(2, 0, QColor(0, 255, 0));
    image.setPixelColor(3, 0, QColor(3, 250, 2));
    const std::string file = savePicture(folder_, "alpha.png", image);
    // Taken by copy, because the loop body changes the options; each coding starts from its own
    // fresh set.
    for (Options o : {Options{.model = Model::CF62, .colours = Colours::Bits8},
                      Options{.model = Model::CF62, .colours = Colours::Bits16}, Options{.model = Model::MC60}}) {
        // One output pixel for each source pixel, and no dithering, so no pixel takes on anything
        // from its neighbour.
        o.size = Size{4, 1};
        o.dither = Dither::None;
        const Result plain = convert(loadSources({file}), o);
        const std::vector<Colour> shown = shownColours(plain.document, 0);
        EXPECT_EQ(shown[0], transparencyColour);
        EXPECT_NE(shown[1], transparencyColour);
        // Opaque green has to stay visible as long as the option is off, so it must be stored as
        // some other colour than the one that marks transparency.
        EXPECT_NE(shown[2], transparencyColour);
        EXPECT_NE(shown[3], transparencyColour);
        // Only this option changes between the two runs, so the green that turns transparent is
        // due to it.
        o.greenIsTransparent = true;
        const std::vector<Colour> keyed = shownColours(convert(loadSources({file}), o).document, 0);
        EXPECT_EQ(keyed[2], transparencyColour);
        // The near green follows each coding's own old rule: transparent except in 16-bit (pure green only).
        EXPECT_EQ(keyed[3] == transparencyColour, o.model == Model::MC60 || o.colours == Colours::Bits8);
    }
}

// Where near green stops counting as the key in 8-bit codes: red under 32, green from 224, blue under 64.
TEST_F(ConvertTest, TheKeyGreenEdgesOf8BitCodes)
{
    struct Case {
        Colour colour;
        bool transparent;
    };
    const Case cases[] = {
        {{31, 224, 63}, true}, {{0, 224, 0}, true},   {{0, 255, 0}, true},    {{32, 224, 0}, false},
        {{0, 223, 0}, false},  {{0, 224, 64}, false}, {{31, 255, 64}, false},
    };
    QImage image(static_cast<int>(std::size(cases)), 1, QImage::Format_ARGB32);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        image.setPixelColor(static_cast<int>(i), 0, q(cases[i].colour));
    const std::string file = savePicture(folder_, "greens.png", image);
    Options o{.model = Model::CF62, .colours = Colours::Bits8};
    o.size = Size{static_cast<int>(std::size(cases)), 1};
    o.dither = Dither::None;
    o.greenIsTransparent = true;
    const std::vector<Colour> shown = shownColours(convert(loadSources({file}), o).document, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Colour c = cases[i].colour;
        EXPECT_EQ(shown[i] == transparencyColour, cases[i].transparent)
            << int(c.red) << ", " << int(c.green) << ", " << int(c.blue);
    }
}

TEST_F(ConvertTest, APixelWhoseSourceStandsStillKeepsItsColourInEveryDither)
{
    // A noisy picture (every pixel its own colour, the worst case for error diffusion) with a block that moves
    // across it: the pixels the block leaves alone must not change from one frame to the next.
    std::vector<QImage> images;
    for (int n = 0; n < 4; ++n) {
        QImage image(48, 40, QImage::Format_ARGB32);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
                image.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * y * 7) % 256));
        for (int y = 10; y < 20; ++y)
            for (int x = 8 * n; x < 8 * n + 10; ++x)
                image.setPixelColor(x, y, QColor(250, 200, 40));
        images.push_back(image);
    }
    Sources sources;
    for (std::size_t i = 0; i < images.size(); ++i) {
        sources.inputs.push_back(SourceInput{.fileName = "f", .framesRead = 1, .firstFrame = i, .keptFrames = 1});
        sources.frames.push_back(SourceFrame{.image = argbPicture(images[i]), .input = i});
    }
    for (Options o : {Options{.model = Model::CF62, .colours = Colours::Bits8},
                      Options{.model = Model::CF62, .colours = Colours::Bits16}, Options{.model = Model::MC60}}) {
        o.size = Size{48, 40};
        o.allFrames = true;
        for (Dither d : {Dither::None, Dither::Ordered, Dither::Diffuse}) {
            o.dither = d;
            const Result r = convert(sources, o);
            ASSERT_EQ(r.frames.size(), 4u);
            for (std::size_t k = 1; k < 4; ++k) {
                const std::vector<Colour> before = shownColours(r.document, k - 1);
                const std::vector<Colour> after = shownColours(r.document, k);
                int still = 0, kept = 0, moved = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const auto i = static_cast<std::size_t>(y * 48 + x);
                        if (images[k - 1].pixel(x, y) == images[k].pixel(x, y)) {
                            ++still;
                            kept += before[i] == after[i];
                        } else {
                            moved += before[i] != after[i];
                        }
                    }
                EXPECT_EQ(kept, still) << "model " << int(o.model) << " dither " << int(d) << " frame " << k;
                EXPECT_GT(moved, 0);  // the block does move
            }
        }
    }
}

TEST_F(ConvertTest, ThePaletteHasATransparentEntryOnlyWhenNeeded)
{
    const std::string opaque = savePicture(folder_, "opaque.png", numbered(2));
    const Result a = convert(loadSources({opaque}), Options{.model = Model::MC60});
    for (Colour c : a.document.palette())
        EXPECT_NE(encodePaletteEntry(c), transparentPaletteEntry);
    QImage hole = numbered(2);
    for (int y = 40; y < 60; ++y)
        for (int x = 90; x < 110; ++x)
            hole.setPixelColor(x, y, Qt::transparent);
    const std::string holed = savePicture(folder_, "hole.png", hole);
    const Result b = convert(loadSources({holed}), Options{.model = Model::MC60, .fit = Fit::Stretch});
    EXPECT_EQ(std::count_if(b.document.palette().begin(), b.document.palette().end(),
                            [](Colour c) { return encodePaletteEntry(c) == transparentPaletteEntry; }),
              1);
}

// ---- frame limits ----

TEST_F(ConvertTest, FrameLimitsAndAllFrames)
{
    const std::string still = savePicture(folder_, "still.png", numbered(1));
    const std::vector<std::string> ten(10, still);
    const Result full = convert(loadSources(ten), Options{});
    EXPECT_EQ(full.frames.size(), 9u);
    EXPECT_EQ(convertWarnings(full), std::vector<std::string>{fullSizeLimitText});
    const Result small = convert(loadSources(ten), Options{.size = Size{64, 64}});
    EXPECT_EQ(small.frames.size(), 6u);
    EXPECT_EQ(convertWarnings(small), std::vector<std::string>{smallSizeLimitText});
    const Result nine = convert(loadSources(std::vector<std::string>(9, still)), Options{});
    EXPECT_EQ(nine.frames.size(), 9u);
    EXPECT_TRUE(convertWarnings(nine).empty());
    const Result all = convert(loadSources(ten), Options{.allFrames = true});
    EXPECT_EQ(all.frames.size(), 10u);
    EXPECT_TRUE(convertWarnings(all).empty());
    ASSERT_EQ(convertNotes(all).size(), 1u);
    EXPECT_EQ(convertNotes(all)[0], "The phones may not show more than 9 frames (this has 10).");

    // A frame shown for 40 s becomes 267 output frames: a file holds 256, 255 beside a palette.
    const std::string slow = animatedGif(folder_, "slow.gif", {{numbered(1), 40000}, {numbered(2), 150}});
    EXPECT_EQ(convert(loadSources({slow}), Options{.allFrames = true}).frames.size(), 256u);
    const Result mc60 = convert(loadSources({slow}), Options{.model = Model::MC60, .allFrames = true});
    EXPECT_EQ(mc60.frames.size(), 255u);
    EXPECT_EQ(convertWarnings(mc60),
              std::vector<std::string>{
                  "Frame limit exceed: a file holds at most 255 frames.\n\rSome frame(s) was not added"});
    EXPECT_EQ(animationBytes(mc60.document, true).size() > 0, true);
}

// Many inputs are read a few ahead on other threads: what is kept, its order and the errors are as if each
// were read in its turn.
TEST_F(ConvertTest, ManyInputsKeepTheirOrderTheLimitAndTheirErrors)
{
    std::vector<std::string> files;
    for (int n = 0; n < 12; ++n)
        files.push_back(savePicture(folder_, "still" + std::to_string(n) + ".png", numbered(n)));
    files.insert(files.begin() + 5,
                 animatedGif(folder_, "moving.gif", {{numbered(1, Qt::blue), 300}, {numbered(2, Qt::blue), 300}}));
    const Sources all = loadSources(files);
    ASSERT_EQ(all.inputs.size(), files.size());
    ASSERT_EQ(all.frames.size(), files.size() + 1);
    std::size_t frame = 0;
    for (std::size_t input = 0; input < files.size(); ++input) {
        EXPECT_EQ(all.inputs[input].firstFrame, frame) << input;
        for (std::size_t k = 0; k < all.inputs[input].keptFrames; ++k, ++frame) {
            EXPECT_EQ(all.frames[frame].input, input);
            EXPECT_EQ(all.frames[frame].number, static_cast<int>(k));
            EXPECT_EQ(all.frames[frame].delay, input == 5 ? 300 : 0);
        }
    }
    EXPECT_TRUE(all.inputs[5].animated);
    EXPECT_EQ(all.inputs[5].keptFrames, 2u);
    // Each still's own picture: the block of still n lies 10 n pixels across.
    for (std::size_t input = 0; input < files.size(); ++input) {
        if (input == 5)
            continue;
        const int n = static_cast<int>(input < 5 ? input : input - 1);
        const QImage image = toQImage(all.frames[all.inputs[input].firstFrame].image);
        EXPECT_EQ(image.pixelColor(10 * n + 5, 25), QColor(Qt::red)) << input;
        EXPECT_EQ(image.pixelColor(10 * n + 15, 25), QColor(Qt::white)) << input;
    }

    // Past the limit nothing is decoded: a damaged picture there is no error, a missing one still is.
    std::vector<std::uint8_t> bytes = support::readFile(files[0]);
    bytes.resize(bytes.size() / 2);
    const std::string damaged = folder_.write("damaged.png", bytes);
    std::vector<std::string> late = files;
    late[10] = damaged;
    const Sources limited = loadSources(late, 4);
    EXPECT_EQ(limited.frames.size(), 4u);
    EXPECT_FALSE(limited.inputs[10].complete);
    EXPECT_THROW(loadSources(late), PictureError);
    late[10] = folder_.path("missing.png");
    EXPECT_THROW(loadSources(late, 4), FileError);
    try {
        std::vector<std::string> early = files;
        early[7] = damaged;
        loadSources(early);
        ADD_FAILURE() << "no error";
    } catch (const PictureError& e) {
        EXPECT_NE(std::string(e.what()).find(damaged), std::string::npos) << e.what();
    }

    // A cancel part way stops the readers ahead too.
    int calls = 0;
    EXPECT_THROW(loadSources(files, SIZE_MAX, [&](double) { return ++calls < 4; }), Cancelled);
}

// ---- bad input ----

TEST_F(ConvertTest, BadInputNamesTheFileAndTheCause)
{
    const std::string png = savePicture(folder_, "good.png", numbered(1));
    std::vector<std::uint8_t> bytes = support::readFile(png);
    // Half a PNG still begins like a good one, so this fault cannot be found from the first bytes
    // alone.
    bytes.resize(bytes.size() / 2);
    struct Case {
        const char* name;
        std::string file;
        const char* cause;
    };
    // Two names promise a picture the contents do not hold, so the extension must not be enough to
    // accept a file.
    const std::vector<Case> cases{
        {"missing", folder_.path("missing.png"), "File not found"},
        {"a folder", folder_.root().string(), "a folder"},
        {"text", folder_.write("notes.png", {'h', 'e', 'l', 'l', 'o'}), "Cannot read the picture"},
        {"empty", folder_.write("empty.gif", {}), "Cannot read the picture"},
        {"cut short", folder_.write("short.png", bytes), "Cannot read the picture"},
    };
    for (const Case& c : cases) {
        try {
            // The good picture comes first, so the message has to name the second file and not
            // just the first one given.
            loadSources({png, c.file});
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.cause), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find(c.file), std::string::npos) << c.name << ": " << message;
        }
    }
}

TEST(ConvertOptions, SizesBeyondTheModelAreRefused)
{
    // The default model allows 128 x 128 and the other one 101 x 80; without a size the full one
    // is used. A smaller size is accepted as it stands, without being rounded.
    EXPECT_EQ(outputSize(Options{}), (Size{128, 128}));
    EXPECT_EQ(outputSize(Options{.model = Model::MC60}), (Size{101, 80}));
    EXPECT_EQ(outputSize(Options{.model = Model::MC60, .size = Size{100, 80}}), (Size{100, 80}));
    // One column or row too many on either model is refused, and so is a width of 0; nothing is
    // quietly clamped to the nearest allowed size.
    for (const Options& o :
         {Options{.size = Size{129, 128}}, Options{.size = Size{0, 5}},
          Options{.model = Model::MC60, .size = Size{102, 80}}, Options{.model = Model::MC60, .size = Size{101, 81}}})
        EXPECT_THROW(outputSize(o), OptionError);
    EXPECT_EQ(frameLimit(Options{}), 9u);
    // One column short of the full 101 x 80 is enough to fall under the small-size limit of 6.
    EXPECT_EQ(frameLimit(Options{.model = Model::MC60, .size = Size{100, 80}}), 6u);
    // Even without the limit a file has room for 256 frames, or 255 where one place goes to the
    // palette.
    EXPECT_EQ(frameLimit(Options{.model = Model::MC60, .allFrames = true}), 255u);
    EXPECT_EQ(frameLimit(Options{.allFrames = true}), 256u);
}

TEST_F(ConvertTest, ProgressIsReportedAndCancels)
{
    const std::string still = savePicture(folder_, "still.png", numbered(1));
    const Sources s = loadSources({still, still, still});
    std::vector<double> seen;
    // The callback answers whether to go on: true continues, false ends the work with Cancelled.
    convert(s, Options{}, [&](double done) {
        seen.push_back(done);
        return true;
    });
    ASSERT_FALSE(seen.empty());
    // Sorted allows equal neighbours, so the same value may be reported twice, but progress must
    // not go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    EXPECT_THROW(convert(s, Options{}, [](double) { return false; }), Cancelled);
    // SIZE_MAX stands for no limit on the output frames; it is passed only to reach the progress
    // argument behind it.
    EXPECT_THROW(loadSources({still}, SIZE_MAX, [](double) { return false; }), Cancelled);
}

}  // namespace
}  // namespace tarvin::convert
