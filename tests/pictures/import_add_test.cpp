// Adding pictures to an animation, loader failures, large frames and encoding.

#include "import_fixture.h"

namespace tarvin {
namespace {

using namespace import_test;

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
