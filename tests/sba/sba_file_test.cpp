#include "sba/sba_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "coding/colours.h"
#include "document/file_error.h"
#include "files/child_process.h"
#include "support/animation_builder.h"
#include "support/save_checks.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {

static void PrintTo(const Colour& c, std::ostream* os)
{
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Cause = FileError::Cause;
using support::asExpected;
using support::expectFileError;
using support::fileErrorOf;
using support::mentions;
using support::pattern;

using support::operator+;
using support::operator+=;
using support::sbaHeader;
using support::sbaRecord;

// The 2 x 1 8-bit animation of one frame 02 E0 with the loop flag set.
const Bytes exampleFile = support::sbaFile({.width = 2, .height = 1, .frameCount = 1, .loop = 1}, {{4, {0x02, 0xE0}}});

// The one place the bytes are spelled out: the builder and the layout's numbers give them.
TEST(SbaLayout, TheExampleFileByteForByte)
{
    EXPECT_EQ(exampleFile, (Bytes{0x01, 0x00, 0x06, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00,
                                  0x04, 0x00, 0xFA, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02, 0x00, 0x02, 0xE0}));
}

CodedFrame frameOf(const Bytes& data)
{
    return CodedFrame::of(data);
}

struct RecordingListener : DocumentListener {
    std::vector<std::string> events;
    void dimensionsText(const std::string& text) override { events.push_back("dimensions " + text); }
    void loopFlag(bool loop) override { events.push_back(loop ? "loop on" : "loop off"); }
    void coloursText(const std::string& text) override { events.push_back("colours " + text); }
};

class SbaFile : public support::SaveFolderTest { };

// Frames, sizes, dimensions, colour mode and palette.
void expectSameContent(const Animation& actual, const Animation& expected, const std::string& what)
{
    ASSERT_EQ(actual.frames().size(), expected.frames().size()) << what;
    for (std::size_t k = 0; k < expected.frames().size(); ++k) {
        EXPECT_EQ(actual.frames()[k].size, expected.frames()[k].size) << what << " frame " << k;
        EXPECT_EQ(actual.frames()[k].data, expected.frames()[k].data) << what << " frame " << k;
    }
    EXPECT_EQ(actual.lastFrame(), expected.lastFrame()) << what;
    EXPECT_EQ(actual.frameWidth(), expected.frameWidth()) << what;
    EXPECT_EQ(actual.frameHeight(), expected.frameHeight()) << what;
    EXPECT_EQ(actual.colourMode(), expected.colourMode()) << what;
    EXPECT_EQ(actual.palette(), expected.palette()) << what;
}

TEST_F(SbaFile, ExampleFileReads)
{
    const std::string file = store("example.sba", exampleFile);
    Animation doc;
    RecordingListener listener;
    readAnimation(doc, file, listener);

    ASSERT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.frames()[0].size, 2);
    EXPECT_EQ(doc.frames()[0].data, (Bytes{0x02, 0xE0}));
    EXPECT_EQ(doc.frameWidth(), 2);
    EXPECT_EQ(doc.frameHeight(), 1);
    EXPECT_NE(doc.colourMode(), ColourMode::Palette);
    EXPECT_EQ(doc.colourMode(), ColourMode::Colour8);
    EXPECT_EQ(doc.totalSize(), 24);
    EXPECT_EQ(doc.lastFrame(), 0);
    EXPECT_EQ(doc.currentFrame(), 0);
    EXPECT_TRUE(doc.palette().empty());
    EXPECT_EQ(listener.events, (std::vector<std::string>{"dimensions 2x1", "loop on", "colours 8bit"}));
}

TEST_F(SbaFile, ReadingReplacesWhatTheDocumentHeld)
{
    Bytes bytes = sbaHeader({.width = 2, .height = 1, .frameCount = 1, .loop = 0});
    bytes += sbaRecord(6, {0x4A, 0xF7});
    bytes += sbaRecord(7, {0x02, 0x00});
    Animation doc = support::AnimationBuilder()
                        .frame({0x11})
                        .frame({0x12, 0x13})
                        .palette({{1, 2, 3}, {4, 5, 6}})
                        .current(1)
                        .build();
    RecordingListener listener;
    readAnimation(doc, store("replace.sba", bytes), listener);
    ASSERT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.frames()[0].data, (Bytes{0x02, 0x00}));
    EXPECT_EQ(doc.palette(), (std::vector<Colour>{{119, 68, 170}}));
    EXPECT_EQ(doc.currentFrame(), 0);
    EXPECT_EQ(doc.lastFrame(), 0);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"dimensions 2x1", "loop off", "colours 1"}));
}

struct WriterCase {
    const char* name;
    Animation doc;
    bool loop;
    Bytes expected;
};

std::vector<WriterCase> writerCases()
{
    std::vector<WriterCase> cases;

    cases.push_back(
        {"8-bit example", support::AnimationBuilder().size(2, 1).frame({0x02, 0xE0}).build(), true, exampleFile});

    WriterCase high{"16-bit, sizes 300 and 5",
                    support::AnimationBuilder()
                        .size(128, 128)
                        .mode(ColourMode::Colour16)
                        .frame(pattern(300, 1))
                        .frame(pattern(5, 2))
                        .build(),
                    false, sbaHeader({.width = 128, .height = 128, .frameCount = 0x02, .loop = 0x00})};
    high.expected += Bytes{0x09, 0x00, 0x2C, 0x01};
    high.expected += pattern(300, 1);
    high.expected += Bytes{0x09, 0x00, 0x05, 0x00};
    high.expected += pattern(5, 2);
    cases.push_back(high);

    WriterCase palette{"palette of three colours",
                       support::AnimationBuilder()
                           .size(101, 80)
                           .mode(ColourMode::Palette)
                           .palette({{119, 68, 170}, {0, 255, 0}, {0, 0, 0}})
                           .frame({0xFE, 0x00, 0x01})
                           .build(),
                       false, sbaHeader({.width = 101, .height = 80, .frameCount = 0x01, .loop = 0x00})};
    palette.expected += Bytes{0x06, 0x00, 0x06, 0x00, 0x4A, 0xF7, 0xFF, 0x0F, 0x00, 0xF0};
    palette.expected += Bytes{0x07, 0x00, 0x03, 0x00, 0xFE, 0x00, 0x01};
    cases.push_back(palette);
    return cases;
}

TEST_F(SbaFile, WriterWritesTheExampleBytes)
{
    for (const WriterCase& c : writerCases()) {
        EXPECT_EQ(animationBytes(c.doc, c.loop), c.expected) << c.name;
        const std::string file = path("written.sba");
        writeAnimation(c.doc, file, c.loop);
        EXPECT_EQ(load(file), c.expected) << c.name;
    }
}

TEST_F(SbaFile, PaletteExampleReadsBack)
{
    const WriterCase c = writerCases().back();
    const std::string file = store("palette.sba", c.expected);
    Animation back;
    RecordingListener listener;
    readAnimation(back, file, listener);
    expectSameContent(back, c.doc, c.name);
    EXPECT_EQ(back.totalSize(), static_cast<std::int32_t>(c.expected.size()));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"dimensions 101x80", "loop off", "colours 3"}));
}
TEST_F(SbaFile, HeaderBytesOtherThanSizeAndLoopAreNotRead)
{
    const std::size_t ignored[] = {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};
    Bytes scrambled = exampleFile;
    for (std::size_t offset : ignored) {
        Bytes one = exampleFile;
        one[offset] = 0xA5;
        scrambled[offset] = static_cast<std::uint8_t>(0x5A + offset);
        Animation doc;
        RecordingListener listener;
        readAnimation(doc, store("one.sba", one), listener);
        EXPECT_EQ(doc.frames().size(), 1u) << "offset " << offset;
        EXPECT_EQ(listener.events, (std::vector<std::string>{"dimensions 2x1", "loop on", "colours 8bit"}))
            << "offset " << offset;
    }
    Animation doc;
    RecordingListener listener;
    readAnimation(doc, store("all.sba", scrambled), listener);
    ASSERT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.frames()[0].data, (Bytes{0x02, 0xE0}));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"dimensions 2x1", "loop on", "colours 8bit"}));
}

TEST_F(SbaFile, OnlyLoopByteOneSetsTheLoop)
{
    const struct {
        std::uint8_t byte;
        bool loop;
    } cases[] = {{0x00, false}, {0x01, true}, {0x02, false}, {0x11, false}, {0xFF, false}};
    for (const auto& c : cases) {
        Bytes bytes = exampleFile;
        bytes[loopFlagOffset] = c.byte;
        Animation doc;
        RecordingListener listener;
        readAnimation(doc, store("loop.sba", bytes), listener);
        ASSERT_EQ(listener.events.size(), 3u);
        EXPECT_EQ(listener.events[1], c.loop ? "loop on" : "loop off") << "byte " << int(c.byte);
    }
}

TEST_F(SbaFile, LaterRecordTypesAndSecondBytesAreNotRead)
{
    Bytes bytes = sbaHeader({.width = 2, .height = 1, .frameCount = 3, .loop = 0});
    bytes += Bytes{0x09, 0x33, 0x02, 0x00, 0x01, 0x02};
    bytes += Bytes{0x55, 0x77, 0x01, 0x00, 0x03};
    bytes += Bytes{0x04, 0xFF, 0x00, 0x00};
    Animation doc;
    RecordingListener listener;
    readAnimation(doc, store("types.sba", bytes), listener);
    ASSERT_EQ(doc.frames().size(), 3u);
    EXPECT_EQ(doc.frames()[0].data, (Bytes{0x01, 0x02}));
    EXPECT_EQ(doc.frames()[1].data, (Bytes{0x03}));
    EXPECT_EQ(doc.frames()[2].size, 0);
    EXPECT_TRUE(doc.frames()[2].data.empty());
    EXPECT_NE(doc.colourMode(), ColourMode::Colour8);
    EXPECT_EQ(doc.lastFrame(), 2);
}

TEST_F(SbaFile, FirstRecordTypeGivesTheColourMode)
{
    struct Case {
        std::uint8_t type;
        ColourMode before;
        ColourMode after;
        std::vector<std::string> colours;  // colours text handed over, if any
        std::size_t frames;
    };
    const Case cases[] = {
        {4, ColourMode::Palette, ColourMode::Colour8, {"colours 8bit"}, 2},
        {9, ColourMode::Colour8, ColourMode::Colour16, {"colours 16bit"}, 2},
        {6, ColourMode::Colour8, ColourMode::Palette, {"colours 1"}, 1},
        // An unknown type keeps the mode, whatever it was.
        {5, ColourMode::Colour8, ColourMode::Colour8, {}, 2},
        {5, ColourMode::Colour16, ColourMode::Colour16, {}, 2},
        {0, ColourMode::Colour16, ColourMode::Colour16, {}, 2},
        {5, ColourMode::Palette, ColourMode::Palette, {"colours 1"}, 1},
    };
    for (const Case& c : cases) {
        Bytes bytes = sbaHeader({.width = 4, .height = 4, .frameCount = 2, .loop = 0});
        bytes += sbaRecord(c.type, {0x4A, 0xF7});
        bytes += sbaRecord(4, {0x01, 0x02});
        Animation doc = support::AnimationBuilder().mode(c.before).build();
        RecordingListener listener;
        readAnimation(doc, store("mode.sba", bytes), listener);

        const std::string what =
            "type " + std::to_string(c.type) + " after mode " + std::to_string(static_cast<int>(c.before));
        EXPECT_EQ(doc.colourMode(), c.after) << what;
        EXPECT_EQ(doc.frames().size(), c.frames) << what;
        std::vector<std::string> expected{"dimensions 4x4", "loop off"};
        expected.insert(expected.end(), c.colours.begin(), c.colours.end());
        EXPECT_EQ(listener.events, expected) << what;
        if (c.after == ColourMode::Palette)
            EXPECT_EQ(doc.palette(), (std::vector<Colour>{{119, 68, 170}})) << what;
        else
            EXPECT_TRUE(doc.palette().empty()) << what;
    }
}

TEST_F(SbaFile, PaletteRecordOfOddSizeIgnoresTheLastByte)
{
    Bytes bytes = sbaHeader({.width = 8, .height = 8, .frameCount = 1, .loop = 0});
    bytes += sbaRecord(6, {0x4A, 0xF7, 0x00, 0x10, 0xFF, 0x0F, 0x99});
    bytes += sbaRecord(7, {0x02, 0x00});
    Animation doc;
    RecordingListener listener;
    readAnimation(doc, store("odd.sba", bytes), listener);
    EXPECT_EQ(doc.palette(), (std::vector<Colour>{{119, 68, 170}, {0, 0, 0}, {0, 255, 0}}));
    ASSERT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.frames()[0].data, (Bytes{0x02, 0x00}));
    EXPECT_EQ(listener.events.back(), "colours 3");
    EXPECT_EQ(doc.totalSize(), static_cast<std::int32_t>(bytes.size()));
}

// The same bytes through the file reader and the reader from memory.
TEST_F(SbaFile, BytesAfterTheLastRecord)
{
    const struct {
        Bytes tail;
        bool fails;
    } cases[] = {
        {{}, false},
        {{0x04}, false},  // one byte is ignored
        {{0x04, 0x00}, true},
        {{0x04, 0x00, 0x01}, true},
    };
    for (const auto& c : cases) {
        Bytes bytes = exampleFile;
        bytes += c.tail;
        const std::string file = store("tail.sba", bytes);
        for (bool fromFile : {true, false}) {
            Animation doc;
            RecordingListener listener;
            const auto error = fileErrorOf([&] {
                if (fromFile)
                    readAnimation(doc, file, listener);
                else
                    readAnimationFromBytes(doc, bytes, file, listener);
            });
            const std::string what = std::to_string(c.tail.size()) + " bytes after, " + (fromFile ? "file" : "memory");
            if (c.fails) {
                ASSERT_TRUE(error) << what;
                EXPECT_EQ(error->cause(), Cause::ReadBeyondEnd) << what;
                EXPECT_TRUE(doc.frames().empty()) << what;
            } else {
                EXPECT_FALSE(error) << what;
                EXPECT_EQ(doc.frames().size(), 1u) << what;
                EXPECT_EQ(doc.totalSize(), static_cast<std::int32_t>(bytes.size())) << what;
            }
        }
    }
}

TEST_F(SbaFile, ShortFilesFailWithReadBeyondEnd)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> handedOver;
    };
    const Bytes head = sbaHeader({.width = 2, .height = 1, .frameCount = 1, .loop = 1});
    const std::vector<std::string> all{"dimensions 2x1", "loop on", "colours 8bit"};
    auto with = [&head](std::initializer_list<Bytes> parts) {
        Bytes out = head;
        for (const Bytes& part : parts)
            out += part;
        return out;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one byte", {0x01}, {}},
        {"cut before the loop flag", Bytes(head.begin(), head.begin() + 10), {"dimensions 2x1"}},
        {"header alone, 18 bytes", head, {"dimensions 2x1", "loop on"}},
        {"record head cut after 2 bytes", with({{0x04, 0x00}}), all},
        {"record head cut after 3 bytes", with({{0x04, 0x00, 0x02}}), all},
        {"coded bytes past the end", with({{0x04, 0x00, 0x03, 0x00, 0x01, 0x02}}), all},
        {"size high byte past the end", with({{0x04, 0x00, 0x00, 0x01, 0x01}}), all},
        {"second record past the end", with({sbaRecord(4, {0x02, 0xE0}), {0x04, 0x00, 0x10, 0x00, 0x01}}), all},
        {"palette record past the end",
         with({{0x06, 0x00, 0x06, 0x00, 0x01, 0x02, 0x03}}),
         {"dimensions 2x1", "loop on", "colours 3"}},
        {"frame after the palette past the end",
         with({sbaRecord(6, {0x4A, 0xF7}), {0x07, 0x00, 0x09, 0x00, 0x01}}),
         {"dimensions 2x1", "loop on", "colours 1"}},
    };
    for (const Case& c : cases) {
        const std::string file = store("short.sba", c.bytes);
        for (bool fromFile : {true, false}) {
            const std::string what = std::string(c.name) + (fromFile ? ", file" : ", memory");
            // Not emptied first: a failed read must still leave no frame and no palette.
            Animation doc = support::AnimationBuilder()
                                .frame({0x01})
                                .frame({0x02})
                                .frame({0x03})
                                .frame({0x04})
                                .palette({{1, 2, 3}})
                                .current(3)
                                .build();
            RecordingListener listener;
            const auto error = fileErrorOf([&] {
                if (fromFile)
                    readAnimation(doc, file, listener);
                else
                    readAnimationFromBytes(doc, c.bytes, file, listener);
            });
            ASSERT_TRUE(error) << what;
            EXPECT_EQ(error->cause(), Cause::ReadBeyondEnd) << what;
            EXPECT_TRUE(mentions(*error, "Read beyond end of file")) << what << ": " << error->what();
            EXPECT_TRUE(mentions(*error, file)) << what << ": " << error->what();
            EXPECT_TRUE(doc.frames().empty()) << what;
            EXPECT_TRUE(doc.palette().empty()) << what;
            EXPECT_EQ(doc.currentFrame(), 3) << what;
            EXPECT_EQ(listener.events, c.handedOver) << what;
        }
    }
}

TEST_F(SbaFile, FileWithoutFrameIsRefused)
{
    struct Case {
        const char* name;
        Bytes records;
        std::vector<std::string> handedOver;
    };
    const Case cases[] = {
        {"no record, 19 bytes", {0x04}, {"dimensions 3x3", "loop off", "colours 8bit"}},
        {"palette record alone", sbaRecord(6, {0x4A, 0xF7, 0x00, 0xF0}), {"dimensions 3x3", "loop off", "colours 2"}},
        {"palette record and a stray byte",
         sbaRecord(6, {0x4A, 0xF7}) + Bytes{0x07},
         {"dimensions 3x3", "loop off", "colours 1"}},
    };
    for (const Case& c : cases) {
        Bytes bytes = sbaHeader({.width = 3, .height = 3, .frameCount = 0, .loop = 0});
        bytes += c.records;
        const std::string file = store("empty.sba", bytes);
        Animation doc;
        RecordingListener listener;
        const auto error = fileErrorOf([&] { readAnimation(doc, file, listener); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->cause(), Cause::NoFrames) << c.name;
        EXPECT_TRUE(mentions(*error, "No frame")) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, file)) << c.name << ": " << error->what();
        EXPECT_TRUE(doc.frames().empty()) << c.name;
        EXPECT_TRUE(doc.palette().empty()) << c.name;
        EXPECT_EQ(listener.events, c.handedOver) << c.name;
    }
}

TEST_F(SbaFile, AtMost256Records)
{
    const struct {
        bool palette;
        int records;  // the palette record included
        bool fails;
    } cases[] = {{false, 256, false}, {false, 257, true}, {true, 256, false}, {true, 257, true}};
    for (const auto& c : cases) {
        Bytes bytes = sbaHeader({.width = 1, .height = 1, .frameCount = 0, .loop = 0});
        for (int k = 0; k < c.records; ++k)
            bytes += sbaRecord(c.palette && k == 0 ? 6 : 4, {static_cast<std::uint8_t>(k)});
        const std::string file = store("many.sba", bytes);
        Animation doc;
        RecordingListener listener;
        const auto error = fileErrorOf([&] { readAnimation(doc, file, listener); });
        const std::string what = std::to_string(c.records) + (c.palette ? " with palette" : "");
        if (c.fails) {
            ASSERT_TRUE(error) << what;
            EXPECT_EQ(error->cause(), Cause::TooManyRecords) << what;
            EXPECT_TRUE(mentions(*error, "Too many records")) << error->what();
            EXPECT_TRUE(mentions(*error, file)) << error->what();
            EXPECT_TRUE(doc.frames().empty()) << what;
        } else {
            ASSERT_FALSE(error) << what << ": " << error->what();
            const int frames = c.records - (c.palette ? 1 : 0);
            ASSERT_EQ(doc.frames().size(), static_cast<std::size_t>(frames)) << what;
            EXPECT_EQ(doc.lastFrame(), frames - 1) << what;
            EXPECT_EQ(doc.frames().back().data, Bytes{static_cast<std::uint8_t>(c.records - 1)}) << what;
        }
    }
}

// 256 records of the largest size and a stray byte: the largest file there can be, read from a file
// and from a pipe, which tells no size; one byte more is refused.
TEST_F(SbaFile, TheLargestFileReadsOneByteMoreDoesNot)
{
    Bytes largest = sbaHeader({.width = 128, .height = 128, .frameCount = 0, .loop = 0});
    for (int k = 0; k < maxFrames; ++k)
        largest += sbaRecord(recordFrame8, Bytes(maxFrameSize, static_cast<std::uint8_t>(k)));
    largest.push_back(0x42);
    ASSERT_EQ(largest.size(), 16778003u);
    Bytes tooLarge = largest;
    tooLarge.push_back(0x42);

    for (const bool pipe : {false, true}) {
        for (const Bytes* bytes : {&largest, &tooLarge}) {
            const std::string what = std::to_string(bytes->size()) + (pipe ? " bytes through a pipe" : " bytes");
            SCOPED_TRACE(what);
            std::string file = store("large.sba", *bytes);
            int ends[2] = {-1, -1};
            std::thread writer;
            if (pipe) {
                ASSERT_EQ(::pipe(ends), 0);
                file = "/proc/self/fd/" + std::to_string(ends[0]);
                writer = std::thread([&] {
                    std::size_t done = 0;
                    while (done < bytes->size()) {
                        const ssize_t n = ::write(ends[1], bytes->data() + done, bytes->size() - done);
                        if (n <= 0)
                            break;  // the reader stopped reading
                        done += static_cast<std::size_t>(n);
                    }
                    ::close(ends[1]);
                });
            }
            Animation doc;
            RecordingListener listener;
            const auto error = fileErrorOf([&] { readAnimation(doc, file, listener); });
            if (pipe) {
                ::close(ends[0]);
                writer.join();
            }
            if (bytes == &largest) {
                ASSERT_FALSE(error) << error->what();
                ASSERT_EQ(doc.frames().size(), 256u);
                EXPECT_EQ(doc.frames().back().size, maxFrameSize);
                EXPECT_EQ(doc.frames().back().data, Bytes(maxFrameSize, 255));
                EXPECT_EQ(doc.totalSize(), 16778003);
            } else {
                ASSERT_TRUE(error);
                EXPECT_EQ(error->cause(), Cause::TooManyRecords) << error->what();
                EXPECT_TRUE(doc.frames().empty());
            }
        }
    }
}

struct ModeCase {
    const char* name;
    ColourMode mode;
    std::uint8_t frameType;
    bool paletteMode() const { return mode == ColourMode::Palette; }
};
const ModeCase modes[] = {
    {"8-bit", ColourMode::Colour8, 4},
    {"16-bit", ColourMode::Colour16, 9},
    {"palette", ColourMode::Palette, 7},
};

Animation animationIn(const ModeCase& mode, int frames)
{
    support::AnimationBuilder doc;
    doc.mode(mode.mode).size(mode.paletteMode() ? 101 : 128, mode.paletteMode() ? 80 : 128);
    if (mode.paletteMode())
        doc.palette({{0, 0, 0}, {255, 255, 255}, transparencyColour, {17, 34, 51}, {238, 221, 204}});
    for (int k = 0; k < frames; ++k)
        doc.frame(pattern(static_cast<std::size_t>(k % 7) * 13, static_cast<unsigned>(k)));
    return doc.build();
}

TEST_F(SbaFile, MostFramesWriteAndReadBackWhole)
{
    for (const ModeCase& mode : modes) {
        const int count = mode.paletteMode() ? 255 : 256;  // the palette record takes one place
        const Animation doc = animationIn(mode, count);
        const std::string file = path("most.sba");
        writeAnimation(doc, file, true);
        const Bytes bytes = load(file);
        ASSERT_GT(bytes.size(), 18u);
        EXPECT_EQ(bytes[8], static_cast<std::uint8_t>(count % 256)) << mode.name;

        Animation back;
        RecordingListener listener;
        readAnimation(back, file, listener);
        expectSameContent(back, doc, mode.name);
        EXPECT_EQ(back.lastFrame(), count - 1) << mode.name;
    }
}

TEST_F(SbaFile, WrittenFilesReadBackAndRewriteIdentically)
{
    for (const ModeCase& mode : modes) {
        for (bool loop : {false, true}) {
            Animation doc = animationIn(mode, 4);
            // The largest record, and an empty one.
            doc.replaceFrames(1, 2, {frameOf(pattern(static_cast<std::size_t>(maxFrameSize), 9)), frameOf({})});
            const std::string what = std::string(mode.name) + (loop ? " loop" : " once");
            const std::string first = path("first.sba");
            writeAnimation(doc, first, loop);
            const Bytes written = load(first);
            EXPECT_EQ(written[headerSize + (mode.paletteMode() ? recordHeadSize + 2 * doc.palette().size() : 0)],
                      mode.frameType)
                << what;

            Animation back;
            RecordingListener listener;
            readAnimation(back, first, listener);
            expectSameContent(back, doc, what);
            EXPECT_EQ(back.currentFrame(), 0) << what;
            EXPECT_EQ(back.totalSize(), static_cast<std::int32_t>(written.size())) << what;
            const std::string colours = mode.paletteMode()                  ? std::to_string(doc.palette().size())
                                        : mode.mode == ColourMode::Colour16 ? "16bit"
                                                                            : "8bit";
            EXPECT_EQ(listener.events,
                      (std::vector<std::string>{"dimensions " + dimensionsLabel(doc.frameWidth(), doc.frameHeight()),
                                                loop ? "loop on" : "loop off", "colours " + colours}))
                << what;

            const std::string second = path("second.sba");
            writeAnimation(back, second, loop);
            EXPECT_EQ(load(second), written) << what;
        }
    }
}

TEST_F(SbaFile, PaletteColoursReadBackAsTheirEntriesDecode)
{
    Animation doc = animationIn(modes[2], 1);
    doc.setPalette({{219, 0, 0}, {5, 250, 3}, {100, 150, 200}, {8, 250, 3}});
    const std::string file = path("colours.sba");
    writeAnimation(doc, file, false);
    Animation back;
    RecordingListener listener;
    readAnimation(back, file, listener);
    EXPECT_EQ(back.palette(),
              (std::vector<Colour>{{221, 0, 0}, transparencyColour, {102, 153, 204}, transparencyColour}));
}

TEST_F(SbaFile, SavingChangesNothingInTheDocument)
{
    for (const ModeCase& mode : modes) {
        Animation doc = animationIn(mode, 5);
        doc.setCurrentFrame(2);
        const std::int32_t total = doc.totalSize();
        const Animation before = doc;
        writeAnimation(doc, path("saved.sba"), true);
        expectSameContent(doc, before, mode.name);
        EXPECT_EQ(doc.currentFrame(), 2) << mode.name;
        EXPECT_EQ(doc.totalSize(), total) << mode.name;
    }
}

TEST_F(SbaFile, ReadOnlyFileReadsLikeAnyOther)
{
    const std::string file = store("readonly.sba", exampleFile);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Animation doc;
    RecordingListener listener;
    readAnimation(doc, file, listener);
    EXPECT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.totalSize(), 24);
}

TEST_F(SbaFile, FilesThatCannotBeOpenedForReading)
{
    store("plain", exampleFile);
    // Sparse: nothing is written. One byte past 256 records of the largest size and a stray byte, of zeros
    // and with an animation's header; and 4 GiB of zeros.
    const std::uintmax_t pastLargest = headerSize + maxFrames * (recordHeadSize + maxFrameSize) + 2;
    const std::string tooLarge = store("huge.sba", {});
    fs::resize_file(tooLarge, pastLargest);
    const std::string tooManyRecords = store("records.sba", exampleFile);
    fs::resize_file(tooManyRecords, pastLargest);
    const std::string zeros = store("zeros.sba", {});
    fs::resize_file(zeros, std::uintmax_t{4} << 30);
    struct Case {
        const char* name;
        std::string file;
        Cause cause;
        const char* text;
    };
    const Case cases[] = {
        {"missing file", path("missing.sba"), Cause::FileNotFound, "File not found"},
        {"missing folder", path("nowhere/missing.sba"), Cause::FileNotFound, "File not found"},
        {"empty name", "", Cause::InvalidFileName, "Invalid file name"},
        {"a folder", dir_.string(), Cause::InvalidFileName, "Invalid file name"},
        {"below a file", path("plain/inner.sba"), Cause::InvalidFileName, "Invalid file name"},
        {"larger than any animation", tooLarge, Cause::NotAnAnimation, "Not an animation (larger than any animation)"},
        {"4 GiB of zeros", zeros, Cause::NotAnAnimation, "Not an animation (larger than any animation)"},
        {"an animation's header and too much", tooManyRecords, Cause::TooManyRecords, "Too many records"},
        {"a device without end", "/dev/zero", Cause::NotAnAnimation, "Not an animation"},
    };
    for (const Case& c : cases) {
        Animation doc = support::AnimationBuilder().frame({0x01}).palette({{1, 2, 3}}).build();
        RecordingListener listener;
        const auto error = fileErrorOf([&] { readAnimation(doc, c.file, listener); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->cause(), c.cause) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.text)) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.file)) << c.name << ": " << error->what();
        EXPECT_TRUE(doc.frames().empty()) << c.name;
        EXPECT_TRUE(doc.palette().empty()) << c.name;
        EXPECT_TRUE(listener.events.empty()) << c.name;
    }
}

TEST_F(SbaFile, UnreadableFileIsAccessDenied)
{
    const std::string file = store("secret.sba", exampleFile);
    fs::permissions(file, fs::perms::none);
    openFolderToAll();
    const int result = runUnprivileged([&] {
        Animation doc;
        RecordingListener listener;
        return expectFileError([&] { readAnimation(doc, file, listener); }, Cause::AccessDenied, "Access denied", file);
    });
    if (result == cannotDropPrivileges)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(result, asExpected);
}

TEST_F(SbaFile, TooManyOpenFilesIsNamed)
{
    const std::string file = store("plain.sba", exampleFile);
    const int result = runInChild([&] {
        // The sanitizers' type check needs descriptors the first time it meets a type: meet them all now.
        {
            Animation warm;
            RecordingListener warmListener;
            readAnimation(warm, file, warmListener);
            writeAnimation(warm, file, true);
            (void)fileErrorOf([&] { throw FileError::fromErrno(EMFILE, file); });
        }
        // Standard input, output and error take every descriptor there is.
        const rlimit three{3, 3};
        if (::setrlimit(RLIMIT_NOFILE, &three) != 0)
            return 10;
        Animation doc;
        RecordingListener listener;
        const int reading = expectFileError([&] { readAnimation(doc, file, listener); }, Cause::TooManyOpenFiles,
                                            "Too many open files", file);
        const int writing = expectFileError([&] { writeAnimation(animationIn(modes[0], 1), file, false); },
                                            Cause::TooManyOpenFiles, "Too many open files", file);
        return reading * 4 + writing;
    });
    EXPECT_EQ(result, asExpected);
    EXPECT_EQ(load(file), exampleFile);
}

// Lowers the largest file this process may write; a write past it fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
    bool active_ = false;
};

TEST_F(SbaFile, FailureWhileWritingKeepsTheOldFile)
{
    const Bytes old = pattern(3000, 5);
    const std::string file = store("keep.sba", old);
    Animation doc = animationIn(modes[1], 3);
    doc.replaceFrames(1, 1, {frameOf(pattern(20000, 6))});
    const Animation before = doc;

    std::optional<FileError> error;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        error = fileErrorOf([&] { writeAnimation(doc, file, true); });
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->systemError(), EFBIG) << error->what();
    EXPECT_TRUE(mentions(*error, file)) << error->what();
    expectUntouched(file, old, "file too large");
    expectSameContent(doc, before, "after a failed save");
}

TEST_F(SbaFile, FullDiskIsReportedAndTheDeviceStays)
{
    struct stat info { };
    if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode))
        GTEST_SKIP() << "no /dev/full here";
    const Animation doc = animationIn(modes[2], 2);
    const auto error = fileErrorOf([&] { writeAnimation(doc, "/dev/full", false); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), Cause::DiskFull) << error->what();
    EXPECT_TRUE(mentions(*error, "Disk full")) << error->what();
    EXPECT_TRUE(mentions(*error, "/dev/full")) << error->what();
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    expectSameContent(doc, animationIn(modes[2], 2), "after a failed save");
}

// A document the format cannot hold is refused before anything is written, never stored cut short.
TEST_F(SbaFile, DocumentsThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        int mode;
        std::function<void(Animation&)> change;
        Cause cause;
        const char* text;
    };
    const Case cases[] = {
        {"no frame", 0, [](Animation& doc) { doc.clearAnimation(); }, Cause::CannotStore, "no frame"},
        {"frame over 65535 bytes", 1, [](Animation& doc) { doc.replaceFrames(1, 1, {frameOf(Bytes(65536, 1))}); },
         Cause::CannotStore, "frame 2 holds 65536 bytes"},
        {"negative size", 0,
         [](Animation& doc) {
             doc.replaceFrames(0, 1, {CodedFrame{doc.frame(0).data, -1}});
         },
         Cause::CannotStore, "frame 1 holds -1"},
        {"fewer bytes than the size", 0,
         [](Animation& doc) {
             doc.replaceFrames(2, 1, {CodedFrame{doc.frame(2).data, doc.frame(2).size + 1}});
         },
         Cause::CannotStore, "frame 3 holds fewer bytes"},
        {"32768 colours", 2,
         [](Animation& doc) {
             doc.setPalette(std::vector<Colour>(32768, Colour{1, 2, 3}));
         },
         Cause::CannotStore, "32768 colours"},
        {"256 frames and a palette", 2,
         [](Animation& doc) {
             doc.replaceFrames(0, doc.frameCount(), std::vector<CodedFrame>(256, frameOf({0x01, 0x00})));
         },
         Cause::TooManyRecords, "Too many records"},
    };
    const Bytes old = pattern(40, 8);
    for (const Case& c : cases) {
        const std::string file = store("old.sba", old);
        Animation doc = animationIn(modes[c.mode], 3);
        c.change(doc);
        const auto error = fileErrorOf([&] { writeAnimation(doc, file, true); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->cause(), c.cause) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.text)) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, file)) << c.name << ": " << error->what();
        expectUntouched(file, old, c.name);
    }
}

TEST_F(SbaFile, LargestPaletteFits)
{
    Animation doc = animationIn(modes[2], 1);
    doc.setPalette(std::vector<Colour>(maxFrameSize / 2, Colour{17, 34, 51}));
    const std::string file = path("colours.sba");
    writeAnimation(doc, file, false);
    Animation back;
    RecordingListener listener;
    readAnimation(back, file, listener);
    EXPECT_EQ(back.palette(), doc.palette());
    EXPECT_EQ(listener.events.back(), "colours 32767");
}

// What tarvin-cli info reads: the same facts and failures as a full read, without the frames' bytes.
TEST_F(SbaFile, InfoTellsWhatAFullReadTells)
{
    for (const ModeCase& mode : modes) {
        const Animation doc = animationIn(mode, 5);
        const std::string file = path("sizes.sba");
        writeAnimation(doc, file, true);

        Animation full;
        RecordingListener fullListener;
        readAnimation(full, file, fullListener);
        const AnimationInfo info = readAnimationInfo(file);

        EXPECT_EQ(info.width, full.frameWidth()) << mode.name;
        EXPECT_EQ(info.height, full.frameHeight()) << mode.name;
        EXPECT_EQ(info.mode, full.colourMode()) << mode.name;
        EXPECT_TRUE(info.loop) << mode.name;
        EXPECT_EQ(info.fileSize, static_cast<std::uint64_t>(full.totalSize())) << mode.name;
        ASSERT_EQ(info.frameSizes.size(), full.frames().size()) << mode.name;
        for (std::size_t k = 0; k < full.frames().size(); ++k)
            EXPECT_EQ(info.frameSizes[k], full.frames()[k].size) << mode.name << " frame " << k;
        EXPECT_EQ(info.palette, full.palette()) << mode.name;

        // A record running past the end fails alike, although its bytes are not read.
        Bytes cut = load(file);
        cut.resize(cut.size() - 1);
        const std::string broken = store("cut.sba", cut);
        const auto error = fileErrorOf([&] { (void)readAnimationInfo(broken); });
        ASSERT_TRUE(error) << mode.name;
        EXPECT_EQ(error->cause(), Cause::ReadBeyondEnd) << mode.name;
    }
    // A colour table without frames is no animation for either.
    const std::string paletteOnly =
        store("empty.sba", support::sbaFile({.frameCount = 0}, {{recordPalette, {0x00, 0x0F}}}));
    const auto error = fileErrorOf([&] { (void)readAnimationInfo(paletteOnly); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), Cause::NoFrames) << error->what();
}

}  // namespace
}  // namespace tarvin
