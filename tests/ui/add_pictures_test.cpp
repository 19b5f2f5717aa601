// "Add pictures…": a PNG and each frame of an animated GIF into 8-bit, 16-bit and MC60 animations, fitted
// to their size and reduced onto their coding and colour table, one undo step, within the frame limits.

#include <QAction>

#include "support/format_fixtures.h"
#include "texts/messages.h"
#include "timeline_fixture.h"

namespace tarvin::test {
namespace {

constexpr std::uint32_t opaque = 0xFF000000u;
// Colours every coding shows exactly.
const Colour red{255, 0, 0}, white{255, 255, 255}, blue{0, 0, 255}, yellow{255, 255, 0}, black{0, 0, 0};

std::uint32_t argb(Colour c)
{
    return opaque | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

class AddPictures : public TimelineTest {
protected:
    // Twice the frames' size: the left half red, the right half white.
    std::string png()
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 2 * side; ++y)
            for (int x = 0; x < 2 * side; ++x)
                pixels.push_back(argb(x < side ? red : white));
        return folder.write("halves.png", fixtures::pngBytes(2 * side, 2 * side, pixels, fixtures::PngKind::Rgba8));
    }
    // Three frames of the frames' size, blue, yellow and white, each shown longer than the phones' pause.
    std::string gif()
    {
        fixtures::GifFile file{side, side, {argb(blue), argb(yellow), argb(white), argb(black)}, 0, {}};
        for (std::uint8_t index = 0; index < 3; ++index)
            file.frames.push_back(fixtures::GifFrame{.left = 0,
                                                     .top = 0,
                                                     .width = side,
                                                     .height = side,
                                                     .indices = std::vector<std::uint8_t>(side * side, index),
                                                     .delay = 30});
        return folder.write("three.gif", fixtures::gifBytes(file));
    }
    void addPictures(MainWindow& f, const std::vector<std::string>& files)
    {
        toolkit.answerFiles(files, 1);
        action(f, objectName::addPictures)->trigger();
    }
};

std::vector<Colour> halves()
{
    std::vector<Colour> out;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out.push_back(x < side / 2 ? red : white);
    return out;
}

TEST_F(AddPictures, APngAndAnAnimatedGifComeOntoEachCoding)
{
    const struct {
        const char* name;
        Animation doc;
        std::size_t entries;  // of the colour table afterwards
    } codings[] = {
        {"8-bit", eightBit({0x00}), 0},
        {"16-bit", sixteenBit({0x0000}), 0},
        // Black is there; red, white, blue and yellow come in.
        {"MC60", mc60({black}, {0}), 5},
    };
    for (const auto& coding : codings) {
        MainWindow& f = open(coding.doc);
        const Bytes before = saved(f);
        const CodedFrame first = f.document().frame(0);
        addPictures(f, {png(), gif()});
        ASSERT_FALSE(toolkit.dialogs.empty()) << coding.name;
        EXPECT_EQ(toolkit.dialogs.back().title, "Select pictures to add") << coding.name;
        EXPECT_NE(toolkit.dialogs.back().filter.find("*.png"), std::string::npos) << coding.name;
        EXPECT_TRUE(toolkit.dialogs.back().multiSelect) << coding.name;
        EXPECT_TRUE(toolkit.boxes.empty()) << coding.name;

        ASSERT_EQ(f.document().frameCount(), 5) << coding.name;
        EXPECT_EQ(f.document().colourMode(), coding.doc.colourMode()) << coding.name;
        EXPECT_EQ(f.document().frame(0).data, first.data) << coding.name;
        EXPECT_EQ(shown(f, 1), halves()) << coding.name;
        const Colour gifColours[] = {blue, yellow, white};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(shown(f, 2 + k), std::vector<Colour>(side * side, gifColours[k])) << coding.name << " " << k;
        EXPECT_EQ(f.document().palette().size(), coding.entries) << coding.name;
        if (coding.entries > 0) {
            EXPECT_EQ(f.document().palette()[0], black) << coding.name;
        }
        EXPECT_EQ(f.document().currentFrame(), 4) << coding.name;
        EXPECT_EQ(strip(f)->selection(), (std::vector<int>{1, 2, 3, 4})) << coding.name;
        EXPECT_EQ(action(f, objectName::undo)->text(), QStringLiteral("Undo Add 4 frames")) << coding.name;

        action(f, objectName::undo)->trigger();
        EXPECT_EQ(saved(f), before) << coding.name;
        action(f, objectName::redo)->trigger();
        EXPECT_EQ(f.document().frameCount(), 5) << coding.name;
        form.reset();
    }
}

TEST_F(AddPictures, OnlyWhatTheFrameLimitLetsInIsAddedAndTheRestTold)
{
    MainWindow& f = open(eightBit({1, 2, 3, 4, 5}));
    addPictures(f, {gif()});
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, warningCaption);
    EXPECT_EQ(toolkit.boxes[0].text, smallSizeLimitText);
    ASSERT_EQ(f.document().frameCount(), 6);
    // After the current frame, the first one.
    EXPECT_EQ(codes(f), (std::vector<int>{1, codes(f)[1], 2, 3, 4, 5}));
    EXPECT_EQ(shown(f, 1), std::vector<Colour>(side * side, blue));
    EXPECT_EQ(action(f, objectName::undo)->text(), QStringLiteral("Undo Add picture"));

    // At the limit nothing is read, and the same is told.
    toolkit.boxes.clear();
    addPictures(f, {folder.write("not-a-picture.png", {1, 2, 3})});
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].text, smallSizeLimitText);
    EXPECT_EQ(f.document().frameCount(), 6);
}

TEST_F(AddPictures, AFileThatIsNoPictureIsToldAndAddsNothing)
{
    MainWindow& f = open(eightBit({1}));
    const Bytes before = saved(f);
    addPictures(f, {png(), folder.write("broken.gif", {'G', 'I', 'F', '8', '9', 'a'})});
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_NE(toolkit.boxes[0].text.find("broken.gif"), std::string::npos) << toolkit.boxes[0].text;
    EXPECT_EQ(saved(f), before);
    EXPECT_FALSE(action(f, objectName::undo)->isEnabled());
}

TEST_F(AddPictures, ACancelAddsNothing)
{
    MainWindow& f = open(eightBit({1}));
    toolkit.cancel();
    action(f, objectName::addPictures)->trigger();
    EXPECT_EQ(f.document().frameCount(), 1);
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_FALSE(action(f, objectName::undo)->isEnabled());
}

}  // namespace
}  // namespace tarvin::test
