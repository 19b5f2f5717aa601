// Importing pictures as a new animation.

#include "import_fixture.h"

namespace tarvin {
namespace {

using namespace import_test;

// Designated initialisers in the rows must follow the order of these fields. pictures is the
// number offered, frames the number expected to be taken.
struct LimitCase {
    std::string name;
    bool mc60;
    int width;
    int height;
    int pictures;
    int frames;
    std::vector<Message> messages;
    ImportStatus status;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewAnimationLimits : public testing::TestWithParam<LimitCase> { };

TEST_P(NewAnimationLimits, TakesTheFirstPicturesUpToTheLimit)
{
    const LimitCase& c = GetParam();
    TempFolder folder;
    Animation doc = newDocument(c.mc60);
    RecordingHost host(doc);
    const auto pictures = numberedPictures(folder, "p", 0, c.pictures, c.width, c.height);

    EXPECT_EQ(buildAnimation(doc, pictures, host), c.status);
    EXPECT_EQ(host.messages, c.messages);
    ASSERT_EQ(doc.frames().size(), static_cast<std::size_t>(c.frames));
    EXPECT_EQ(doc.lastFrame(), c.frames - 1);
    EXPECT_EQ(doc.currentFrame(), c.frames - 1);
    EXPECT_EQ(doc.frameWidth(), c.width);
    EXPECT_EQ(doc.frameHeight(), c.height);
    EXPECT_EQ(host.dimensions, (std::vector<std::string>{std::to_string(c.width) + "x" + std::to_string(c.height)}));
    for (int k = 0; k < c.frames; ++k)
        EXPECT_EQ(firstPixel(doc, doc.frames()[static_cast<std::size_t>(k)]),
                  c.mc60 ? colourNumber(k) : decodeColour16(encodeColour16(colourNumber(k))))
            << "frame " << k;
    // Each frame was shown as it was made, the last one last.
    ASSERT_EQ(host.added.size(), static_cast<std::size_t>(c.frames));
    for (int k = 0; k < c.frames; ++k) {
        EXPECT_EQ(host.added[static_cast<std::size_t>(k)].currentFrame, k);
        EXPECT_EQ(host.added[static_cast<std::size_t>(k)].lastFrame, k);
        EXPECT_TRUE(host.added[static_cast<std::size_t>(k)].filled);
    }
}

// Full-size frames stop at nine and smaller ones at six. Both sides of each limit are tried for
// CF62: 9 of 9 pictures give no warning, 10 give nine frames and a warning; 6 of 6 pass, 7 give
// six. What counts as full depends on the model: 101 x 80 takes nine frames for MC60 but six for
// CF62, and 100 x 80 is already small for MC60.
INSTANTIATE_TEST_SUITE_P(
    Import, NewAnimationLimits,
    testing::Values(LimitCase{.name = "cf62_full_10",
                              .mc60 = false,
                              .width = 128,
                              .height = 128,
                              .pictures = 10,
                              .frames = 9,
                              .messages = {fullWarning},
                              .status = ImportStatus::Limited},
                    LimitCase{.name = "cf62_full_9",
                              .mc60 = false,
                              .width = 128,
                              .height = 128,
                              .pictures = 9,
                              .frames = 9,
                              .messages = {},
                              .status = ImportStatus::Done},
                    LimitCase{.name = "cf62_small_7",
                              .mc60 = false,
                              .width = 128,
                              .height = 100,
                              .pictures = 7,
                              .frames = 6,
                              .messages = {smallWarning},
                              .status = ImportStatus::Limited},
                    LimitCase{.name = "cf62_small_6",
                              .mc60 = false,
                              .width = 128,
                              .height = 100,
                              .pictures = 6,
                              .frames = 6,
                              .messages = {},
                              .status = ImportStatus::Done},
                    LimitCase{.name = "cf62_single",
                              .mc60 = false,
                              .width = 1,
                              .height = 1,
                              .pictures = 1,
                              .frames = 1,
                              .messages = {},
                              .status = ImportStatus::Done},
                    LimitCase{.name = "mc60_full_10",
                              .mc60 = true,
                              .width = 101,
                              .height = 80,
                              .pictures = 10,
                              .frames = 9,
                              .messages = {fullWarning},
                              .status = ImportStatus::Limited},
                    LimitCase{.name = "mc60_smaller_7",
                              .mc60 = true,
                              .width = 100,
                              .height = 80,
                              .pictures = 7,
                              .frames = 6,
                              .messages = {smallWarning},
                              .status = ImportStatus::Limited},
                    // 128 x 128 is not full size for MC60, and too large anyway; 101 x 80 is small for CF62.
                    LimitCase{.name = "cf62_mc60_size_7",
                              .mc60 = false,
                              .width = 101,
                              .height = 80,
                              .pictures = 7,
                              .frames = 6,
                              .messages = {smallWarning},
                              .status = ImportStatus::Limited}),
    [](const testing::TestParamInfo<LimitCase>& row) { return row.param.name; });

// width and height are those of the first picture; message is the one error expected for it.
struct RefusedCase {
    std::string name;
    bool mc60;
    int width;
    int height;
    Message message;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstPictureRefused : public testing::TestWithParam<RefusedCase> { };

// Refused by the first check: the document is left as a cancel leaves it.
TEST_P(FirstPictureRefused, LeavesTheStateOfACancel)
{
    const RefusedCase& c = GetParam();
    TempFolder folder;
    Animation doc = newDocument(c.mc60);
    RecordingHost host(doc);
    const std::vector<std::string> pictures{picture(folder, "first.bmp", c.width, c.height, plain(Colour{1, 2, 3})),
                                            picture(folder, "second.bmp", 4, 4, plain(Colour{1, 2, 3}))};

    EXPECT_EQ(buildAnimation(doc, pictures, host), ImportStatus::Refused);
    EXPECT_EQ(host.messages, std::vector<Message>{c.message});
    EXPECT_TRUE(doc.frames().empty());
    EXPECT_TRUE(doc.palette().empty());
    EXPECT_EQ(doc.colourMode() == ColourMode::Palette, c.mc60);
    EXPECT_EQ(doc.frameWidth(), 7);
    EXPECT_EQ(doc.frameHeight(), 9);
    EXPECT_EQ(doc.totalSize(), 777);
    EXPECT_TRUE(host.dimensions.empty());
    EXPECT_TRUE(host.colours.empty());
    EXPECT_TRUE(host.added.empty());
}

// One pixel too many is tried in each direction for both models, as 102 x 80 and 101 x 81 against
// 101 x 80, so a swapped width and height would be caught. A side of 0 gets the other message,
// even when the other side is within the limits.
INSTANTIATE_TEST_SUITE_P(
    Import, FirstPictureRefused,
    testing::Values(
        RefusedCase{.name = "mc60_102x80", .mc60 = true, .width = 102, .height = 80, .message = tooLarge},
        RefusedCase{.name = "mc60_101x81", .mc60 = true, .width = 101, .height = 81, .message = tooLarge},
        RefusedCase{.name = "cf62_129x128", .mc60 = false, .width = 129, .height = 128, .message = tooLarge},
        RefusedCase{.name = "cf62_128x129", .mc60 = false, .width = 128, .height = 129, .message = tooLarge},
        RefusedCase{.name = "cf62_0x0", .mc60 = false, .width = 0, .height = 0, .message = wrongSize},
        RefusedCase{.name = "cf62_0x5", .mc60 = false, .width = 0, .height = 5, .message = wrongSize},
        RefusedCase{.name = "mc60_5x0", .mc60 = true, .width = 5, .height = 0, .message = wrongSize}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return row.param.name; });

struct DepthCase {
    std::string name;
    bool mc60;
    int firstBits;
    int secondBits;
    ColourMode mode;
    std::vector<std::string> colours;  // what the colours label was told
    std::int32_t frameSize;            // a one-colour 4 x 4 frame: 2 bytes with one-byte units, 3 with 16-bit codes
};

void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstPictureDepth : public testing::TestWithParam<DepthCase> { };

TEST_P(FirstPictureDepth, ChoosesTheCoding)
{
    const DepthCase& c = GetParam();
    TempFolder folder;
    Animation doc = newDocument(c.mc60);
    RecordingHost host(doc);
    const Colour white{255, 255, 255};
    const std::vector<std::string> pictures{
        picture(folder, "first.bmp", 4, 4, plain(white), BmpOptions{.bitsPerPixel = c.firstBits}),
        picture(folder, "second.bmp", 4, 4, plain(white), BmpOptions{.bitsPerPixel = c.secondBits})};

    EXPECT_EQ(buildAnimation(doc, pictures, host), ImportStatus::Done);
    EXPECT_EQ(doc.colourMode(), c.mode);
    EXPECT_EQ(host.colours, c.colours);
    ASSERT_EQ(doc.frames().size(), 2u);
    EXPECT_EQ(doc.frames()[0].size, c.frameSize);
    EXPECT_EQ(doc.frames()[1].size, c.frameSize);  // later pictures take the first one's coding
    EXPECT_EQ(firstPixel(doc, doc.frames()[1]), white);
}

INSTANTIATE_TEST_SUITE_P(Import, FirstPictureDepth,
                         testing::Values(DepthCase{.name = "cf62_24",
                                                   .mc60 = false,
                                                   .firstBits = 24,
                                                   .secondBits = 8,
                                                   .mode = ColourMode::Colour16,
                                                   .colours = {"16bit"},
                                                   .frameSize = 3},
                                         DepthCase{.name = "cf62_32",
                                                   .mc60 = false,
                                                   .firstBits = 32,
                                                   .secondBits = 1,
                                                   .mode = ColourMode::Colour16,
                                                   .colours = {"16bit"},
                                                   .frameSize = 3},
                                         DepthCase{.name = "cf62_8",
                                                   .mc60 = false,
                                                   .firstBits = 8,
                                                   .secondBits = 24,
                                                   .mode = ColourMode::Colour8,
                                                   .colours = {"8bit"},
                                                   .frameSize = 2},
                                         DepthCase{.name = "cf62_4",
                                                   .mc60 = false,
                                                   .firstBits = 4,
                                                   .secondBits = 24,
                                                   .mode = ColourMode::Colour8,
                                                   .colours = {"8bit"},
                                                   .frameSize = 2},
                                         DepthCase{.name = "cf62_1",
                                                   .mc60 = false,
                                                   .firstBits = 1,
                                                   .secondBits = 24,
                                                   .mode = ColourMode::Colour8,
                                                   .colours = {"8bit"},
                                                   .frameSize = 2},
                                         // One colour: the palette builder leaves the label alone.
                                         DepthCase{.name = "mc60_24",
                                                   .mc60 = true,
                                                   .firstBits = 24,
                                                   .secondBits = 8,
                                                   .mode = ColourMode::Palette,
                                                   .colours = {},
                                                   .frameSize = 2},
                                         DepthCase{.name = "mc60_1",
                                                   .mc60 = true,
                                                   .firstBits = 1,
                                                   .secondBits = 24,
                                                   .mode = ColourMode::Palette,
                                                   .colours = {},
                                                   .frameSize = 2}),
                         [](const testing::TestParamInfo<DepthCase>& row) { return row.param.name; });

TEST(NewAnimation, PaletteGrowsOverAllPictures)
{
    TempFolder folder;
    Animation doc = newDocument(true);
    RecordingHost host(doc);
    const Colour red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const std::vector<std::string> pictures{
        picture(folder, "a.bmp", 2, 1, [&](int x, int) { return x == 0 ? red : blue; }),
        picture(folder, "b.bmp", 2, 1, [&](int x, int) { return x == 0 ? white : red; })};

    EXPECT_EQ(buildAnimation(doc, pictures, host), ImportStatus::Done);
    EXPECT_EQ(doc.palette(), (std::vector<Colour>{red, blue, white}));
    EXPECT_EQ(host.colours, (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(doc.frames()[1].data, (Bytes{0xFE, 0x02, 0x00}));
}

TEST(NewAnimation, WrongSizeSecondPictureKeepsTheFirstFrame)
{
    TempFolder folder;
    Animation doc = newDocument(false);
    RecordingHost host(doc);
    const std::vector<std::string> pictures{picture(folder, "a.bmp", 64, 64, plain(colourNumber(0))),
                                            picture(folder, "b.bmp", 64, 65, plain(colourNumber(1))),
                                            picture(folder, "c.bmp", 64, 64, plain(colourNumber(2)))};

    EXPECT_EQ(buildAnimation(doc, pictures, host), ImportStatus::Refused);
    EXPECT_EQ(host.messages, std::vector<Message>{wrongSize});
    ASSERT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.lastFrame(), 0);
    EXPECT_EQ(doc.currentFrame(), 0);
    ASSERT_EQ(host.added.size(), 1u);  // the first frame is the one on show
    EXPECT_EQ(doc.totalSize(), 18 + doc.frames()[0].size + 4);
}

TEST(NewAnimation, TopDownFirstPictureIsRefusedInTheLoop)
{
    TempFolder folder;
    Animation doc = newDocument(false);
    RecordingHost host(doc);
    const std::vector<std::string> pictures{
        picture(folder, "a.bmp", 64, 64, plain(colourNumber(0)), BmpOptions{.topDown = true})};

    EXPECT_EQ(buildAnimation(doc, pictures, host), ImportStatus::Refused);
    EXPECT_EQ(host.messages, std::vector<Message>{wrongSize});
    EXPECT_TRUE(doc.frames().empty());
    EXPECT_TRUE(host.added.empty());
    // The fields of the steps before the loop are set: -64 keeps its low 8 bits.
    EXPECT_EQ(doc.frameWidth(), 64);
    EXPECT_EQ(doc.frameHeight(), 192);
    EXPECT_EQ(host.dimensions, (std::vector<std::string>{"64x192"}));
    EXPECT_EQ(host.colours, (std::vector<std::string>{"16bit"}));
    EXPECT_EQ(doc.totalSize(), 18);
}

TEST(NewAnimation, NoPicturesChangeNothing)
{
    Animation doc = newDocument(false);
    RecordingHost host(doc);
    EXPECT_EQ(buildAnimation(doc, {}, host), ImportStatus::Done);
    EXPECT_EQ(doc.frameWidth(), 7);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.dimensions.empty());
}

// k pixels of two colours in turn (a literal stretch), then one colour to the end (repeat runs):
// with one-byte units and 32 x 16 pixels, k = 91, 192 and 293 code to 100, 200 and 300 bytes.
support::ColourAt literalThenPlain(int k)
{
    // k is captured by value because the function is used after literalThenPlain has returned.
    return [k](int x, int y) {
        // The pixel number in scan order; the 32 is the picture width, so this pattern suits only
        // pictures 32 pixels wide.
        const int n = y * 32 + x;
        if (n >= k)
            return Colour{255, 0, 0};
        // Neighbours differ, so no repeat run can form. Each such pixel costs one byte, plus a
        // count byte for each stretch of at most 127.
        return n % 2 == 0 ? Colour{0, 0, 0} : Colour{255, 255, 255};
    };
}

TEST(NewAnimation, TotalSizeCountsHeaderAndRecords)
{
    TempFolder folder;
    Animation doc = newDocument(false);
    RecordingHost host(doc);
    std::vector<std::string> pictures;
    for (int k : {91, 192, 293})
        pictures.push_back(picture(folder, "f" + std::to_string(k) + ".bmp", 32, 16, literalThenPlain(k),
                                   BmpOptions{.bitsPerPixel = 8}));

    EXPECT_EQ(buildAnimation(doc, pictures, host), ImportStatus::Done);
    ASSERT_EQ(doc.frames().size(), 3u);
    EXPECT_EQ(doc.frames()[0].size, 100);
    EXPECT_EQ(doc.frames()[1].size, 200);
    EXPECT_EQ(doc.frames()[2].size, 300);
    EXPECT_EQ(doc.totalSize(), 630);
    EXPECT_EQ(host.added.back().size, 300);
}

}  // namespace
}  // namespace tarvin
