// What is kept of a source longer than a file holds: the first frames, the whole loop sampled, a time
// range, ping-pong; and the note that says how much of the source's time that is.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "convert/convert.h"
#include "support/format_fixtures.h"
#include "support/temp_folder.h"
#include "texts/convert_messages.h"

namespace tarvin::convert {
namespace {

TEST(ChooseFrames, EachChoiceOnATimelineOfTwentySevenFrames)
{
    using V = std::vector<std::size_t>;
    struct Case {
        const char* name;
        std::size_t count, limit;
        TimeChoice choice;
        V chosen;
        const char* note;  // a part of keptText's words; "" for none
    };
    const std::vector<Case> cases{
        {"first", 27, 9, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "Kept the first 1.35 s of the source's 4.05 s (33 %)"},
        {"first, all fits", 6, 9, {}, {0, 1, 2, 3, 4, 5}, ""},
        {"whole", 27, 9, {Keep::Whole}, {0, 3, 6, 9, 12, 15, 18, 21, 24}, "plays 3.00 times as fast"},
        {"whole, one more than fits", 10, 9, {Keep::Whole}, {0, 1, 2, 3, 4, 6, 7, 8, 9}, "1.11 times as fast"},
        {"whole, all fits", 6, 9, {Keep::Whole}, {0, 1, 2, 3, 4, 5}, ""},
        {"ping-pong",
         27,
         9,
         {Keep::PingPong},
         {0, 1, 2, 3, 4, 3, 2, 1},
         "first 0.75 s of the source's 4.05 s (19 %), played forward and back"},
        {"ping-pong of six", 27, 6, {Keep::PingPong}, {0, 1, 2, 3, 2, 1}, "first 0.60 s"},
        {"ping-pong of two frames", 2, 9, {Keep::PingPong}, {0, 1}, "played forward and back"},
        {"range",
         27,
         9,
         {Keep::First, 1000, 2000},
         {7, 8, 9, 10, 11, 12, 13},
         "Kept 1.05 s to 2.10 s of the source's 4.05 s (26 %) at its speed"},
        {"range, then whole", 27, 3, {Keep::Whole, 1500, 3000}, {10, 13, 17}, "1.50 s to 3.00 s"},
        {"range past the end", 27, 9, {Keep::First, 5000, std::nullopt}, {26}, "3.90 s to 4.05 s"},
        {"range of no frame", 27, 9, {Keep::First, 1000, 1040}, {6}, "0.90 s to 1.05 s"},
        {"range of one frame", 27, 9, {Keep::First, 1000, 1100}, {7}, "1.05 s to 1.20 s"},
        {"a file's limit", 300, 255, {Keep::Whole}, {}, "1.18 times as fast"},
    };
    for (const Case& c : cases) {
        const V chosen = chooseFrames(c.count, c.limit, c.choice);
        if (!c.chosen.empty()) {
            EXPECT_EQ(chosen, c.chosen) << c.name;
        }
        EXPECT_LE(chosen.size(), c.limit) << c.name;
        EXPECT_TRUE(std::all_of(chosen.begin(), chosen.end(), [&](std::size_t k) { return k < c.count; })) << c.name;
        const std::string note = keptText(c.count, c.limit, c.choice);
        if (*c.note == '\0') {
            EXPECT_EQ(note, "") << c.name;
        } else {
            EXPECT_NE(note.find(c.note), std::string::npos) << c.name << ": " << note;
        }
    }
}

class TimingTest : public ::testing::Test {
protected:
    // 40 frames of 50 ms (2 s), each of its own grey, so that every output frame tells its source.
    std::string longGif()
    {
        fixtures::GifFile gif{8, 8, {}, 0, {}};
        for (std::uint32_t n = 0; n < 40; ++n) {
            gif.colours.push_back(0xFF000000u | (n * 6) * 0x010101u);
            gif.frames.push_back(
                fixtures::GifFrame{0, 0, 8, 8, std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(n)), 5});
        }
        while (gif.colours.size() < 64)
            gif.colours.push_back(0xFFFFFFFF);
        return folder_.write("long.gif", fixtures::gifBytes(gif));
    }

    support::TempFolder folder_;
};

TEST_F(TimingTest, OnlyTheChosenFramesAreDecodedAndKept)
{
    const std::string gif = longGif();
    struct Case {
        const char* name;
        TimeChoice choice;
        std::vector<int> numbers;  // source frame of each output frame
        bool warned;
    };
    // 2 s is 14 output frames, at 0, 150 ... 1950 ms: frames 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39.
    const std::vector<Case> cases{
        {"first", {}, {0, 3, 6, 9, 12, 15, 18, 21, 24}, true},
        {"whole", {Keep::Whole}, {0, 6, 9, 15, 18, 24, 27, 33, 36}, false},
        {"ping-pong", {Keep::PingPong}, {0, 3, 6, 9, 12, 9, 6, 3}, false},
        {"range", {Keep::First, 600, 1000}, {12, 15, 18}, false},
    };
    for (const Case& c : cases) {
        const Options options{.model = Model::MC60, .timing = c.choice};
        const Sources s = loadSources({gif}, LoadOptions{.maxFrames = frameLimit(options), .timing = c.choice});
        const Result r = convert(s, options);
        std::vector<int> numbers;
        for (const OutputFrame& f : r.frames)
            numbers.push_back(s.frames.at(f.source).number);
        EXPECT_EQ(numbers, c.numbers) << c.name;
        // Bounded: no frame kept that the result does not show.
        std::set<std::size_t> shown;
        for (const OutputFrame& f : r.frames)
            shown.insert(f.source);
        EXPECT_EQ(shown.size(), s.frames.size()) << c.name;
        // Decoded no further than the last frame kept; the first pauses read the frames of their 1350 ms.
        const int decoded = c.choice.isPlain() ? 27 : *std::max_element(c.numbers.begin(), c.numbers.end()) + 1;
        EXPECT_EQ(s.inputs[0].framesRead, decoded) << c.name;
        EXPECT_EQ(!convertWarnings(r).empty(), c.warned) << c.name;
        EXPECT_EQ(r.timelineFrames, 14u) << c.name;
        const std::vector<std::string> notes = convertNotes(r);
        ASSERT_FALSE(notes.empty()) << c.name;
        EXPECT_NE(notes[0].find(" 2.10 s"), std::string::npos) << c.name << ": " << notes[0];
    }
    // The note counts the whole source also when reading stopped at the frames the result shows.
    const Sources plain = loadSources({gif}, 9);
    EXPECT_FALSE(plain.inputs[0].complete);
    EXPECT_EQ(plain.inputs[0].timelineFrames, 14u);
}

}  // namespace
}  // namespace tarvin::convert
