// The real main window driven by scripted dialogs: the New, Add and Export commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

using support::BmpOptions;

// "Images (*.bmp)" in the open dialog's filter list.
constexpr int picturesFilter = 2;

// Every command that needs a frame; a reset disables them all.
const std::vector<const char*> frameCommands{
    objectName::saveAs,         objectName::addFrame,        objectName::deleteFrame,
    objectName::exportFrame,    objectName::exportAllFrames, objectName::playButton,
    objectName::previousButton, objectName::nextButton,      objectName::loopBox};

// Runs the New, Add and Export commands of the main window on BMP files that the tests draw into
// their own folder. A test queues the dialog's answer, triggers the command by its object name,
// and then compares the document, the labels, the enabled commands, the message boxes or the files
// written. New replaces the document, while the recorded dialogs and boxes pile up over the whole
// test, so their counts cover every command run so far. The last tests close the circle: exported
// pictures go back through New and the frame codes are compared with those before.
struct Box {
    std::string caption;
    std::string text;
    friend bool operator==(const Box&, const Box&) = default;
};

// PrintToString escapes the text, so a difference in the "\n\r" line ends can be seen in a failure
// message.
void PrintTo(const Box& b, std::ostream* os)
{
    *os << b.caption << " " << testing::PrintToString(b.text);
}

class ImportExportWindow : public WindowTest {
protected:
    // Starts without a file, so a test begins with no animation open.
    void SetUp() override { start(); }

    void trigger(const char* name)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on.
        QAction* action = form->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    std::string label(const char* name) { return form->findChild<QLabel*>(QLatin1String(name))->text().toStdString(); }
    // frameCommands mixes menu actions with buttons and a check box, so the name is looked up as
    // an action first and as a widget after that. It must exist as one of the two.
    bool enabled(const char* name)
    {
        if (auto* action = form->findChild<QAction*>(QLatin1String(name)))
            return action->isEnabled();
        return form->findChild<QWidget*>(QLatin1String(name))->isEnabled();
    }
    // The message boxes shown so far, each while the window was on screen.
    std::vector<Box> boxes() const
    {
        std::vector<Box> out;
        for (const ScriptedToolkit::Box& box : toolkit.boxes) {
            // Checked here as a side effect, so a test that compares boxes() also makes sure that
            // the window was on screen for them.
            EXPECT_TRUE(box.mainWindowShown) << box.text;
            out.push_back({box.caption, box.text});
        }
        return out;
    }

    std::string picture(const std::string& name, int width, int height, const support::ColourAt& colourAt,
                        BmpOptions options = {})
    {
        return folder.write(name, support::bmp(width, height, colourAt, options));
    }
    // The files are numbered from 0, so the first is prefix0.bmp. The export tests count on this,
    // because exported names are built from the first picture: "pic" leads to pic0[1].bmp.
    std::vector<std::string> pictures(const std::string& prefix, int count, int width, int height, int bits = 24)
    {
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k)
            names.push_back(picture(prefix + std::to_string(k) + ".bmp", width, height, pattern(k),
                                    BmpOptions{.bitsPerPixel = bits}));
        return names;
    }
    // A picture that differs per k, with runs and literal stretches.
    static support::ColourAt pattern(int k)
    {
        // k is captured by value because the function is called after pattern() has returned.
        return [k](int x, int y) {
            // Pure green comes back as the transparency code, so the pattern also covers
            // transparent columns: with k = 0 these are x = 0, 5, 10 and so on.
            if ((x + k) % 5 == 0)
                return Colour{0, 255, 0};
            // Red changes every three columns and makes the runs: with k = 0, x = 6 gives 40 * 2 =
            // 80, and the largest value is 200. Green changes with each row, and blue marks the
            // first four columns.
            return Colour{static_cast<std::uint8_t>(40 * ((x / 3 + k) % 6)), static_cast<std::uint8_t>(y * 7 % 256),
                          static_cast<std::uint8_t>(x < 4 ? 255 : 0)};
        };
    }

    // Builds a new animation from the given pictures through the menu.
    void newAnimation(const char* command, const std::vector<std::string>& names)
    {
        toolkit.answerFiles(names, picturesFilter);
        trigger(command);
    }
    void addFrames(const std::vector<std::string>& names)
    {
        toolkit.answerFiles(names, picturesFilter);
        trigger(objectName::addFrame);
    }
};

TEST_F(ImportExportWindow, OpenDialogSelectsOneFileAfterEveryWayOut)
{
    struct Way {
        std::string name;
        std::function<void()> run;
        std::string title;
        std::vector<std::string> captions;  // of the boxes the way shows
    };
    const std::string good = picture("good.bmp", 16, 16, pattern(0));
    const std::string large = picture("large.bmp", 129, 16, pattern(0));
    const std::string wide = picture("wide.bmp", 102, 16, pattern(0));
    const std::string other = picture("other.bmp", 16, 17, pattern(0));
    const std::string topDown = picture("down.bmp", 16, 16, pattern(0), BmpOptions{.topDown = true});
    Bytes unreadable = support::bmp(16, 16, pattern(0));
    unreadable[30] = 99;
    const std::string bad = folder.write("bad.bmp", unreadable);
    const std::string newTitle = "Select image(s) for new frame(s)", addTitle = "Select image(s) for new frame";
    const std::vector<std::string> none, error{"Error:"}, warning{"Warning:"}, failure{applicationTitle};

    const std::vector<Way> ways{
        {"new cancelled",
         [&] {
             toolkit.cancel();
             trigger(objectName::newCf62);
         },
         newTitle, none},
        {"new refused by size", [&] { newAnimation(objectName::newCf62, {large}); }, newTitle, error},
        {"new failing to load",
         [&] {
             newAnimation(objectName::newMc60, {good, bad});
         },
         newTitle, failure},
        {"new refused at a later picture",
         [&] {
             newAnimation(objectName::newCf62, {good, other});
         },
         newTitle, error},
        {"new refused in the loop", [&] { newAnimation(objectName::newCf62, {topDown}); }, newTitle, error},
        {"new limited", [&] { newAnimation(objectName::newCf62, std::vector<std::string>(7, good)); }, newTitle,
         warning},
        {"MC60 cancelled",
         [&] {
             toolkit.cancel();
             trigger(objectName::newMc60);
         },
         newTitle, none},
        {"MC60 refused by size", [&] { newAnimation(objectName::newMc60, {wide}); }, newTitle, error},
        {"new done",
         [&] {
             newAnimation(objectName::newCf62, {good, good});
         },
         newTitle, none},
        {"add cancelled",
         [&] {
             toolkit.cancel();
             trigger(objectName::addFrame);
         },
         addTitle, none},
        {"add refused by size", [&] { addFrames({other}); }, addTitle, error},
        {"add failing to load", [&] { addFrames({bad}); }, addTitle, failure},
        {"add limited",
         [&] {
             addFrames({good, good, good, good, good});
         },
         addTitle, warning},
        {"add no room", [&] { addFrames({good}); }, addTitle, warning},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::size_t before = toolkit.dialogs.size();
        const std::size_t boxesBefore = toolkit.boxes.size();
        way.run();
        ASSERT_EQ(toolkit.dialogs.size(), before + 1);
        const ScriptedToolkit::SeenDialog& seen = toolkit.dialogs.back();
        EXPECT_EQ(seen.title, way.title);
        EXPECT_EQ(seen.filterIndex, 2);
        EXPECT_TRUE(seen.multiSelect);
        EXPECT_FALSE(form->openDialog().multiSelect);
        std::vector<std::string> captions;
        for (std::size_t k = boxesBefore; k < toolkit.boxes.size(); ++k)
            captions.push_back(toolkit.boxes[k].caption);
        EXPECT_EQ(captions, way.captions);
    }
    // size, load error, later size, loop, limit, MC60 size, add size, load error, two limits
    EXPECT_EQ(toolkit.boxes.size(), 10u);
    EXPECT_EQ(toolkit.boxes[1].caption, applicationTitle);
    EXPECT_EQ(form->document().frames().size(), 6u);
}

// Every way of a New command that makes no frame: the document is emptied and the frame commands go off,
// while the picture and labels of the animation before stay on show.
TEST_F(ImportExportWindow, CancelledNewLeavesAnEmptyAnimation)
{
    struct Case {
        std::string name;
        const char* command;
        std::function<void()> answer;
        bool paletteMode;
    };
    const std::string large = picture("large.bmp", 129, 8, pattern(0));
    const std::vector<Case> cases{
        {"MC60 cancelled", objectName::newMc60, [&] { toolkit.cancel(); }, true},
        {"CF62 cancelled", objectName::newCf62, [&] { toolkit.cancel(); }, false},
        {"first picture too large", objectName::newCf62, [&] { toolkit.answerFiles({large}, picturesFilter); }, false},
    };
    const char* const labels[] = {objectName::dimensionsLabel, objectName::sizeLabel, objectName::frameLabel,
                                  objectName::coloursLabel};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newAnimation(objectName::newCf62, pictures("p", 2, 8, 8));
        ASSERT_EQ(form->document().frames().size(), 2u);
        const Picture before = form->pictureOnShow();
        ASSERT_FALSE(before.isNull());
        std::vector<std::string> labelsBefore;
        for (const char* name : labels)
            labelsBefore.push_back(label(name));
        ASSERT_EQ(labelsBefore[0], "8x8");
        ASSERT_FALSE(labelsBefore[1].empty());
        ASSERT_EQ(labelsBefore[2], "2/2");
        ASSERT_EQ(labelsBefore[3], "16bit");

        c.answer();
        trigger(c.command);
        EXPECT_TRUE(form->document().frames().empty());
        EXPECT_TRUE(form->document().palette().empty());
        EXPECT_EQ(form->document().colourMode() == ColourMode::Palette, c.paletteMode);
        for (const char* name : frameCommands)
            EXPECT_FALSE(enabled(name)) << name;
        const Picture shown = form->pictureOnShow();
        EXPECT_EQ(shown.width(), before.width());
        EXPECT_EQ(shown.height(), before.height());
        EXPECT_EQ(shown.bits(), before.bits());
        for (std::size_t k = 0; k < std::size(labels); ++k)
            EXPECT_EQ(label(labels[k]), labelsBefore[k]) << labels[k];
    }
}

// A top-down picture's height is negative: the first size test lets it through, the loop refuses it
// after the labels have been set from its low 8 bits.
TEST_F(ImportExportWindow, TopDownFirstPictureSetsTheLabelsButMakesNoFrame)
{
    newAnimation(objectName::newCf62, {picture("flat.bmp", 32, 16, pattern(1), BmpOptions{.bitsPerPixel = 8})});
    ASSERT_EQ(form->document().frames().size(), 1u);
    ASSERT_EQ(label(objectName::dimensionsLabel), "32x16");
    ASSERT_EQ(label(objectName::coloursLabel), "8bit");

    newAnimation(objectName::newCf62, {picture("down.bmp", 64, 64, pattern(2), BmpOptions{.topDown = true}),
                                       picture("up.bmp", 64, 64, pattern(2))});
    EXPECT_EQ(boxes(), (std::vector<Box>{{"Error:", "Wrong picture dimensions(WxH)! No frame was added."}}));
    EXPECT_TRUE(form->document().frames().empty());
    EXPECT_EQ(form->document().frameWidth(), 64);
    EXPECT_EQ(form->document().frameHeight(), 192);
    EXPECT_NE(form->document().colourMode(), ColourMode::Colour8);
    EXPECT_EQ(label(objectName::dimensionsLabel), "64x192");
    EXPECT_EQ(label(objectName::coloursLabel), "16bit");
    for (const char* name : frameCommands)
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_FALSE(form->openDialog().multiSelect);
}

TEST_F(ImportExportWindow, LabelsShowAndEnablingFollowEachFrame)
{
    std::vector<std::string> names;
    for (int k : {91, 192, 293})
        names.push_back(picture(
            "f" + std::to_string(k) + ".bmp", 32, 16,
            [k](int x, int y) {
                const int n = y * 32 + x;
                return n >= k ? Colour{255, 0, 0} : n % 2 ? Colour{255, 255, 255} : Colour{};
            },
            BmpOptions{.bitsPerPixel = 8}));
    newAnimation(objectName::newCf62, {names[0]});
    EXPECT_EQ(label(objectName::dimensionsLabel), "32x16");
    EXPECT_EQ(label(objectName::coloursLabel), "8bit");
    EXPECT_EQ(label(objectName::sizeLabel), "100/122b");
    EXPECT_EQ(label(objectName::frameLabel), "1/1");
    for (const char* name : {objectName::saveAs, objectName::addFrame, objectName::exportFrame, objectName::loopBox})
        EXPECT_TRUE(enabled(name)) << name;
    for (const char* name : {objectName::deleteFrame, objectName::exportAllFrames, objectName::playButton,
                             objectName::previousButton, objectName::nextButton})
        EXPECT_FALSE(enabled(name)) << name;

    newAnimation(objectName::newCf62, names);
    EXPECT_EQ(label(objectName::sizeLabel), "300/630b");
    EXPECT_EQ(label(objectName::frameLabel), "3/3");
    for (const char* name : frameCommands)
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(ImportExportWindow, WrongSecondPictureKeepsTheFirstOnShow)
{
    const std::string first = picture("a.bmp", 64, 64, pattern(3));
    newAnimation(objectName::newCf62, {first, picture("b.bmp", 64, 65, pattern(4))});
    EXPECT_EQ(boxes(), (std::vector<Box>{{"Error:", "Wrong picture dimensions(WxH)! No frame was added."}}));
    ASSERT_EQ(form->document().frames().size(), 1u);
    const Picture shown = form->pictureOnShow();
    const Picture expected = decodeFrame(form->document(), form->document().frames()[0].data);
    ASSERT_EQ(shown.width(), 64);
    EXPECT_EQ(shown.bits(), expected.bits());
    EXPECT_EQ(label(objectName::frameLabel), "1/1");
}

TEST_F(ImportExportWindow, MC60LabelsCountThePalette)
{
    newAnimation(objectName::newMc60, {picture("a.bmp", 101, 80, [](int x, int) {
                     return x < 50 ? Colour{1, 2, 3} : Colour{4, 5, 6};
                 })});
    EXPECT_EQ(label(objectName::dimensionsLabel), "101x80");
    EXPECT_EQ(label(objectName::coloursLabel), "2");
    EXPECT_NE(form->document().colourMode(), ColourMode::Colour8);
}

// The size label counts the colour table a new animation writes, and the colours an added frame brings:
// what it shows before a save is what the saved file shows when opened.
TEST_F(ImportExportWindow, MC60SizeLabelIsTheSavedFilesSize)
{
    const auto halves = [](Colour left, Colour right) { return [=](int x, int) { return x < 50 ? left : right; }; };
    newAnimation(objectName::newMc60, {picture("a.bmp", 101, 80, halves({0, 0, 255}, {255, 0, 0}))});
    const auto expectSavedSize = [&](const std::string& name) {
        const std::string shown = label(objectName::sizeLabel);
        const std::string size = std::to_string(form->document().current().size);
        const std::string file = folder.path(name);
        toolkit.answer(file, 2);
        trigger(objectName::saveAs);
        EXPECT_EQ(shown, size + "/" + std::to_string(std::filesystem::file_size(file)) + "b");
        form->openAnimation(file);
        EXPECT_EQ(label(objectName::sizeLabel), shown);
    };
    // Header, the table of 2 colours, one frame.
    EXPECT_EQ(label(objectName::sizeLabel), std::to_string(form->document().current().size) + "/"
                                                + std::to_string(18 + 4 + 2 * 2 + 4 + form->document().current().size)
                                                + "b");
    expectSavedSize("new.sba");
    // Opened from the file, a frame with a third colour grows the table by one entry.
    const std::int32_t before = form->document().shownSize();
    addFrames({picture("b.bmp", 101, 80, halves({0, 0, 255}, {255, 255, 255}))});
    ASSERT_EQ(form->document().palette().size(), 3u);
    EXPECT_EQ(form->document().shownSize(), before + form->document().current().size + 4 + 2);
    expectSavedSize("added.sba");
}

// Counts the paints of one widget.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    // Returning false passes the event on, so the label is still painted as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a paint event and 0 for any other.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Thousands of colours per picture: the palette builder hands over the colours text with every colour
// and every pixel past the 256th; the label is painted with each frame, not for each of those.
TEST_F(ImportExportWindow, TheColoursLabelIsPaintedOncePerPictureAtMost)
{
    const auto many = [](int x, int y) {
        return Colour{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3),
                      static_cast<std::uint8_t>(x + y)};
    };
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k)
        names.push_back(picture("many" + std::to_string(k) + ".bmp", 101, 80, many));
    PaintCount count;
    form->findChild<QLabel*>(QLatin1String(objectName::coloursLabel))->installEventFilter(&count);
    newAnimation(objectName::newMc60, names);
    ASSERT_EQ(form->document().frames().size(), 3u);
    EXPECT_EQ(label(objectName::coloursLabel), "256[cutted!]");
    EXPECT_LE(count.paints, 3);
}

TEST_F(ImportExportWindow, ExportNamesComeFromTheFirstPictureChosen)
{
    // An animation opened before: its name is not used after New.
    const Animation old = support::AnimationBuilder().size(2, 1).frame({0x02, 0xE0}).build();
    const std::string oldFile = folder.path("old.sba");
    writeAnimation(old, oldFile, false);
    form->openAnimation(oldFile);
    ASSERT_EQ(form->openDialog().fileName, oldFile);

    const auto names = pictures("pic", 3, 8, 8);
    newAnimation(objectName::newCf62, names);
    form->showFrame(0);
    trigger(objectName::exportAllFrames);

    const std::string base = folder.path("pic0");
    std::string list;
    for (int k = 1; k <= 3; ++k) {
        const std::string name = base + "[" + std::to_string(k) + "].bmp";
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
        list += name + "\n\r";
    }
    EXPECT_EQ(boxes(), (std::vector<Box>{{"Exported as:", list}}));
    EXPECT_EQ(form->document().currentFrame(), 2);
    EXPECT_EQ(label(objectName::frameLabel), "3/3");
    EXPECT_EQ(form->pictureOnShow().bits(), decodeFrame(form->document(), form->document().frames()[2].data).bits());
    EXPECT_EQ(form->saveDialog().fileName, base + "[3].bmp");
    EXPECT_FALSE(std::filesystem::exists(folder.path("old[1].bmp")));
}

TEST_F(ImportExportWindow, ExportAllFramesAsksBeforeReplacingPictures)
{
    newAnimation(objectName::newCf62, pictures("logo", 2, 8, 8));
    const std::string first = folder.path("logo0[1].bmp");
    const std::string second = folder.path("logo0[2].bmp");
    std::filesystem::copy_file(folder.path("logo0.bmp"), first);
    const auto before = std::filesystem::file_size(first);

    toolkit.replaceAnswers = {false};
    trigger(objectName::exportAllFrames);
    EXPECT_EQ(toolkit.replaceQuestions, (std::vector<std::string>{std::string("Tarvin by Ostrel.: ") + first
                                                                  + "\n\ralready exist.\n\rReplace them?"}));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(std::filesystem::file_size(first), before);
    EXPECT_TRUE(boxes().empty());

    toolkit.replaceAnswers = {true};
    trigger(objectName::exportAllFrames);
    EXPECT_EQ(toolkit.replaceQuestions.size(), 2U);
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(boxes().size(), 1U);
}

TEST_F(ImportExportWindow, AddFrameProposesNoAnimationName)
{
    const Animation old = support::AnimationBuilder().size(8, 8).frame({0x02, 0xE0}).build();
    const std::string file = folder.path("old.sba");
    writeAnimation(old, file, false);
    form->openAnimation(file);

    toolkit.cancel();
    trigger(objectName::addFrame);
    ASSERT_FALSE(toolkit.dialogs.empty());
    EXPECT_EQ(toolkit.dialogs.back().fileName, (std::filesystem::path(file).parent_path() / "").string());
    // Cancelled: the exports are still named after the animation.
    EXPECT_EQ(form->openDialog().fileName, file);

    addFrames(pictures("pic", 1, 8, 8));
    EXPECT_EQ(toolkit.dialogs.back().fileName, (std::filesystem::path(file).parent_path() / "").string());
    EXPECT_EQ(form->openDialog().fileName, folder.path("pic0.bmp"));
}

TEST_F(ImportExportWindow, ExportFrameProposesTheCurrentFramesName)
{
    newAnimation(objectName::newCf62, pictures("logo", 3, 8, 8));
    form->showFrame(1);
    // A "Save as" before leaves the save dialog on animations, with their extension.
    toolkit.answer(folder.path("saved.sba"), 2);
    trigger(objectName::saveAs);
    ASSERT_EQ(form->saveDialog().filterIndex, 2);
    ASSERT_EQ(form->saveDialog().defaultExt, "sba");
    const std::string chosen = folder.path("chosen");

    toolkit.answer(chosen, 1);
    trigger(objectName::exportFrame);
    ASSERT_EQ(toolkit.dialogs.back().kind, FileDialog::Kind::Save);
    EXPECT_EQ(toolkit.dialogs.back().fileName, folder.path("logo0[2].bmp"));
    EXPECT_EQ(toolkit.dialogs.back().filterIndex, 1);
    EXPECT_EQ(toolkit.dialogs.back().defaultExt, "bmp");
    const QImage written(QString::fromStdString(chosen + ".bmp"));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.width(), 8);
    EXPECT_EQ(form->document().currentFrame(), 1);

    // Cancelled: nothing written, the proposal stays.
    form->showFrame(2);
    toolkit.cancel();
    trigger(objectName::exportFrame);
    EXPECT_FALSE(std::filesystem::exists(folder.path("logo0[3].bmp")));
    EXPECT_EQ(form->saveDialog().fileName, folder.path("logo0[3].bmp"));
    EXPECT_TRUE(toolkit.boxes.empty());
}

// Reads the 16-bit field at offset 28 of the BMP header, low byte first. A file shorter than the
// 54 bytes of the two headers gives -1, which equals no expected depth.
int bitsPerPixelOf(const std::string& file)
{
    const Bytes bytes = readFile(file);
    return bytes.size() < 54 ? -1 : bytes[28] | (bytes[29] << 8);
}

TEST_F(ImportExportWindow, ExportedPixelFormats)
{
    // 16-bit frames: 32 bits per pixel.
    newAnimation(objectName::newCf62, pictures("deep", 2, 8, 8, 24));
    ASSERT_EQ(form->document().colourMode(), ColourMode::Colour16);
    trigger(objectName::exportAllFrames);
    EXPECT_EQ(bitsPerPixelOf(folder.path("deep0[1].bmp")), 32);

    // 8-bit frames: 8 bits per pixel with the 256 entries of the fixed table.
    newAnimation(objectName::newCf62, pictures("flat", 2, 8, 8, 8));
    ASSERT_EQ(form->document().colourMode(), ColourMode::Colour8);
    trigger(objectName::exportAllFrames);
    EXPECT_EQ(bitsPerPixelOf(folder.path("flat0[2].bmp")), 8);
    const QImage flat(QString::fromStdString(folder.path("flat0[2].bmp")));
    ASSERT_EQ(flat.colorCount(), 256);
    for (int i = 0; i < 256; ++i) {
        const Colour c = colourTable8[static_cast<std::size_t>(i)];
        EXPECT_EQ(flat.color(i) & 0xFFFFFF, static_cast<QRgb>((c.red << 16) | (c.green << 8) | c.blue)) << i;
    }

    // Palette frames: exactly the palette.
    const Colour a{10, 20, 30}, b{200, 100, 50}, g{0, 255, 0};
    newAnimation(objectName::newMc60, {picture("pal.bmp", 6, 2, [&](int x, int) { return x < 2   ? a
                                                                                         : x < 4 ? b
                                                                                                 : g; }),
                                       picture("pal2.bmp", 6, 2, [&](int, int y) { return y ? a : b; })});
    ASSERT_EQ(form->document().palette().size(), 3u);
    trigger(objectName::exportAllFrames);
    EXPECT_EQ(bitsPerPixelOf(folder.path("pal[1].bmp")), 8);
    const QImage pal(QString::fromStdString(folder.path("pal[1].bmp")));
    ASSERT_EQ(pal.colorCount(), 3);
    EXPECT_EQ(pal.color(1) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(pal.pixelIndex(0, 0), 0);
    EXPECT_EQ(pal.pixelIndex(5, 1), 2);
}

// The pixel codes of a frame: one per pixel, in scan order.
std::vector<std::uint16_t> codesOf(const CodedFrame& frame, int unit, std::size_t pixels)
{
    std::vector<std::uint16_t> codes;
    const auto at = [&](std::size_t p) {
        return static_cast<std::uint16_t>(unit == 2 ? frame.data[p] | (frame.data[p + 1] << 8) : frame.data[p]);
    };
    std::size_t p = 0;
    while (p + 1 < frame.data.size() && codes.size() < pixels) {
        const unsigned c = frame.data[p++];
        if (c >= 0x80) {
            for (unsigned i = 0; i < 256 - c; ++i, p += static_cast<std::size_t>(unit))
                codes.push_back(at(p));
        } else {
            codes.insert(codes.end(), c, at(p));
            p += static_cast<std::size_t>(unit);
        }
    }
    codes.resize(std::min(codes.size(), pixels));
    return codes;
}

// The parameter is the number of bits per pixel of the source pictures.
class RoundTrip : public ImportExportWindow, public testing::WithParamInterface<int> { };

// Export all frames, build a new animation from the pictures: the same frames again.
TEST_P(RoundTrip, FramesBuiltHereComeBackByteForByte)
{
    const int bits = GetParam();
    newAnimation(objectName::newCf62, pictures("src", 4, 20, 12, bits));
    const std::vector<CodedFrame> before = form->document().frames();
    const bool highColour = form->document().colourMode() == ColourMode::Colour16;
    ASSERT_EQ(highColour, bits > 8);
    trigger(objectName::exportAllFrames);

    std::vector<std::string> exported;
    for (int k = 1; k <= 4; ++k)
        exported.push_back(folder.path("src0[" + std::to_string(k) + "].bmp"));
    newAnimation(objectName::newCf62, exported);
    EXPECT_EQ(form->document().colourMode() == ColourMode::Colour16, highColour);
    ASSERT_EQ(form->document().frames().size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(form->document().frames()[k].data, before[k].data) << k;
        EXPECT_EQ(form->document().frames()[k].size, before[k].size) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Window, RoundTrip, testing::Values(8, 24),
                         [](const testing::TestParamInfo<int>& test) { return "bits" + std::to_string(test.param); });

// A frame from any file comes back with the same codes, but for the codes no picture can give.
TEST_F(ImportExportWindow, FramesFromAFileKeepTheirCodes)
{
    struct Case {
        bool highColour;
        Bytes code;
        std::function<std::uint16_t(std::uint16_t)> after;
    };
    const std::vector<Case> cases{
        // Zero repeats, a literal run of 128, opaque pure green (0x1C), the transparency code.
        {false,
         [] {
             Bytes code{0x00, 0x55, 0x05, 0x1C, 0x80};
             for (int i = 0; i < 128; ++i)
                 code.push_back(static_cast<std::uint8_t>(i * 7 + 1));
             code.insert(code.end(), {0x7F, 0xC0, 0x7F, 0x03, 0x7F, 0xE0, 0x09, 0x1C});
             return code;
         }(),
         [](std::uint16_t c) { return static_cast<std::uint16_t>(c == 0x1C ? 0xC0 : c); }},
        // Codes without the marker bit, the green that becomes transparent, and 0xE000.
        {true,
         [] {
             Bytes code{0x40, 0x00, 0x00, 0x30, 0xE0, 0x07};
             for (int i = 0; i < 60; ++i) {
                 code.insert(code.end(), {0xFE, static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i * 5),
                                          static_cast<std::uint8_t>(0xFF - i), static_cast<std::uint8_t>(i)});
             }
             code.insert(code.end(), {0x7F, 0x00, 0xE0, 0x7F, 0x1F, 0xF8, 0x7F, 0xC0, 0x07});
             return code;
         }(),
         [](std::uint16_t c) {
             if (c == 0xE000 || (c | markerBit16) == 0x07E0)
                 return transparencyCode16;
             return static_cast<std::uint16_t>(c | markerBit16);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highColour ? "16-bit" : "8-bit");
        const Animation source = support::AnimationBuilder()
                                     .size(25, 20)
                                     .mode(c.highColour ? ColourMode::Colour16 : ColourMode::Colour8)
                                     .frame(c.code)
                                     .build();
        const std::string file = folder.path(c.highColour ? "deep.sba" : "flat.sba");
        writeAnimation(source, file, false);
        form->openAnimation(file);
        ASSERT_EQ(form->document().frames().size(), 1u);

        toolkit.answer(folder.path("again.bmp"), 1);
        trigger(objectName::exportFrame);
        newAnimation(objectName::newCf62, {folder.path("again.bmp")});
        ASSERT_EQ(form->document().frames().size(), 1u);
        EXPECT_EQ(form->document().colourMode() == ColourMode::Colour16, c.highColour);

        const int unit = c.highColour ? 2 : 1;
        const std::vector<std::uint16_t> original = codesOf(source.frames()[0], unit, 500);
        ASSERT_EQ(original.size(), 500u);
        std::vector<std::uint16_t> expected;
        for (std::uint16_t code : original)
            expected.push_back(c.after(code));
        EXPECT_EQ(codesOf(form->document().frames()[0], unit, 500), expected);
    }
}

}  // namespace
}  // namespace tarvin::test
