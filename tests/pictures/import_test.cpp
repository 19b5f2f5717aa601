#include "pictures/import.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "coding/encoder.h"
#include "document/file_error.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#include "support/temp_folder.h"
#include "texts/messages.h"

namespace tarvin {
namespace {

using support::BmpOptions;
using support::Bytes;
using support::TempFolder;

struct Message {
    std::string caption;
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
};

void PrintTo(const Message& m, std::ostream* os)
{
    *os << m.caption << " " << testing::PrintToString(m.text);
}

// What a frame looked like when the host was told of it.
struct Added {
    int currentFrame;
    int lastFrame;
    std::size_t frames;
    std::int32_t size;
    bool filled;  // data holds exactly size bytes
};

class RecordingHost : public ImportHost {
public:
    explicit RecordingHost(const Animation& doc) : doc_(doc) { }

    std::vector<Message> messages;
    std::vector<std::string> dimensions;
    std::vector<std::string> colours;
    std::vector<Added> added;

    void notice(const ImportNotice& notice) override
    {
        messages.push_back({noticeCaption(notice), noticeText(notice)});
    }
    void dimensionsText(const std::string& text) override { dimensions.push_back(text); }
    void coloursText(const std::string& text) override { colours.push_back(text); }
    // As the window words the colours label.
    void paletteChanged(PaletteChange change, std::size_t count) override
    {
        if (const std::optional<std::string> text = paletteLabel(change, count))
            colours.push_back(*text);
    }
    void frameAdded() override
    {
        const CodedFrame& frame = doc_.frames().at(doc_.currentFrame());
        added.push_back({doc_.currentFrame(), doc_.lastFrame(), doc_.frames().size(), frame.size,
                         frame.data.size() == static_cast<std::size_t>(frame.size)});
    }

private:
    const Animation& doc_;
};

const Message fullWarning{"Warning:", "Frame limit exceed:\n\rFor fullscreen animations there must be\n\rless than 9 "
                                      "frames.\n\rSome frame(s) was not added"};
const Message smallWarning{"Warning:", "Frame limit exceed:\n\rFor non-fullscreen animations\n\rthere must beless than "
                                       "6 frames.\n\rSome frame(s) was not added"};
const Message tooLarge{"Error:", "Wrong picture dimensions(WxH)!."};
const Message wrongSize{"Error:", "Wrong picture dimensions(WxH)! No frame was added."};

// A distinct, exactly codable colour per picture number.
Colour colourNumber(int k)
{
    return Colour{static_cast<std::uint8_t>(8 * (k + 1)), 64, static_cast<std::uint8_t>(255 - 8 * k)};
}

support::ColourAt plain(Colour c)
{
    return [c](int, int) { return c; };
}

// The top-left colour of a frame as decoded.
Colour firstPixel(const Animation& doc, const CodedFrame& frame)
{
    return decodeFrame(doc, frame.data).pixel(0, 0);
}

std::string picture(const TempFolder& folder, const std::string& name, int width, int height,
                    const support::ColourAt& colourAt, BmpOptions options = {})
{
    return folder.write(name, support::bmp(width, height, colourAt, options));
}

// Pictures numbered from first, each of one colour.
std::vector<std::string> numberedPictures(const TempFolder& folder, const std::string& prefix, int first, int count,
                                          int width, int height, BmpOptions options = {})
{
    std::vector<std::string> names;
    for (int k = first; k < first + count; ++k)
        names.push_back(
            picture(folder, prefix + std::to_string(k) + ".bmp", width, height, plain(colourNumber(k)), options));
    return names;
}

Animation newDocument(bool mc60)
{
    // What an earlier animation left.
    Animation doc = support::AnimationBuilder()
                        .size(7, 9)
                        .frame(CodedFrame{})
                        .frame(CodedFrame{})
                        .frame(CodedFrame{})
                        .totalSize(777)
                        .build();
    startNewAnimation(doc, phoneFor(mc60));
    return doc;
}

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
    return [k](int x, int y) {
        const int n = y * 32 + x;
        if (n >= k)
            return Colour{255, 0, 0};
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

// A document of frames 0 .. count-1, each frame's data a single marker byte, the last one current.
Animation framesDocument(int count, int width, int height, ColourMode mode = ColourMode::Colour16,
                         std::vector<Colour> palette = {}, int current = -1)
{
    support::AnimationBuilder doc;
    doc.mode(mode).size(width, height).palette(std::move(palette)).current(current < 0 ? count - 1 : current);
    for (int k = 0; k < count; ++k)
        doc.frame({static_cast<std::uint8_t>(0xA0 + k)});
    return doc.build();
}

struct AddCase {
    std::string name;
    int frames;
    int width;
    int height;
    int pictures;
    int added;
    std::vector<Message> messages;
};

void PrintTo(const AddCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddLimits : public testing::TestWithParam<AddCase> { };

TEST_P(AddLimits, AddsWhatTheRoomAllows)
{
    const AddCase& c = GetParam();
    TempFolder folder;
    Animation doc = framesDocument(c.frames, c.width, c.height);
    RecordingHost host(doc);
    const std::int32_t totalBefore = doc.totalSize();

    const ImportStatus status = addFrames(doc, numberedPictures(folder, "p", 0, c.pictures, c.width, c.height), host);
    EXPECT_EQ(status, c.messages.empty() ? ImportStatus::Done : ImportStatus::Limited);
    EXPECT_EQ(host.messages, c.messages);
    const auto total = static_cast<std::size_t>(c.frames + c.added);
    ASSERT_EQ(doc.frames().size(), total);
    EXPECT_EQ(doc.lastFrame(), c.frames + c.added - 1);
    EXPECT_EQ(doc.currentFrame(), c.frames + c.added - 1);
    EXPECT_EQ(host.added.size(), static_cast<std::size_t>(c.added));
    std::int32_t grown = 0;
    for (std::size_t k = static_cast<std::size_t>(c.frames); k < total; ++k)
        grown += doc.frames()[k].size + 4;
    EXPECT_EQ(doc.totalSize(), totalBefore + grown);
}

INSTANTIATE_TEST_SUITE_P(Import, AddLimits,
                         testing::Values(AddCase{.name = "full_7_plus_3",
                                                 .frames = 7,
                                                 .width = 128,
                                                 .height = 128,
                                                 .pictures = 3,
                                                 .added = 2,
                                                 .messages = {fullWarning}},
                                         AddCase{.name = "full_7_plus_2",
                                                 .frames = 7,
                                                 .width = 128,
                                                 .height = 128,
                                                 .pictures = 2,
                                                 .added = 2,
                                                 .messages = {}},
                                         AddCase{.name = "full_9_plus_1",
                                                 .frames = 9,
                                                 .width = 128,
                                                 .height = 128,
                                                 .pictures = 1,
                                                 .added = 0,
                                                 .messages = {fullWarning}},
                                         AddCase{.name = "small_6_plus_1",
                                                 .frames = 6,
                                                 .width = 64,
                                                 .height = 64,
                                                 .pictures = 1,
                                                 .added = 0,
                                                 .messages = {smallWarning}},
                                         AddCase{.name = "small_5_plus_2",
                                                 .frames = 5,
                                                 .width = 64,
                                                 .height = 64,
                                                 .pictures = 2,
                                                 .added = 1,
                                                 .messages = {smallWarning}},
                                         AddCase{.name = "small_1_plus_5",
                                                 .frames = 1,
                                                 .width = 64,
                                                 .height = 64,
                                                 .pictures = 5,
                                                 .added = 5,
                                                 .messages = {}}),
                         [](const testing::TestParamInfo<AddCase>& row) { return row.param.name; });

TEST(AddFrames, NoRoomInTwelveFramesReadFromAFile)
{
    TempFolder folder;
    const Animation source = framesDocument(12, 128, 128, ColourMode::Colour8);
    const std::string file = folder.path("twelve.sba");
    writeAnimation(source, file, false);
    Animation doc;
    DocumentListener quiet;
    readAnimation(doc, file, quiet);
    ASSERT_EQ(doc.frames().size(), 12u);
    RecordingHost host(doc);

    EXPECT_EQ(addFrames(doc, numberedPictures(folder, "p", 0, 2, 128, 128), host), ImportStatus::Limited);
    EXPECT_EQ(host.messages, std::vector<Message>{fullWarning});
    EXPECT_EQ(doc.frames().size(), 12u);
    EXPECT_EQ(doc.currentFrame(), 0);
    EXPECT_TRUE(host.added.empty());
}

TEST(AddFrames, InsertsAfterTheCurrentFrameInListOrder)
{
    TempFolder folder;
    Animation doc = framesDocument(5, 128, 128, ColourMode::Colour16, {}, 2);
    RecordingHost host(doc);
    const auto pq = numberedPictures(folder, "p", 10, 2, 128, 128);

    EXPECT_EQ(addFrames(doc, pq, host), ImportStatus::Done);
    ASSERT_EQ(doc.frames().size(), 7u);
    EXPECT_EQ(doc.lastFrame(), 6);
    EXPECT_EQ(doc.currentFrame(), 4);  // Q, on show
    const std::vector<std::uint8_t> markers{0xA0, 0xA1, 0xA2, 0, 0, 0xA3, 0xA4};
    for (std::size_t k : {0u, 1u, 2u, 5u, 6u})
        EXPECT_EQ(doc.frames()[k].data, Bytes{markers[k]}) << k;
    EXPECT_EQ(firstPixel(doc, doc.frames()[3]), decodeColour16(encodeColour16(colourNumber(10))));
    EXPECT_EQ(firstPixel(doc, doc.frames()[4]), decodeColour16(encodeColour16(colourNumber(11))));
    ASSERT_EQ(host.added.size(), 2u);
    EXPECT_EQ(host.added[0].currentFrame, 3);
    EXPECT_EQ(host.added[1].currentFrame, 4);
}

TEST(AddFrames, WrongSizePictureStopsTheList)
{
    TempFolder folder;
    Animation doc = framesDocument(2, 64, 64, ColourMode::Colour16, {}, 0);
    RecordingHost host(doc);
    const std::vector<std::string> pictures{picture(folder, "a.bmp", 64, 64, plain(colourNumber(0))),
                                            picture(folder, "b.bmp", 64, 63, plain(colourNumber(1))),
                                            picture(folder, "c.bmp", 64, 64, plain(colourNumber(2)))};

    EXPECT_EQ(addFrames(doc, pictures, host), ImportStatus::Refused);
    EXPECT_EQ(host.messages, std::vector<Message>{wrongSize});
    ASSERT_EQ(doc.frames().size(), 3u);
    EXPECT_EQ(doc.currentFrame(), 1);
    EXPECT_EQ(doc.lastFrame(), 2);
    EXPECT_EQ(doc.frames()[2].data, Bytes{0xA1});
}

TEST(AddFrames, ZeroSizedPictureNeverMatches)
{
    // A file can bring a width of 0; a picture without pixels still makes no frame.
    TempFolder folder;
    Animation doc = framesDocument(1, 0, 4);
    RecordingHost host(doc);
    EXPECT_EQ(addFrames(doc, {picture(folder, "empty.bmp", 0, 4, plain(Colour{}))}, host), ImportStatus::Refused);
    EXPECT_EQ(host.messages, std::vector<Message>{wrongSize});
    EXPECT_EQ(doc.frames().size(), 1u);
}

TEST(AddFrames, InPaletteModeColoursJoinThePalette)
{
    TempFolder folder;
    const Colour red{255, 0, 0}, blue{0, 0, 255};
    Animation doc = framesDocument(1, 2, 1, ColourMode::Palette, {blue});
    RecordingHost host(doc);
    EXPECT_EQ(addFrames(doc, {picture(folder, "a.bmp", 2, 1, [&](int x, int) { return x == 0 ? red : blue; })}, host),
              ImportStatus::Done);
    EXPECT_EQ(doc.palette(), (std::vector<Colour>{blue, red}));
    EXPECT_EQ(doc.frames()[1].data, (Bytes{0xFE, 0x01, 0x00}));
}

// A file whose header probes well but that the picture loader cannot read.
std::string unreadablePicture(const TempFolder& folder, const std::string& name, int width, int height)
{
    Bytes bytes = support::bmp(width, height, plain(Colour{}));
    support::put32(bytes, support::bmpField::compression, 99);  // no such compression
    return folder.write(name, bytes);
}

TEST(AddPicture, LoaderFailureInANewAnimationRemovesTheSlot)
{
    TempFolder folder;
    Animation doc = newDocument(false);
    RecordingHost host(doc);
    auto pictures = numberedPictures(folder, "p", 0, 2, 16, 16);
    pictures.push_back(unreadablePicture(folder, "bad.bmp", 16, 16));
    pictures.push_back(picture(folder, "after.bmp", 16, 16, plain(Colour{})));

    EXPECT_THROW(buildAnimation(doc, pictures, host), FileError);
    ASSERT_EQ(doc.frames().size(), 2u);
    EXPECT_EQ(doc.lastFrame(), 1);
    EXPECT_EQ(doc.currentFrame(), 1);
    EXPECT_EQ(doc.totalSize(), 18 + doc.frames()[0].size + 4 + doc.frames()[1].size + 4);
    EXPECT_EQ(host.added.size(), 2u);
}

TEST(AddPicture, LoaderFailureOnTheFirstPictureLeavesNoFrame)
{
    TempFolder folder;
    Animation doc = newDocument(true);
    RecordingHost host(doc);
    EXPECT_THROW(buildAnimation(doc, {unreadablePicture(folder, "bad.bmp", 16, 16)}, host), FileError);
    EXPECT_TRUE(doc.frames().empty());
    EXPECT_EQ(doc.totalSize(), 18);
}

TEST(AddPicture, LoaderFailureInAddKeepsTheOrder)
{
    TempFolder folder;
    Animation doc = framesDocument(4, 16, 16, ColourMode::Colour16, {}, 2);
    RecordingHost host(doc);
    const std::int32_t totalBefore = doc.totalSize();
    const std::vector<std::string> pictures{picture(folder, "p.bmp", 16, 16, plain(colourNumber(0))),
                                            unreadablePicture(folder, "bad.bmp", 16, 16)};

    EXPECT_THROW(addFrames(doc, pictures, host), FileError);
    EXPECT_TRUE(host.messages.empty());  // room for both
    ASSERT_EQ(doc.frames().size(), 5u);
    EXPECT_EQ(doc.lastFrame(), 4);
    EXPECT_EQ(doc.currentFrame(), 3);  // P, the frame added last
    EXPECT_EQ(doc.frames()[2].data, Bytes{0xA2});
    EXPECT_EQ(doc.frames()[4].data, Bytes{0xA3});
    EXPECT_EQ(doc.totalSize(), totalBefore + doc.frames()[3].size + 4);
}

TEST(AddPicture, MissingFileIsAFileError)
{
    TempFolder folder;
    Animation doc = framesDocument(1, 16, 16);
    RecordingHost host(doc);
    EXPECT_THROW(addFrames(doc, {folder.path("nowhere.bmp")}, host), FileError);
    EXPECT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.currentFrame(), 0);
}

// Only a file brings 255 x 255 frames; two colours in turn code to more than a record holds.
struct LargeCase {
    std::string name;
    ColourMode mode = ColourMode::Colour8;
    bool alternating = true;  // red and blue in turn, else all red
    int opening = 0;          // pixels of white before them, in scan order
    std::int32_t codeSize;    // what the picture codes to: more than 65535 bytes is refused
};

void PrintTo(const LargeCase& c, std::ostream* os)
{
    *os << c.name;
}

class LargeFrames : public testing::TestWithParam<LargeCase> { };

TEST_P(LargeFrames, NoFrameOverTheRecordLimitEntersTheDocument)
{
    const LargeCase& c = GetParam();
    TempFolder folder;
    Animation doc = framesDocument(1, 255, 255, c.mode, {Colour{1, 1, 1}});
    RecordingHost host(doc);
    const std::int32_t totalBefore = doc.totalSize();
    const auto pattern = [&](int x, int y) {
        const int i = 255 * y + x - c.opening;
        if (i < 0)
            return Colour{255, 255, 255};
        return !c.alternating || i % 2 == 0 ? Colour{255, 0, 0} : Colour{0, 0, 255};
    };
    const std::string large = picture(folder, "large.bmp", 255, 255, pattern);
    {
        std::vector<Colour> palette = doc.palette();
        ASSERT_EQ(encodePictureFile(large, doc, palette).size(), static_cast<std::size_t>(c.codeSize))
            << "the fixture is not the size it should be";
    }

    const ImportStatus status = addFrames(doc, {large}, host);
    for (const CodedFrame& frame : doc.frames())
        EXPECT_LE(frame.size, 65535);
    if (c.codeSize <= 65535) {
        EXPECT_EQ(status, ImportStatus::Done);
        ASSERT_EQ(doc.frames().size(), 2u);
        EXPECT_EQ(doc.frames()[1].size, c.codeSize);
        EXPECT_EQ(doc.totalSize(), totalBefore + c.codeSize + 4);
        EXPECT_TRUE(host.messages.empty());
        return;
    }
    EXPECT_EQ(status, ImportStatus::Refused);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Error:");
    EXPECT_EQ(host.messages[0].text, "Frame too large: the picture codes to " + std::to_string(c.codeSize)
                                         + " bytes,\n\rmore than the 65535 a frame can hold.\n\rNo frame was added.");
    EXPECT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.currentFrame(), 0);
    EXPECT_EQ(doc.lastFrame(), 0);
    EXPECT_EQ(doc.totalSize(), totalBefore);
    EXPECT_TRUE(host.added.empty());
    // The colours of the refused frame are taken back.
    EXPECT_EQ(doc.palette(), (std::vector<Colour>{Colour{1, 1, 1}}));
    if (c.mode == ColourMode::Palette) {
        ASSERT_FALSE(host.colours.empty());
        EXPECT_EQ(host.colours.back(), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Import, LargeFrames,
    testing::Values(LargeCase{.name = "bits8_alternating", .codeSize = 65538},
                    LargeCase{.name = "bits16_alternating", .mode = ColourMode::Colour16, .codeSize = 130563},
                    LargeCase{.name = "palette_alternating", .mode = ColourMode::Palette, .codeSize = 65538},
                    LargeCase{
                        .name = "bits16_plain", .mode = ColourMode::Colour16, .alternating = false, .codeSize = 1539},
                    // The largest record, and one byte more.
                    LargeCase{.name = "bits8_largest_record", .opening = 4, .codeSize = 65535},
                    LargeCase{.name = "bits8_one_byte_over", .opening = 3, .codeSize = 65536}),
    [](const testing::TestParamInfo<LargeCase>& row) { return row.param.name; });

// Only for 128 x 128 frames does the decoder get a copy with the image-size byte cleared; the file is
// only read, and the frame is coded from what the decoder gives.
TEST(EncodePictureFile, ImageSizeByteClearedForFullSizeFramesOnly)
{
    struct Row {
        int width;
        int height;
        bool cleared;
    };
    for (const Row row : {Row{128, 128, true}, Row{128, 127, false}, Row{127, 128, false}, Row{16, 16, false}}) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        TempFolder folder;
        const auto pattern = [](int x, int y) {
            return Colour{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 40};
        };
        // 49154 stated; with its lowest byte cleared it reads 49152.
        const Bytes stated =
            support::with32(support::bmp(row.width, row.height, pattern), support::bmpField::imageSize, 0xC002);
        const std::string file = folder.write("stated.bmp", stated);
        Bytes handed = stated;
        handed[support::bmpField::imageSize] = row.cleared ? 0x00 : 0x02;

        const Animation doc = framesDocument(1, row.width, row.height);
        std::vector<Colour> palette;
        std::vector<Bytes> seen;
        const Picture black(row.width, row.height, PixelFormat::Rgb32);
        const Bytes code = encodePictureFile(file, doc, palette, nullptr,
                                             [&](std::span<const std::uint8_t> bytes, const std::string& name) {
                                                 seen.emplace_back(bytes.begin(), bytes.end());
                                                 EXPECT_EQ(name, file);
                                                 return black;
                                             });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], handed);
        EXPECT_EQ(code, encodeFrame(black, doc.colourMode(), palette)) << "coded from what the decoder gave";
        EXPECT_EQ(support::readFile(file), stated);
        // And by the real decoder the picture itself.
        EXPECT_EQ(encodePictureFile(file, doc, palette),
                  encodeFrame(loadPictureFromBytes(stated, file), doc.colourMode(), palette));
    }
}

TEST(ModelSizes, LargestAndFull)
{
    EXPECT_EQ(phoneFor(true).width, 101);
    EXPECT_EQ(phoneFor(true).height, 80);
    EXPECT_EQ(phoneFor(false).width, 128);
    EXPECT_EQ(phoneFor(false).height, 128);
    using support::AnimationBuilder;
    EXPECT_TRUE(isFullSize(AnimationBuilder().size(128, 128).build()));
    EXPECT_FALSE(isFullSize(AnimationBuilder().size(128, 128).mode(ColourMode::Palette).build()));
    EXPECT_TRUE(isFullSize(AnimationBuilder().size(101, 80).mode(ColourMode::Palette).build()));
    EXPECT_FALSE(isFullSize(AnimationBuilder().size(101, 79).mode(ColourMode::Palette).build()));
}

}  // namespace
}  // namespace tarvin
