#include "pictures/export.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "document/file_error.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using support::Bytes;
using support::TempFolder;

struct NameCase {
    std::string openName;
    int index;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase; without it a failing row is printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.openName) << " " << c.index;
}

class ExportNames : public testing::TestWithParam<NameCase> { };

// The last four characters go, then come the index plus one in brackets and .bmp: logo.SBA with
// index 9 gives logo[10].bmp. A name of four characters or fewer leaves nothing in front of the
// bracket.
TEST_P(ExportNames, CutFourCharactersAndNumberFromOne)
{
    EXPECT_EQ(exportName(GetParam().openName, GetParam().index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Export, ExportNames,
                         testing::Values(NameCase{"C:\\anim\\logo.sba", 2, "C:\\anim\\logo[3].bmp"},
                                         NameCase{"/pics/a.bmp", 0, "/pics/a[1].bmp"},
                                         NameCase{"/pics/a.bmp", 1, "/pics/a[2].bmp"},
                                         NameCase{"/pics/a.bmp", 255, "/pics/a[256].bmp"},  // counted past 255
                                         NameCase{"logo.SBA", 9, "logo[10].bmp"},
                                         NameCase{"anim.sba~", 0, "anim.[1].bmp"},  // cut without looking
                                         NameCase{"noext", 0, "n[1].bmp"}, NameCase{"abcd", 0, "[1].bmp"},
                                         NameCase{"abc", 0, "[1].bmp"}, NameCase{"", 1, "[2].bmp"},
                                         // Characters, not bytes: the cut never splits one.
                                         NameCase{"/bilder/\xC3\xA4.bmp", 0, "/bilder/\xC3\xA4[1].bmp"},
                                         NameCase{"x.sb\xC3\xA4", 0, "x[1].bmp"},
                                         NameCase{"\xC3\xA4\xC3\xB6\xC3\xBC", 0, "[1].bmp"}));

// Records what the export did, in order; can fail at one frame.
class RecordingExport : public ExportHost {
public:
    // failAt is compared with the current frame, and the default -1 matches none, as frames count
    // from 0. The animation is held by reference and must outlive the host.
    explicit RecordingExport(const Animation& doc, int failAt = -1) : doc_(doc), failAt_(failAt) { }

    std::vector<int> shown;
    std::vector<std::string> saved;
    std::vector<int> savedFrame;

    void showCurrentFrame() override { shown.push_back(doc_.currentFrame()); }
    void savePictureOnShow(const std::string& fileName) override
    {
        if (doc_.currentFrame() == failAt_)
            throw FileError(FileError::Cause::AccessDenied, fileName);
        saved.push_back(fileName);
        savedFrame.push_back(shown.empty() ? -1 : shown.back());
    }

private:
    const Animation& doc_;
    int failAt_;
};

Animation framesDocument(int count)
{
    support::AnimationBuilder doc;
    doc.size(2, 2);
    for (int k = 0; k < count; ++k)
        doc.frame(CodedFrame{});
    return doc.build();
}

TEST(ExportFrames, EveryFrameInTurnAndTheList)
{
    for (int n : {1, 3, 256}) {
        SCOPED_TRACE(n);
        Animation doc = framesDocument(n);
        doc.setCurrentFrame(n / 2);
        RecordingExport host(doc);
        const std::string list = exportFrames(doc, "/a/logo.sba", host);

        std::string expected;
        ASSERT_EQ(host.saved.size(), static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            const std::string name = "/a/logo[" + std::to_string(k + 1) + "].bmp";
            EXPECT_EQ(host.saved[static_cast<std::size_t>(k)], name);
            EXPECT_EQ(host.savedFrame[static_cast<std::size_t>(k)], k);  // each saved while it was on show
            expected += name + "\n\r";
        }
        EXPECT_EQ(list, expected);
        EXPECT_EQ(doc.currentFrame(), n - 1);
    }
}

TEST(ExportFrames, AFailedSaveStopsAtThatFrame)
{
    Animation doc = framesDocument(5);
    RecordingExport host(doc, 2);
    EXPECT_THROW(exportFrames(doc, "x.sba", host), FileError);
    EXPECT_EQ(host.saved, (std::vector<std::string>{"x[1].bmp", "x[2].bmp"}));
    EXPECT_EQ(doc.currentFrame(), 2);
    EXPECT_EQ(host.shown.back(), 2);
}

struct FormatCase {
    std::string name;
    ColourMode mode;
    Bytes code;
    int depth;
    // 0 skips the check of the colour table.
    int colourCount;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavedFormat : public testing::TestWithParam<FormatCase> { };

TEST_P(SavedFormat, IsThePictureOnShow)
{
    const FormatCase& c = GetParam();
    TempFolder folder;
    const Animation doc = support::AnimationBuilder()
                              .mode(c.mode)
                              .size(3, 1)
                              .palette({Colour{0, 0, 0}, Colour{255, 255, 255}, Colour{219, 0, 0}, Colour{0, 255, 0}})
                              .frame(c.code)
                              .build();
    const std::string file = folder.path("frame.bmp");

    saveCurrentFrame(doc, file);
    const Bytes bytes = support::readFile(file);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), c.depth);
    const QImage image(QString::fromStdString(file));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 1);
    if (c.colourCount > 0) {
        EXPECT_EQ(image.colorCount(), c.colourCount);
    }
    // White, then transparent green, in every coding.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(Export, SavedFormat,
                         testing::Values(FormatCase{.name = "bits16",
                                                    .mode = ColourMode::Colour16,
                                                    .code = {0xFD, 0xFF, 0xFF, 0x00, 0xE0, 0x20, 0x00},
                                                    .depth = 32,
                                                    .colourCount = 0},
                                         FormatCase{.name = "bits8",
                                                    .mode = ColourMode::Colour8,
                                                    .code = {0xFD, 0xFF, 0xC0, 0x00},
                                                    .depth = 8,
                                                    .colourCount = 256},
                                         FormatCase{.name = "palette",
                                                    .mode = ColourMode::Palette,
                                                    .code = {0xFD, 0x01, 0x02, 0x00},
                                                    .depth = 8,
                                                    .colourCount = 4}),
                         [](const testing::TestParamInfo<FormatCase>& row) { return row.param.name; });

TEST(SaveCurrentFrame, UnwritableFolderIsAFileError)
{
    TempFolder folder;
    const Animation doc = support::AnimationBuilder().size(2, 2).frame({0x04, 0x00}).build();
    EXPECT_THROW(saveCurrentFrame(doc, folder.path("missing/frame.bmp")), FileError);
}

}  // namespace
}  // namespace tarvin
