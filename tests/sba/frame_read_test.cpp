// readAnimationFrame: one frame and what is needed to show it, read without the rest of the file.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "document/file_error.h"
#include "sba/sba_file.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Cause = FileError::Cause;
using support::operator+;
using support::sbaFile;
using support::sbaHeader;
using support::sbaRecord;

class FrameRead : public ::testing::Test {
protected:
    std::string fileOf(const Bytes& bytes)
    {
        const std::string name = (folder_.root() / ("f" + std::to_string(count_++) + ".sba")).string();
        support::writeFile(name, bytes);
        return name;
    }

    support::TempFolder folder_;
    int count_ = 0;
};

// Three frames of each coding; the palette animation carries its colour table first.
const Bytes frames8 = sbaFile(
    {.width = 3, .height = 2},
    {{recordFrame8, {0x06, 0x1C}}, {recordFrame8, {0xFE, 0x01, 0x02}}, {recordFrame8, {0x03, 0xE0, 0x02, 0x49}}});
const Bytes frames16 = sbaFile(
    {.width = 1, .height = 1},
    {{recordFrame16, {0x01, 0x20, 0xF8}}, {recordFrame16, {0x01, 0x3F, 0x00}}, {recordFrame16, {0x01, 0x00, 0xE0}}});
// Entries 0xFF00 (red), 0xF00F (blue) and 0x0FFF (transparent).
const Bytes framesPalette = sbaFile({.width = 2, .height = 1}, {{recordPalette, {0x00, 0xFF, 0x0F, 0xF0, 0xFF, 0x0F}},
                                                                {recordFramePalette, {0x02, 0x00}},
                                                                {recordFramePalette, {0xFE, 0x01, 0x02}},
                                                                {recordFramePalette, {0x02, 0x01}}});

TEST_F(FrameRead, EachFrameIsTheFullReadersFrame)
{
    for (const Bytes& bytes : {frames8, frames16, framesPalette}) {
        const std::string file = fileOf(bytes);
        Animation whole;
        DocumentListener quiet;
        readAnimation(whole, file, quiet);
        for (std::size_t k = 0; k < whole.frames().size(); ++k) {
            SCOPED_TRACE(file + " frame " + std::to_string(k));
            const AnimationFrame frame = readAnimationFrame(file, k);
            EXPECT_EQ(frame.width, whole.frameWidth());
            EXPECT_EQ(frame.height, whole.frameHeight());
            EXPECT_EQ(frame.mode, whole.colourMode());
            EXPECT_EQ(frame.palette, whole.palette());
            ASSERT_TRUE(frame.code.has_value());
            EXPECT_EQ(*frame.code, whole.frames()[k].data);
            EXPECT_EQ(frame.frameCount, k + 1);
        }
    }
}

TEST_F(FrameRead, TheColourTableAndTheModeAreTheFilesOwn)
{
    const AnimationFrame frame = readAnimationFrame(fileOf(framesPalette), 1);
    EXPECT_EQ(frame.mode, ColourMode::Palette);
    EXPECT_EQ(frame.palette, (std::vector<Colour>{{255, 0, 0}, {0, 0, 255}, transparencyColour}));
    EXPECT_EQ(frame.code, (Bytes{0xFE, 0x01, 0x02}));
    // An unknown first type reads as 8-bit frames, as a fresh document reads it.
    const AnimationFrame unknown = readAnimationFrame(fileOf(sbaFile({}, {{5, {0x02, 0x1C}}})), 0);
    EXPECT_EQ(unknown.mode, ColourMode::Colour8);
    EXPECT_EQ(unknown.code, (Bytes{0x02, 0x1C}));
}

TEST_F(FrameRead, AFrameBeyondTheLastGivesNoneAndTheCount)
{
    for (const std::size_t index : {3u, 4u, 255u}) {
        const AnimationFrame frame = readAnimationFrame(fileOf(framesPalette), index);
        EXPECT_FALSE(frame.code.has_value()) << index;
        EXPECT_EQ(frame.frameCount, 3u) << index;
    }
}

// What lies after the frame is not read: a later record cut short, or one that runs past the end of the
// file, does not stop the first frame from showing.
TEST_F(FrameRead, RecordsAfterTheFrameAreNotRead)
{
    const Bytes head = sbaHeader({.width = 2, .height = 1}) + sbaRecord(recordFrame8, {0x02, 0xE0});
    for (const Bytes& rest : {Bytes{0x04, 0x00, 0xFF, 0xFF, 0x01, 0x02}, Bytes{0x04, 0x00}, Bytes{0x04}}) {
        const AnimationFrame frame = readAnimationFrame(fileOf(head + rest), 0);
        ASSERT_TRUE(frame.code.has_value());
        EXPECT_EQ(*frame.code, (Bytes{0x02, 0xE0}));
    }
}

struct BrokenCase {
    const char* name;
    Bytes bytes;
    std::size_t index;
    Cause cause;
    bool exists = true;
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

class FrameReadBroken : public FrameRead, public ::testing::WithParamInterface<BrokenCase> { };

TEST_P(FrameReadBroken, FailsWithTheCause)
{
    const BrokenCase& c = GetParam();
    const std::string file = c.exists ? fileOf(c.bytes) : (folder_.root() / "missing.sba").string();
    try {
        (void)readAnimationFrame(file, c.index);
        FAIL() << "read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), c.cause) << e.what();
        EXPECT_EQ(e.path(), file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameReadBroken,
    ::testing::Values(BrokenCase{"EmptyFile", {}, 0, Cause::ReadBeyondEnd},
                      BrokenCase{"HeaderCut", cut(frames8, 17), 0, Cause::ReadBeyondEnd},
                      BrokenCase{"HeaderOnly", cut(frames8, 18), 0, Cause::ReadBeyondEnd},
                      BrokenCase{"OneByteAfterTheHeader", cut(frames8, 19), 0, Cause::NoFrames},
                      BrokenCase{"ColourTableOnly", cut(framesPalette, 18 + 4 + 6), 0, Cause::NoFrames},
                      BrokenCase{"ColourTableCut", cut(framesPalette, 18 + 4 + 3), 0, Cause::ReadBeyondEnd},
                      BrokenCase{"FrameHeadCut", cut(frames8, 18 + 3), 0, Cause::ReadBeyondEnd},
                      BrokenCase{"FrameCut", cut(frames8, 18 + 4 + 1), 0, Cause::ReadBeyondEnd},
                      BrokenCase{"AnEarlierFrameCut", cut(frames8, 18 + 6 + 4 + 1), 2, Cause::ReadBeyondEnd},
                      BrokenCase{"NotThere", {}, 0, Cause::FileNotFound, false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tarvin
