// Reading .sba files: the layout, the records and the limits of the format.

#include <cstdio>

#include "sba_file_fixture.h"

namespace tarvin {
namespace {

using namespace sba_file_test;

// The one place the bytes are spelled out: the builder and the layout's numbers give them.
TEST(SbaLayout, TheExampleFileByteForByte)
{
    EXPECT_EQ(exampleFile, (Bytes{0x01, 0x00, 0x06, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00,
                                  0x04, 0x00, 0xFA, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02, 0x00, 0x02, 0xE0}));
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

// The frames read are the program's own bytes: a file rewritten in place or cut short after the read, by
// this program or another, changes no frame. Both sizes of file: a large one is read into huge pages.
TEST_F(SbaFile, FramesReadStayAsTheyWereWhenTheFileChanges)
{
    for (const int frames : {2, 64}) {
        Bytes bytes = sbaHeader({.width = 128, .height = 128, .frameCount = 0, .loop = 0});
        for (int k = 0; k < frames; ++k)
            bytes += sbaRecord(recordFrame8, Bytes(maxFrameSize, static_cast<std::uint8_t>(k)));
        const std::string file = store("changing.sba", bytes);
        Animation doc;
        RecordingListener listener;
        readAnimation(doc, file, listener);
        {
            std::FILE* out = std::fopen(file.c_str(), "r+b");
            ASSERT_NE(out, nullptr);
            const Bytes other(bytes.size(), 0xEE);
            ASSERT_EQ(std::fwrite(other.data(), 1, other.size(), out), other.size());
            ASSERT_EQ(std::fclose(out), 0);
        }
        fs::resize_file(file, 100);
        ASSERT_EQ(doc.frames().size(), static_cast<std::size_t>(frames));
        for (int k = 0; k < frames; ++k)
            EXPECT_EQ(doc.frames()[static_cast<std::size_t>(k)].data, Bytes(maxFrameSize, static_cast<std::uint8_t>(k)))
                << frames << " frames, frame " << k;
    }
}

}  // namespace
}  // namespace tarvin
