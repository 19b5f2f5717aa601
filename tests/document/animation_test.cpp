#include "document/animation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/animation_builder.h"

namespace tarvin {
namespace {

// Signed copies of the sizes, so that sums compared with totalSize stay in std::int32_t.
constexpr auto fileHeader = static_cast<std::int32_t>(headerSize);
constexpr auto recordHead = static_cast<std::int32_t>(recordHeadSize);

// `count` one-byte frames; frame k holds the byte k, so every frame can be told apart.
support::AnimationBuilder framesUpTo(int count, int current = 0)
{
    support::AnimationBuilder builder;
    for (int k = 0; k < count; ++k)
        builder.frame({static_cast<std::uint8_t>(k)});
    return builder.current(current);
}

Animation makeAnimation(int count, int current = 0)
{
    return framesUpTo(count, current).build();
}

// The first byte of every frame, in order: which frames are where.
std::vector<int> frameIds(const Animation& doc)
{
    std::vector<int> ids;
    for (const CodedFrame& frame : doc.frames())
        ids.push_back(frame.data.empty() ? -1 : frame.data.front());
    return ids;
}

void insertSlot(Animation& doc)
{
    doc.insertFrameAfterCurrent(CodedFrame{});
}

void appendSlot(Animation& doc)
{
    doc.appendFrame(CodedFrame{});
}

enum class Step { Previous, Next };

// Plain ints, because a count of 256 does not fit the byte that holds the indices.
struct StepCase {
    int count;
    int from;
    Step step;
    int to;
};

TEST(AnimationStep, MovesAndWraps)
{
    const StepCase cases[] = {
        {3, 0, Step::Previous, 2},  // first to last
        {3, 2, Step::Next, 0},      // last to first
        {3, 1, Step::Previous, 0}, {3, 1, Step::Next, 2},       {256, 0, Step::Previous, 255},
        {256, 255, Step::Next, 0}, {256, 254, Step::Next, 255}, {1, 0, Step::Previous, 0},
        {1, 0, Step::Next, 0},     {2, 0, Step::Previous, 1},   {2, 1, Step::Next, 0},
    };
    for (const StepCase& c : cases) {
        Animation doc = makeAnimation(c.count, c.from);
        if (c.step == Step::Previous)
            doc.previousFrame();
        else
            doc.nextFrame();
        EXPECT_EQ(doc.currentFrame(), c.to) << c.count << " frames from " << c.from;
        EXPECT_EQ(doc.lastFrame(), c.count - 1);
        EXPECT_EQ(doc.frames().size(), static_cast<std::size_t>(c.count));
    }
}

TEST(AnimationStep, FullCycleAtEveryFrameCount)
{
    for (int count = 1; count <= maxFrames; ++count) {
        Animation doc = makeAnimation(count);
        for (int k = 1; k <= count; ++k) {
            doc.nextFrame();
            ASSERT_EQ(doc.currentFrame(), k % count) << count << " frames";
        }
        for (int k = count - 1; k >= 0; --k) {
            doc.previousFrame();
            ASSERT_EQ(doc.currentFrame(), k) << count << " frames";
        }
    }
}

struct DeleteCase {
    const char* name;
    int current;
    int currentAfter;
    std::vector<int> idsAfter;
};

TEST(AnimationDelete, CurrentFrameOfThree)
{
    const DeleteCase cases[] = {
        {"last", 2, 1, {0, 1}},
        {"first", 0, 0, {1, 2}},
        {"middle", 1, 1, {0, 2}},
    };
    for (const DeleteCase& c : cases) {
        Animation doc = makeAnimation(3, c.current);
        doc.deleteCurrentFrame();
        EXPECT_EQ(doc.currentFrame(), c.currentAfter) << c.name;
        EXPECT_EQ(doc.lastFrame(), 1) << c.name;
        EXPECT_EQ(frameIds(doc), c.idsAfter) << c.name;
        EXPECT_EQ(doc.totalSize(), fileHeader + (recordHead + 1) * 2) << c.name;
    }
}

TEST(AnimationDelete, LowersTotalSizeByTheRecord)
{
    Animation doc = support::AnimationBuilder()
                        .frame({0})
                        .frame(std::vector<std::uint8_t>(300, 0xAB))
                        .frame({2})
                        .current(1)
                        .totalSize(1000)
                        .build();
    doc.deleteCurrentFrame();
    EXPECT_EQ(doc.totalSize(), 1000 - 300 - recordHead);
    EXPECT_EQ(frameIds(doc), (std::vector<int>{0, 2}));
}

TEST(AnimationDelete, DownToOneFrame)
{
    Animation doc = makeAnimation(4, 3);
    for (int k = 0; k < 3; ++k)
        doc.deleteCurrentFrame();
    EXPECT_EQ(frameIds(doc), std::vector<int>{0});
    EXPECT_EQ(doc.currentFrame(), 0);
    EXPECT_EQ(doc.lastFrame(), 0);
    EXPECT_EQ(doc.totalSize(), fileHeader + recordHead + 1);
}

struct MoveCase {
    int from;
    int to;
    std::vector<int> idsAfter;
};

TEST(AnimationMove, TakesTheFrameOutAndPutsItBackWhereAsked)
{
    const MoveCase cases[] = {
        {0, 3, {1, 2, 3, 0}}, {3, 0, {3, 0, 1, 2}}, {1, 2, {0, 2, 1, 3}},
        {2, 1, {0, 2, 1, 3}}, {2, 2, {0, 1, 2, 3}}, {0, 1, {1, 0, 2, 3}},
    };
    for (const MoveCase& c : cases) {
        Animation doc = support::AnimationBuilder().frame({0}).frame({1, 9, 9}).frame({2}).frame({3}).build();
        const std::int32_t total = doc.totalSize();
        doc.moveFrame(c.from, c.to);
        EXPECT_EQ(frameIds(doc), c.idsAfter) << c.from << " to " << c.to;
        EXPECT_EQ(doc.currentFrame(), c.to) << c.from << " to " << c.to;
        EXPECT_EQ(doc.lastFrame(), 3);
        EXPECT_EQ(doc.totalSize(), total);
    }
}

TEST(AnimationMove, OutsideTheFramesNothingMoves)
{
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 3}, {3, 0}, {0, -1}, {5, 5}}) {
        Animation doc = makeAnimation(3, 1);
        doc.moveFrame(from, to);
        EXPECT_EQ(frameIds(doc), (std::vector<int>{0, 1, 2})) << from << " to " << to;
        EXPECT_EQ(doc.currentFrame(), 1);
    }
    Animation empty;
    empty.moveFrame(0, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(AnimationDuplicate, CopiesTheCurrentFrameAfterIt)
{
    Animation doc = support::AnimationBuilder().frame({0}).frame({1, 7, 7, 7}).frame({2}).current(1).build();
    const std::int32_t total = doc.totalSize();
    doc.duplicateCurrentFrame();
    EXPECT_EQ(frameIds(doc), (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(doc.frames()[2].data, doc.frames()[1].data);
    EXPECT_EQ(doc.frames()[2].size, 4);
    EXPECT_EQ(doc.currentFrame(), 2);
    EXPECT_EQ(doc.lastFrame(), 3);
    EXPECT_EQ(doc.totalSize(), total + 4 + recordHead);
}

TEST(AnimationDuplicate, NothingInAnEmptyOrFullAnimation)
{
    Animation empty;
    empty.duplicateCurrentFrame();
    EXPECT_TRUE(empty.empty());
    Animation full = makeAnimation(maxFrames, 255);
    const std::int32_t total = full.totalSize();
    full.duplicateCurrentFrame();
    EXPECT_EQ(full.frames().size(), static_cast<std::size_t>(maxFrames));
    EXPECT_EQ(full.lastFrame(), 255);
    EXPECT_EQ(full.totalSize(), total);
}

struct InsertCase {
    int current;
    int currentAfter;
    std::vector<int> idsAfter;  // -1 is the new slot
};

TEST(AnimationInsert, OpensSlotAfterCurrent)
{
    const InsertCase cases[] = {
        {0, 1, {0, -1, 1, 2}},  // after A
        {1, 2, {0, 1, -1, 2}},  // after B
        {2, 3, {0, 1, 2, -1}},  // after C
    };
    for (const InsertCase& c : cases) {
        Animation doc = makeAnimation(3, c.current);
        doc.insertFrameAfterCurrent(CodedFrame{});
        EXPECT_EQ(doc.currentFrame(), c.currentAfter) << "after " << c.current;
        EXPECT_EQ(doc.lastFrame(), 3) << "after " << c.current;
        EXPECT_EQ(frameIds(doc), c.idsAfter) << "after " << c.current;
    }
}

TEST(AnimationInsert, SuccessiveInsertionsKeepTheirOrder)
{
    Animation doc = makeAnimation(3, 0);
    for (const std::uint8_t id : {std::uint8_t{10}, std::uint8_t{11}, std::uint8_t{12}})
        doc.insertFrameAfterCurrent(CodedFrame::of({id}));
    EXPECT_EQ(frameIds(doc), (std::vector<int>{0, 10, 11, 12, 1, 2}));
    EXPECT_EQ(doc.currentFrame(), 3);
    EXPECT_EQ(doc.lastFrame(), 5);
}

TEST(AnimationInsert, UpTo256Frames)
{
    Animation doc = makeAnimation(255, 254);
    doc.insertFrameAfterCurrent(CodedFrame{});
    EXPECT_EQ(doc.frames().size(), 256u);
    EXPECT_EQ(doc.lastFrame(), 255);
    EXPECT_EQ(doc.currentFrame(), 255);
}

// Outside their requirements the operations leave the document as it is, so its indices stay valid.
TEST(AnimationOutsideRequirements, LeavesDocumentAlone)
{
    struct Case {
        const char* name;
        int count;
        int current;
        void (*operation)(Animation&);
    };
    const Case cases[] = {
        {"previous in empty", 0, 0, [](Animation& doc) { doc.previousFrame(); }},
        {"next in empty", 0, 0, [](Animation& doc) { doc.nextFrame(); }},
        {"delete the only frame", 1, 0, [](Animation& doc) { doc.deleteCurrentFrame(); }},
        {"delete in empty", 0, 0, [](Animation& doc) { doc.deleteCurrentFrame(); }},
        {"insert in empty", 0, 0, &insertSlot},
        {"insert into 256", 256, 100, &insertSlot},
        {"append to 256", 256, 100, &appendSlot},
    };
    for (const Case& c : cases) {
        Animation doc = c.count == 0 ? Animation{} : makeAnimation(c.count, c.current);
        const Animation before = doc;
        c.operation(doc);
        EXPECT_EQ(frameIds(doc), frameIds(before)) << c.name;
        EXPECT_EQ(doc.currentFrame(), before.currentFrame()) << c.name;
        EXPECT_EQ(doc.lastFrame(), before.lastFrame()) << c.name;
        EXPECT_EQ(doc.totalSize(), before.totalSize()) << c.name;
    }
}

TEST(AnimationClear, EmptiesListsAndKeepsScalars)
{
    Animation doc = framesUpTo(5, 3)
                        .size(101, 80)
                        .mode(ColourMode::Palette)
                        .palette({{0, 0, 0}, {255, 255, 255}})
                        .totalSize(1234)
                        .build();

    doc.clearAnimation();

    EXPECT_TRUE(doc.frames().empty());
    EXPECT_TRUE(doc.palette().empty());
    EXPECT_TRUE(doc.empty());
    EXPECT_EQ(doc.frameCount(), 0);
    EXPECT_EQ(doc.frameWidth(), 101);
    EXPECT_EQ(doc.frameHeight(), 80);
    EXPECT_EQ(doc.colourMode(), ColourMode::Palette);
    EXPECT_EQ(doc.currentFrame(), 3);
    EXPECT_EQ(doc.totalSize(), 1234);
}

// The size shown follows the frames: a file's bytes as read, then each record added or taken off.
TEST(AnimationTotalSize, FollowsTheFramesFromWhereItStarted)
{
    Animation doc;
    doc.loadFrames({CodedFrame::of({1}), CodedFrame::of({2})}, {}, 100);
    EXPECT_EQ(doc.totalSize(), 100);
    doc.deleteCurrentFrame();
    EXPECT_EQ(doc.totalSize(), 100 - 1 - recordHead);
    doc.appendFrame(CodedFrame::of({7, 7, 7}));
    EXPECT_EQ(doc.totalSize(), 100 - 1 + 3);
    doc.clearAnimation();
    EXPECT_EQ(doc.totalSize(), 100 - 1 + 3);
    doc.startAnimation(4, 4, ColourMode::Colour16);
    EXPECT_EQ(doc.totalSize(), fileHeader);
    doc.appendFrame(CodedFrame::of({5, 5}));
    EXPECT_EQ(doc.totalSize(), fileHeader + 2 + recordHead);
    EXPECT_EQ(doc.currentFrame(), 0);
}

// The size label's count: totalSize, but with the colour table's record as it stands now, whether a
// file brought it (counted once) or a new animation will write it.
TEST(AnimationShownSize, CountsTheColourTableOnce)
{
    const std::vector<Colour> two{{0, 0, 0}, {255, 255, 255}};
    Animation read;
    read.setColourMode(ColourMode::Palette);
    read.loadFrames({CodedFrame::of({1})}, two, 100);
    EXPECT_EQ(read.shownSize(), 100);
    read.setPalette({{0, 0, 0}, {255, 255, 255}, {255, 0, 0}});
    EXPECT_EQ(read.shownSize(), 102);
    EXPECT_EQ(read.totalSize(), 100);

    Animation made;
    made.startAnimation(4, 4, ColourMode::Palette);
    made.setPalette(two);
    made.appendFrame(CodedFrame::of({5, 5}));
    EXPECT_EQ(made.totalSize(), fileHeader + recordHead + 2);
    EXPECT_EQ(made.shownSize(), fileHeader + recordHead + 2 * 2 + recordHead + 2);

    for (ColourMode mode : {ColourMode::Colour8, ColourMode::Colour16}) {
        Animation coded;
        coded.startAnimation(4, 4, mode);
        coded.appendFrame(CodedFrame::of({5, 5}));
        EXPECT_EQ(coded.shownSize(), coded.totalSize());
    }
}

TEST(AnimationAppend, PutsTheFrameLastAndCurrentUpTo256)
{
    Animation doc;
    doc.appendFrame(CodedFrame::of({0}));
    doc.appendFrame(CodedFrame::of({1}));
    EXPECT_EQ(frameIds(doc), (std::vector<int>{0, 1}));
    EXPECT_EQ(doc.currentFrame(), 1);
    Animation full = makeAnimation(maxFrames, 3);
    full.appendFrame(CodedFrame::of({9}));
    EXPECT_EQ(full.frameCount(), maxFrames);
    EXPECT_EQ(full.currentFrame(), 3);
}

TEST(AnimationCurrentFrame, AnIndexOutsideTheFramesIsIgnored)
{
    Animation doc = makeAnimation(3, 1);
    for (int index : {-1, 3, 256}) {
        doc.setCurrentFrame(index);
        EXPECT_EQ(doc.currentFrame(), 1) << index;
    }
    doc.setCurrentFrame(2);
    EXPECT_EQ(doc.currentFrame(), 2);
}

TEST(AnimationReplace, FramesInPlaceAndTheCurrentOneStaysAFrame)
{
    Animation doc = makeAnimation(4, 3);
    doc.replaceFrames(1, 2, {CodedFrame::of({9})});
    EXPECT_EQ(frameIds(doc), (std::vector<int>{0, 9, 3}));
    EXPECT_EQ(doc.currentFrame(), 2);
    EXPECT_EQ(doc.totalSize(), fileHeader + (recordHead + 1) * 3);
    doc.replaceFrames(0, 0, {CodedFrame::of({5}), CodedFrame::of({6})});
    EXPECT_EQ(frameIds(doc), (std::vector<int>{5, 6, 0, 9, 3}));
    doc.replaceFrames(3, 5, {});
    EXPECT_EQ(frameIds(doc), (std::vector<int>{5, 6, 0}));
    EXPECT_EQ(doc.currentFrame(), 2);
}

TEST(AnimationColourMode, ColoursLabelOfEachMode)
{
    const std::pair<ColourMode, const char*> cases[] = {
        {ColourMode::Colour8, "8bit"},
        {ColourMode::Colour16, "16bit"},
        {ColourMode::Palette, "3"},
    };
    for (const auto& [mode, label] : cases) {
        const Animation doc =
            support::AnimationBuilder().mode(mode).palette({{0, 0, 0}, {17, 17, 17}, {34, 34, 34}}).build();
        EXPECT_EQ(doc.colourMode(), mode) << label;
        EXPECT_EQ(coloursLabel(doc), label);
    }
}

TEST(AnimationLabels, Dimensions)
{
    EXPECT_EQ(dimensionsLabel(128, 128), "128x128");
    EXPECT_EQ(dimensionsLabel(101, 80), "101x80");
    // A zero is written out like any other number.
    EXPECT_EQ(dimensionsLabel(0, 255), "0x255");
}

}  // namespace
}  // namespace tarvin
