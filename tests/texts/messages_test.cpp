#include "texts/messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "texts/convert_messages.h"

namespace tarvin {
namespace {

TEST(ImportTexts, EachProblemItsBox)
{
    struct Case {
        ImportNotice notice;
        const char* caption;
        std::string text;
    };
    const Case cases[] = {
        {{.problem = ImportProblem::PictureTooLarge}, "Error:", "Wrong picture dimensions(WxH)!."},
        {{.problem = ImportProblem::WrongSize}, "Error:", "Wrong picture dimensions(WxH)! No frame was added."},
        {{.problem = ImportProblem::FrameLimit, .fullSize = true},
         "Warning:",
         "Frame limit exceed:\n\rFor fullscreen animations there must be\n\rless than 9 frames.\n\rSome frame(s) was "
         "not added"},
        {{.problem = ImportProblem::FrameLimit, .fullSize = false},
         "Warning:",
         "Frame limit exceed:\n\rFor non-fullscreen animations\n\rthere must beless than 6 frames.\n\rSome frame(s) "
         "was not added"},
        {{.problem = ImportProblem::FrameTooLarge, .codedSize = 70000},
         "Error:",
         "Frame too large: the picture codes to 70000 bytes,\n\rmore than the 65535 a frame can hold.\n\rNo frame was "
         "added."},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(noticeCaption(c.notice), c.caption) << c.text;
        EXPECT_EQ(noticeText(c.notice), c.text);
    }
}

TEST(PaletteTexts, TheColoursLabelOfEachChange)
{
    EXPECT_EQ(paletteLabel(PaletteChange::None, 5), std::nullopt);
    EXPECT_EQ(paletteLabel(PaletteChange::Grew, 2), "2");
    EXPECT_EQ(paletteLabel(PaletteChange::Overflow, 256), "256[cutted!]");
    EXPECT_EQ(paletteLabel(PaletteChange::Overflow, 300), "300[cutted!]");
}

TEST(ConvertTexts, CutFramesAndFramesBeyondThePhones)
{
    convert::Result result;
    EXPECT_TRUE(convertWarnings(result).empty());
    result.cut = true;
    result.fullSize = true;
    EXPECT_EQ(convertWarnings(result), std::vector<std::string>{fullSizeLimitText});
    result.fullSize = false;
    EXPECT_EQ(convertWarnings(result), std::vector<std::string>{smallSizeLimitText});
    result.allFrames = true;
    result.frameLimit = 256;
    EXPECT_EQ(convertWarnings(result), std::vector<std::string>{"Frame limit exceed: a file holds at most 256 "
                                                                "frames.\n\rSome frame(s) was not added"});
    result.frames.resize(6);
    EXPECT_TRUE(convertNotes(result).empty());
    result.frames.resize(7);
    EXPECT_EQ(convertNotes(result),
              std::vector<std::string>{"The phones may not show more than 6 frames (this has 7)."});
}

}  // namespace
TEST(ConvertTexts, TheTimeKeptFirstThen)
{
    convert::Result result;
    result.kept = convert::KeptTime{.count = 20, .first = 0, .length = 20, .forward = 9, .limit = 9};
    EXPECT_EQ(convertNotes(result), std::vector<std::string>{"Kept the first 1.35 s of the source's 3.00 s (45 %) at "
                                                             "its speed. Sampled evenly, the whole of it would play "
                                                             "2.22 times as fast."});
    result.kept->keep = convert::Keep::Whole;
    result.kept->forward = 20;
    EXPECT_EQ(keptText(*result.kept), "Kept all 3.00 s of the source (100 %), sampled evenly into 9 frames: it plays "
                                      "2.22 times as fast.");
    EXPECT_EQ(keptText(20, 9, {convert::Keep::Whole}), keptText(*result.kept));
    EXPECT_EQ(keptText(20, 20, {}), "");
    result.allFrames = true;
    result.frames.resize(10);
    EXPECT_EQ(convertNotes(result).size(), 2u);
}

}  // namespace tarvin
