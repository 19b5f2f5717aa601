#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <set>

#include "coding/colours.h"
#include "ui/object_names.h"
#include "ui/qt_toolkit.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

using Names = std::set<std::string>;

// The frame commands that are enabled.
Names enabledFrameCommands(const MainWindow& form)
{
    Names names;
    for (const char* widget :
         {objectName::playButton, objectName::previousButton, objectName::nextButton, objectName::loopBox})
        if (control<QWidget>(form, widget)->isEnabled())
            names.insert(widget);
    for (const char* action : {objectName::saveAs, objectName::addFrame, objectName::deleteFrame,
                               objectName::exportFrame, objectName::exportAllFrames})
        if (control<QAction>(form, action)->isEnabled())
            names.insert(action);
    return names;
}

const Names oneFrameCommands{objectName::loopBox, objectName::addFrame, objectName::exportFrame};
const Names manyFrameCommands{objectName::playButton,  objectName::previousButton, objectName::nextButton,
                              objectName::loopBox,     objectName::addFrame,       objectName::deleteFrame,
                              objectName::exportFrame, objectName::exportAllFrames};

// Works on its own copy, so the shared constants stay as they are.
Names with(Names names, const std::string& name)
{
    names.insert(name);
    return names;
}

// What no event ever disables (or hides), and the dividing line that is never enabled.
void expectAlwaysUsable(const MainWindow& f)
{
    for (const char* always :
         {objectName::newCf62, objectName::newMc60, objectName::open, objectName::quit, objectName::about})
        EXPECT_TRUE(control<QAction>(f, always)->isEnabled()) << always;
    for (const char* menu : {objectName::fileMenu, objectName::editMenu})
        EXPECT_TRUE(control<QMenu>(f, menu)->menuAction()->isEnabled()) << menu;
    EXPECT_FALSE(control<QAction>(f, objectName::fileSeparator)->isEnabled());
    EXPECT_TRUE(control<QPushButton>(f, objectName::stopButton)->isEnabled());
    EXPECT_FALSE(control<QPushButton>(f, objectName::stopButton)->isHidden());
}

using WindowStart = WindowTest;

TEST_F(WindowStart, WithoutArgumentEverythingFrameRelatedIsOff)
{
    MainWindow& f = start();
    EXPECT_EQ(enabledFrameCommands(f), Names{});
    expectAlwaysUsable(f);
    for (const char* value :
         {objectName::dimensionsLabel, objectName::sizeLabel, objectName::frameLabel, objectName::coloursLabel})
        EXPECT_EQ(text(control<QLabel>(f, value)), "") << value;
    EXPECT_FALSE(control<QCheckBox>(f, objectName::loopBox)->isChecked());
    EXPECT_TRUE(f.pictureOnShow().isNull());
    EXPECT_TRUE(f.document().empty());
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_EQ(f.windowTitle().toStdString(), "Tarvin v1.13 by Ostrel.");
}

TEST_F(WindowStart, TwoFrameLoopedAnimationFromTheCommandLine)
{
    const Bytes file = animation8(4, 2, true, {0x11, 0x22});
    const std::string name = folder.write("two.sba", file);
    MainWindow& f = start({name});

    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/2");
    EXPECT_EQ(text(control<QLabel>(f, objectName::sizeLabel)), "2/" + std::to_string(file.size()) + "b");
    EXPECT_EQ(text(control<QLabel>(f, objectName::dimensionsLabel)), "4x2");
    EXPECT_EQ(text(control<QLabel>(f, objectName::coloursLabel)), "8bit");
    EXPECT_TRUE(control<QCheckBox>(f, objectName::loopBox)->isChecked());
    EXPECT_EQ(codeOnShow(), 0x11);
    // The box changed from clear to checked, so the animation counts as changed.
    EXPECT_EQ(enabledFrameCommands(f), with(manyFrameCommands, objectName::saveAs));
    expectAlwaysUsable(f);
    EXPECT_EQ(f.openDialog().fileName, name);
    EXPECT_TRUE(toolkit.boxes.empty());
    // Values stand clear of their captions and inside the window.
    const std::vector<std::pair<const char*, const char*>> rows{
        {objectName::coloursCaption, objectName::coloursLabel},
        {objectName::dimensionsCaption, objectName::dimensionsLabel},
        {objectName::sizeCaption, objectName::sizeLabel},
        {objectName::frameCaption, objectName::frameLabel}};
    for (const auto& [captionName, valueName] : rows) {
        const QLabel* caption = control<QLabel>(f, captionName);
        const QLabel* value = control<QLabel>(f, valueName);
        EXPECT_LT(caption->geometry().right(), value->geometry().left()) << text(caption);
        EXPECT_LT(value->geometry().right(), f.centralWidget()->width()) << text(caption);
    }
}

TEST_F(WindowStart, NameWithABlankIsOneArgument)
{
    std::filesystem::create_directory(folder.path("my folder"));
    const std::string name = folder.write("my folder/an anim.sba", animation8(2, 2, false, {0x05}));
    MainWindow& f = start({name});
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/1");
    EXPECT_EQ(f.openDialog().fileName, name);
}

TEST_F(WindowStart, FailedOpenShowsItsErrorAndLeavesTheResetState)
{
    const std::string missing = folder.path("missing.sba");
    MainWindow& f = start({missing});
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
    EXPECT_NE(toolkit.boxes[0].text.find("File not found"), std::string::npos) << toolkit.boxes[0].text;
    EXPECT_NE(toolkit.boxes[0].text.find(missing), std::string::npos) << toolkit.boxes[0].text;
    // The file from the command line is read before the window appears, so the box comes up
    // without it. A failed save reports this flag as true.
    EXPECT_FALSE(toolkit.boxes[0].mainWindowShown);
    // Nothing was loaded, so the window ends up as it does without an argument.
    EXPECT_EQ(enabledFrameCommands(f), Names{});
    expectAlwaysUsable(f);
    EXPECT_TRUE(f.pictureOnShow().isNull());
}

// 3 x 3, colour table blue (0xF00F) and red (0xFF00), one frame of index 1.
Bytes paletteAnimation()
{
    // The colours are stored low byte first: 0x0F, 0xF0 is 0xF00F and 0x00, 0xFF is 0xFF00.
    Bytes file = sbaFile(3, 3, false, 6, {Bytes{0x0F, 0xF0, 0x00, 0xFF}});
    // A second complete file, built only to take its frame record from it.
    const Bytes frame = sbaFile(3, 3, false, 7, {filledFrame(9, 1)});
    // Copying from byte 18 on leaves out the second file's header, so the result has one header,
    // then the colour table, then the frame. The table must come before the frame that uses it.
    file.insert(file.end(), frame.begin() + 18, frame.end());
    return file;
}

// A file with a single frame in one of the colour modes, and the text its colour label should
// show.
struct OneFrameCase {
    const char* name;
    Bytes file;
    const char* colours;
};

void PrintTo(const OneFrameCase& c, std::ostream* out)
{
    *out << c.name;
}

class OneFrame : public WindowTest, public ::testing::WithParamInterface<OneFrameCase> { };

TEST_P(OneFrame, EnablesOnlyWhatOneFrameAllows)
{
    MainWindow& f = startWith(GetParam().file);
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/1");
    EXPECT_EQ(text(control<QLabel>(f, objectName::coloursLabel)), GetParam().colours);
    EXPECT_EQ(enabledFrameCommands(f), oneFrameCommands);
    EXPECT_FALSE(f.pictureOnShow().isNull());
}

// The palette case shows the number of its table entries, 2, although its frame uses just index 1.
INSTANTIATE_TEST_SUITE_P(Modes, OneFrame,
                         ::testing::Values(OneFrameCase{"colour8", animation8(3, 3, false, {0x1C}), "8bit"},
                                           OneFrameCase{"colour16", sbaFile(3, 3, false, 9, {filledFrame16(9, 0xF800)}),
                                                        "16bit"},
                                           OneFrameCase{"palette", paletteAnimation(), "2"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowTest, PicturesOfEachModeAreDecodedOnShow)
{
    MainWindow& f = startWith(sbaFile(3, 3, false, 9, {filledFrame16(9, 0xF800)}));
    // The expected value comes from the decoder itself, so this checks that the window picks the
    // right one for the mode, not the decoder's arithmetic.
    EXPECT_EQ(f.pictureOnShow().pixel(2, 2), decodeColour16(0xF800));

    f.openAnimation(folder.write("palette.sba", paletteAnimation()));
    // The frame is filled with index 1, so the second table entry, bytes 0x00 and 0xFF, must
    // appear.
    EXPECT_EQ(f.pictureOnShow().pixel(1, 1), decodePaletteEntry(0x00, 0xFF));
}

// The state of the box before opening, the flag in the opened file, and whether Save as should be
// on afterwards.
struct LoopCase {
    bool boxBefore;
    bool flag;
    // True exactly when boxBefore and flag differ, since opening then changes the box.
    bool saveAs;
};

// The cases have no names of their own and are numbered by GoogleTest, so this text is what tells
// them apart.
void PrintTo(const LoopCase& c, std::ostream* out)
{
    *out << "box " << c.boxBefore << ", flag " << c.flag;
}

class LoopFlag : public WindowTest, public ::testing::WithParamInterface<LoopCase> { };

// Save as follows a change of the box, never the flag itself.
TEST_P(LoopFlag, SaveAsOnlyWhenTheReaderChangesTheBox)
{
    MainWindow& f = startWith(animation8(2, 2, GetParam().boxBefore, {1, 2}), "before.sba");
    ASSERT_EQ(control<QCheckBox>(f, objectName::loopBox)->isChecked(), GetParam().boxBefore);
    toolkit.answer(folder.write("after.sba", animation8(2, 2, GetParam().flag, {3, 4})));
    control<QAction>(f, objectName::open)->trigger();
    EXPECT_EQ(control<QCheckBox>(f, objectName::loopBox)->isChecked(), GetParam().flag);
    EXPECT_EQ(control<QAction>(f, objectName::saveAs)->isEnabled(), GetParam().saveAs);
    EXPECT_EQ(codeOnShow(), 3);

    QTest::mouseClick(control<QCheckBox>(f, objectName::loopBox), Qt::LeftButton);
    EXPECT_EQ(control<QCheckBox>(f, objectName::loopBox)->isChecked(), !GetParam().flag);
    EXPECT_TRUE(control<QAction>(f, objectName::saveAs)->isEnabled());
}

// All four combinations of box and flag.
INSTANTIATE_TEST_SUITE_P(States, LoopFlag,
                         ::testing::Values(LoopCase{false, false, false}, LoopCase{false, true, true},
                                           LoopCase{true, true, false}, LoopCase{true, false, true}));

TEST_F(WindowTest, FailedReadAfterALoopChangeLeavesSaveAsOff)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1}));
    // The header sets the box, then the only record is cut short.
    Bytes cut = animation8(2, 2, true, {7});
    cut.pop_back();
    toolkit.answer(folder.write("cut.sba", cut));
    control<QAction>(f, objectName::open)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_NE(toolkit.boxes[0].text.find("Read beyond end of file"), std::string::npos) << toolkit.boxes[0].text;
    EXPECT_TRUE(control<QCheckBox>(f, objectName::loopBox)->isChecked());
    EXPECT_TRUE(f.document().empty());
    EXPECT_EQ(enabledFrameCommands(f), Names{});
    expectAlwaysUsable(f);
    // Ctrl+S cannot reach the disabled item either.
    control<QAction>(f, objectName::saveAs)->trigger();
    EXPECT_EQ(toolkit.dialogs.size(), 1u);
}

TEST_F(WindowTest, CancelledOpenKeepsPictureAndLabelsButDisablesFrameCommands)
{
    MainWindow& f = startWith(animation8(2, 2, false, {0x21, 0x42}));
    QTest::mouseClick(control<QPushButton>(f, objectName::nextButton), Qt::LeftButton);
    ASSERT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "2/2");
    const std::string sizeText = text(control<QLabel>(f, objectName::sizeLabel));

    toolkit.cancel();
    control<QAction>(f, objectName::open)->trigger();

    ASSERT_EQ(toolkit.dialogs.size(), 1u);
    const auto& seen = toolkit.dialogs[0];
    EXPECT_EQ(seen.kind, FileDialog::Kind::Open);
    EXPECT_EQ(seen.filter, "Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp");
    EXPECT_EQ(seen.filterIndex, 1);
    EXPECT_EQ(seen.title, "Select animation to open");
    EXPECT_FALSE(seen.multiSelect);
    EXPECT_TRUE(f.document().empty());
    EXPECT_EQ(enabledFrameCommands(f), Names{});
    expectAlwaysUsable(f);
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "2/2");
    EXPECT_EQ(text(control<QLabel>(f, objectName::sizeLabel)), sizeText);
    EXPECT_EQ(text(control<QLabel>(f, objectName::dimensionsLabel)), "2x2");
    EXPECT_EQ(codeOnShow(), 0x42);
    EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(WindowTest, OpenThroughTheDialogReadsTheChosenFile)
{
    MainWindow& f = start();
    const std::string name = folder.write("chosen.sba", animation8(5, 1, false, {9, 8, 7}));
    toolkit.answer(name);
    control<QAction>(f, objectName::open)->trigger();
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/3");
    EXPECT_EQ(text(control<QLabel>(f, objectName::dimensionsLabel)), "5x1");
    EXPECT_EQ(codeOnShow(), 9);
    EXPECT_EQ(f.openDialog().fileName, name);
    EXPECT_EQ(enabledFrameCommands(f), manyFrameCommands);
}

TEST_F(WindowTest, PreviousAndNextWrapAround)
{
    MainWindow& f = startWith(animation8(1, 1, false, {10, 20, 30}));
    const std::vector<std::pair<QPushButton*, std::pair<const char*, std::uint8_t>>> steps{
        {control<QPushButton>(f, objectName::nextButton), {"2/3", 20}},
        {control<QPushButton>(f, objectName::nextButton), {"3/3", 30}},
        {control<QPushButton>(f, objectName::nextButton), {"1/3", 10}},
        {control<QPushButton>(f, objectName::previousButton), {"3/3", 30}},
        {control<QPushButton>(f, objectName::previousButton), {"2/3", 20}}};
    for (const auto& [button, expected] : steps) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), expected.first);
        EXPECT_EQ(codeOnShow(), expected.second);
    }
}

TEST_F(WindowTest, DeletingDownToOneFrame)
{
    const Bytes file = animation8(2, 2, false, {1, 2, 3});
    MainWindow& f = startWith(file);
    QTest::mouseClick(control<QPushButton>(f, objectName::nextButton), Qt::LeftButton);  // frame 2 of 3
    ASSERT_FALSE(control<QAction>(f, objectName::saveAs)->isEnabled());

    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "2/2");
    EXPECT_EQ(codeOnShow(), 3);
    // Each record is its 4-byte head and 2 coded bytes.
    EXPECT_EQ(text(control<QLabel>(f, objectName::sizeLabel)), "2/" + std::to_string(file.size() - 6) + "b");
    EXPECT_EQ(enabledFrameCommands(f), with(manyFrameCommands, objectName::saveAs));

    control<QAction>(f, objectName::deleteFrame)->trigger();
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/1");
    EXPECT_EQ(codeOnShow(), 1);
    EXPECT_EQ(enabledFrameCommands(f), with(oneFrameCommands, objectName::saveAs));
    expectAlwaysUsable(f);
    // The last frame stays.
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_EQ(f.document().frameCount(), 1);
}

TEST_F(WindowTest, SaveAsWritesTheAnimationUnchanged)
{
    const Bytes file = animation8(3, 2, true, {0x33, 0x44});
    MainWindow& f = startWith(file);
    // An export leaves a picture's name in the save dialog; Save as proposes the animation's own all the same.
    toolkit.answer(folder.path("anim[1].bmp"), 1);
    control<QAction>(f, objectName::exportFrame)->trigger();
    ASSERT_EQ(f.saveDialog().fileName, folder.path("anim[1].bmp"));
    toolkit.dialogs.clear();
    toolkit.answer(folder.path("copy"), 2);
    control<QAction>(f, objectName::saveAs)->trigger();

    ASSERT_EQ(toolkit.dialogs.size(), 1u);
    const auto& seen = toolkit.dialogs[0];
    EXPECT_EQ(seen.kind, FileDialog::Kind::Save);
    EXPECT_EQ(seen.filter, "Bitmap (*.bmp)|*.bmp|Animations (*.sba)|*.sba");
    EXPECT_EQ(seen.filterIndex, 2);
    EXPECT_EQ(seen.defaultExt, "sba");
    EXPECT_EQ(seen.fileName, folder.path("anim.sba"));
    EXPECT_EQ(seen.title, "");
    EXPECT_EQ(readFile(folder.path("copy.sba")), file);
    EXPECT_EQ(f.saveDialog().fileName, folder.path("copy.sba"));
    EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(WindowTest, SaveAsWritesTheBoxAsLoopFlag)
{
    MainWindow& f = startWith(animation8(3, 2, true, {0x33, 0x44}));
    QTest::mouseClick(control<QCheckBox>(f, objectName::loopBox), Qt::LeftButton);
    toolkit.answer(folder.path("plain.sba"), 2);
    control<QAction>(f, objectName::saveAs)->trigger();
    EXPECT_EQ(readFile(folder.path("plain.sba")), animation8(3, 2, false, {0x33, 0x44}));
}

TEST_F(WindowTest, FailedSaveShowsItsErrorAndChangesNothing)
{
    MainWindow& f = startWith(animation8(3, 2, true, {0x33, 0x44}));
    const std::string target = folder.path("no such folder/out.sba");
    toolkit.answer(target, 2);
    control<QAction>(f, objectName::saveAs)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
    EXPECT_NE(toolkit.boxes[0].text.find(target), std::string::npos) << toolkit.boxes[0].text;
    EXPECT_TRUE(toolkit.boxes[0].mainWindowShown);
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/2");
    EXPECT_EQ(enabledFrameCommands(f), with(manyFrameCommands, objectName::saveAs));
}

TEST_F(WindowTest, CancelledSaveWritesNothing)
{
    MainWindow& f = startWith(animation8(3, 2, true, {0x33}));
    toolkit.cancel();
    control<QAction>(f, objectName::saveAs)->trigger();
    EXPECT_EQ(toolkit.dialogs.size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("")), {}), 1);
    EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(WindowTest, SmallFrameSitsCentredInThePictureArea)
{
    MainWindow& f = startWith(animation8(101, 80, false, {0xE0}));  // pure red
    EXPECT_EQ(text(control<QLabel>(f, objectName::dimensionsLabel)), "101x80");
    const Picture& picture = f.pictureOnShow();
    ASSERT_EQ(picture.width(), 101);
    ASSERT_EQ(picture.height(), 80);

    const QImage shown = control<QWidget>(f, objectName::picture)->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(128, 128));
    const QRgb red = qRgb(255, 0, 0);
    // (128 - 101) / 2 = 13 columns left, (128 - 80) / 2 = 24 rows above.
    EXPECT_EQ(shown.pixel(13, 24), red);
    EXPECT_EQ(shown.pixel(113, 103), red);
    EXPECT_NE(shown.pixel(12, 24), red);
    EXPECT_NE(shown.pixel(13, 23), red);
    EXPECT_NE(shown.pixel(114, 103), red);
    EXPECT_NE(shown.pixel(113, 104), red);
}

TEST_F(WindowTest, ControlsHaveTheirDesignedPlaces)
{
    MainWindow& f = start();
    EXPECT_EQ(f.centralWidget()->size(), QSize(127, 230));
    EXPECT_EQ(control<QWidget>(f, objectName::picture)->geometry(), QRect(0, 0, 128, 128));
    EXPECT_EQ(control<QPushButton>(f, objectName::stopButton)->geometry(), QRect(24, 130, 25, 20));
    EXPECT_EQ(control<QPushButton>(f, objectName::playButton)->geometry(),
              control<QPushButton>(f, objectName::stopButton)->geometry());
    EXPECT_EQ(control<QCheckBox>(f, objectName::loopBox)->geometry(), QRect(-1, 214, 60, 17));
    EXPECT_TRUE(control<QPushButton>(f, objectName::previousButton)->font().bold());
    EXPECT_TRUE(control<QPushButton>(f, objectName::nextButton)->font().bold());
    EXPECT_EQ(control<QPushButton>(f, objectName::previousButton)->geometry(), QRect(0, 130, 25, 20));
    EXPECT_EQ(control<QPushButton>(f, objectName::nextButton)->geometry(), QRect(48, 130, 25, 20));
    EXPECT_EQ(control<QCheckBox>(f, objectName::loopBox)->text().toStdString(), "Loop");
    EXPECT_EQ(control<QCheckBox>(f, objectName::loopBox)->layoutDirection(), Qt::RightToLeft);
    // The play button lies over the stop button.
    EXPECT_EQ(f.centralWidget()->childAt(30, 140), control<QPushButton>(f, objectName::playButton));
    const std::vector<std::pair<QPushButton*, const char*>> hints{
        {control<QPushButton>(f, objectName::playButton), "play"},
        {control<QPushButton>(f, objectName::previousButton), "prev frame"},
        {control<QPushButton>(f, objectName::nextButton), "next frame"},
        {control<QPushButton>(f, objectName::stopButton), "stop"}};
    for (const auto& [button, hint] : hints)
        EXPECT_EQ(button->toolTip().toStdString(), hint);
    // Tab order: previous, next, Loop, play, stop.
    EXPECT_EQ(control<QPushButton>(f, objectName::previousButton)->nextInFocusChain(),
              control<QPushButton>(f, objectName::nextButton));
    EXPECT_EQ(control<QPushButton>(f, objectName::nextButton)->nextInFocusChain(),
              control<QCheckBox>(f, objectName::loopBox));
    EXPECT_EQ(control<QCheckBox>(f, objectName::loopBox)->nextInFocusChain(),
              control<QPushButton>(f, objectName::playButton));
    EXPECT_EQ(control<QPushButton>(f, objectName::playButton)->nextInFocusChain(),
              control<QPushButton>(f, objectName::stopButton));

    // Every control is found by its designed name; the captions of the fixed labels.
    const std::vector<std::pair<const char*, const char*>> controls{
        {objectName::sizeCaption, "Size:"},   {objectName::dimensionsCaption, "WxH:"},
        {objectName::frameCaption, "Frame:"}, {objectName::dimensionsLabel, ""},
        {objectName::sizeLabel, ""},          {objectName::frameLabel, ""},
        {objectName::picture, nullptr},       {objectName::coloursCaption, "Colors:"},
        {objectName::coloursLabel, ""},       {objectName::stopButton, nullptr},
        {objectName::previousButton, "<"},    {objectName::nextButton, ">"},
        {objectName::loopBox, "Loop"},        {objectName::playButton, nullptr}};
    for (const auto& [name, caption] : controls) {
        QWidget* widget = control<QWidget>(f, name);
        EXPECT_EQ(f.findChild<QWidget*>(QLatin1String(name)), widget) << name;
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text().toStdString(), caption) << name;
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget);
                   button != nullptr && caption != nullptr) {
            EXPECT_EQ(button->text().toStdString(), caption) << name;
        }
    }

    const std::vector<std::tuple<QAction*, const char*, QKeySequence, const char*>> items{
        {control<QAction>(f, objectName::newCf62), "New CF62", QKeySequence(Qt::CTRL | Qt::Key_N),
         "Create new animation"},
        {control<QAction>(f, objectName::newMc60), "New MC60", QKeySequence(Qt::CTRL | Qt::Key_M), ""},
        {control<QAction>(f, objectName::open), "Open", QKeySequence(Qt::CTRL | Qt::Key_O), ""},
        {control<QAction>(f, objectName::save), "Save", QKeySequence(Qt::CTRL | Qt::Key_S), ""},
        {control<QAction>(f, objectName::saveAs), "Save as", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         "Save current animation"},
        {control<QAction>(f, objectName::quit), "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), ""},
        {control<QAction>(f, objectName::addFrame), "Add frame after current", QKeySequence(Qt::Key_Insert), ""},
        {control<QAction>(f, objectName::deleteFrame), "Del current frame", QKeySequence(Qt::Key_Delete), ""},
        {control<QAction>(f, objectName::exportFrame), "Export frame", QKeySequence(), ""},
        {control<QAction>(f, objectName::exportAllFrames), "Export all frames", QKeySequence(), ""},
        {control<QAction>(f, objectName::about), "@", QKeySequence(), ""}};
    for (const auto& [action, caption, shortcut, hint] : items) {
        EXPECT_EQ(action->text().toStdString(), caption);
        EXPECT_EQ(action->shortcut(), shortcut) << caption;
        EXPECT_EQ(f.findChild<QAction*>(action->objectName()), action) << caption;
        // Qt falls back to the caption when an action has no tool tip of its own.
        const std::string tip = action->toolTip().toStdString();
        EXPECT_EQ(tip, *hint == '\0' ? std::string(caption) : std::string(hint)) << caption;
    }
    EXPECT_EQ(control<QMenu>(f, objectName::fileMenu)->menuAction()->toolTip().toStdString(),
              "Opens a \".sba\" animation");
    EXPECT_EQ(control<QAction>(f, objectName::fileSeparator)->objectName().toStdString(), objectName::fileSeparator);
    EXPECT_TRUE(control<QAction>(f, objectName::fileSeparator)->isSeparator());
    const QList<QAction*> bar = control<QMenuBar>(f, objectName::menuBar)->actions();
    ASSERT_EQ(bar.size(), 4);
    // Shown as "File", "Edit" and "View", each with its first letter as the mnemonic (Alt+F).
    EXPECT_EQ(bar[0]->text().toStdString(), "&File");
    EXPECT_EQ(bar[1]->text().toStdString(), "&Edit");
    EXPECT_EQ(bar[2], control<QMenu>(f, objectName::viewMenu)->menuAction());
    EXPECT_EQ(bar[2]->text().toStdString(), "&View");
    EXPECT_EQ(bar[3], control<QAction>(f, objectName::about));
}

TEST_F(WindowTest, ShortcutsActOnlyWhileTheirItemIsEnabled)
{
    MainWindow& f = start();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);  // "Save as" is off: no dialog
    EXPECT_TRUE(toolkit.dialogs.empty());

    toolkit.answer(folder.write("keyed.sba", animation8(2, 2, false, {1, 2})));
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(toolkit.dialogs.size(), 1u);
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/2");
    QTest::keyClick(&f, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(WindowTest, QuitClosesTheWindowAndAsksPlaybackToStop)
{
    MainWindow& f = start();
    QSignalSpy closed(&f, &MainWindow::closed);
    control<QAction>(f, objectName::quit)->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.playback().stopRequested());
    EXPECT_EQ(closed.count(), 1);
}

// Sends a drag carrying mime over the window and drops it; true when the window took the drag.
bool dragAndDrop(MainWindow& form, QMimeData& mime)
{
    const QPoint at(60, 60);
    // The events keep a pointer to mime, which therefore has to live through both calls; sendEvent
    // returns only after the event was handled.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    // Qt delivers a drop only where the drag was accepted on entering, so a refusal here ends the
    // attempt as it would for a real drag.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    return drop.isAccepted();
}

TEST_F(WindowTest, DroppedAnimationOpensAsOpenWould)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1}));
    const std::string name = folder.write("Dropped.SBA", animation8(4, 3, true, {0x55, 0x66}));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
    EXPECT_TRUE(dragAndDrop(f, mime));
    EXPECT_EQ(text(control<QLabel>(f, objectName::dimensionsLabel)), "4x3");
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/2");
    EXPECT_EQ(codeOnShow(), 0x55);
    EXPECT_EQ(f.openDialog().fileName, name);
    EXPECT_EQ(enabledFrameCommands(f), with(manyFrameCommands, objectName::saveAs));
    EXPECT_TRUE(toolkit.dialogs.empty());
}

TEST_F(WindowTest, DroppedFileThatFailsShowsTheError)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1}));
    // A file of no bytes, which lacks even a header.
    const std::string name = folder.write("empty.sba", {});
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
    // The drop is taken because of the name; that the content cannot be read shows only on
    // opening.
    EXPECT_TRUE(dragAndDrop(f, mime));
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
    // The animation that was open before is gone after the failure, as with a failed Open.
    EXPECT_TRUE(f.document().empty());
}

// Pictures (no animation among them) open the convert dialog instead: convert_dialog_test.cpp.
TEST_F(WindowTest, AnythingButOneLocalAnimationOrPicturesIsRefused)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1}));
    const QString sba = QString::fromStdString(folder.write("other.sba", animation8(4, 3, false, {2})));
    const QString bmp = QString::fromStdString(folder.write("picture.bmp", {'B', 'M'}));
    const std::vector<std::pair<const char*, std::function<void(QMimeData&)>>> drags{
        {"an animation among pictures",
         [&](QMimeData& m) {
             m.setUrls({QUrl::fromLocalFile(bmp), QUrl::fromLocalFile(sba)});
         }},
        {"a remote picture",
         [&](QMimeData& m) {
             m.setUrls({QUrl::fromLocalFile(bmp), QUrl("https://example.org/picture.png")});
         }},
        {"two animations",
         [&](QMimeData& m) {
             m.setUrls({QUrl::fromLocalFile(sba), QUrl::fromLocalFile(sba)});
         }},
        {"remote", [](QMimeData& m) { m.setUrls({QUrl("https://example.org/other.sba")}); }},
        {"text", [&](QMimeData& m) { m.setText(sba); }},
    };
    for (const auto& [what, fill] : drags) {
        QMimeData mime;
        fill(mime);
        EXPECT_FALSE(dragAndDrop(f, mime)) << what;
        EXPECT_EQ(text(control<QLabel>(f, objectName::dimensionsLabel)), "2x2") << what;
        EXPECT_EQ(f.document().frameCount(), 1) << what;
    }
    EXPECT_TRUE(toolkit.boxes.empty());
}

}  // namespace
}  // namespace tarvin::test
