// Undo and redo of every change to the document, checked byte for byte against the file it would save.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "sba/sba_file.h"
#include "support/bmp_bytes.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class Undo : public WindowTest {
public:
    // "Add frame after current" with count red pictures chosen.
    void addRedPictures(int count)
    {
        const std::string red = picture("red.bmp", 3, 2, Colour{255, 0, 0});
        toolkit.answerFiles(std::vector<std::string>(static_cast<std::size_t>(count), red), 2);
        action(objectName::addFrame)->trigger();
    }

protected:
    QAction* action(const char* name) const { return control<QAction>(*form, name); }
    bool loopBox() const { return control<QCheckBox>(*form, objectName::loopBox)->isChecked(); }
    // What Save as would write now.
    Bytes saved() const { return animationBytes(form->document(), loopBox()); }
    std::string label(const char* name) const { return text(control<QLabel>(*form, name)); }
    // The labels and the picture, which must follow the document back and forth.
    std::vector<std::string> shown() const
    {
        return {label(objectName::sizeLabel), label(objectName::frameLabel), label(objectName::coloursLabel),
                std::to_string(codeOnShow())};
    }
    std::string picture(const std::string& name, int width, int height, Colour colour)
    {
        return folder.write(name, support::bmp(width, height, [colour](int, int) { return colour; }));
    }
};

// One way to change the document. The name becomes the suffix of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct ChangeCase {
    const char* name;
    // The fixture is passed along with the window because adding pictures needs its folder and its
    // queued answers.
    std::function<void(Undo&, MainWindow&)> change;
    // The part after "Undo " or "Redo "; both menu items must name the change alike.
    const char* undoText;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class EachChange : public Undo, public ::testing::WithParamInterface<ChangeCase> { };

TEST_P(EachChange, UndoRestoresTheBytesAndRedoTheChange)
{
    MainWindow& f = startWith(animation8(3, 2, false, {10, 20, 30, 40}));
    QTest::mouseClick(control<QPushButton>(f, objectName::nextButton), Qt::LeftButton);  // frame 2
    const Bytes before = saved();
    const std::vector<std::string> shownBefore = shown();
    EXPECT_FALSE(action(objectName::undo)->isEnabled());

    GetParam().change(*this, f);
    const Bytes after = saved();
    const std::vector<std::string> shownAfter = shown();
    ASSERT_NE(after, before);
    ASSERT_TRUE(action(objectName::undo)->isEnabled());
    EXPECT_EQ(action(objectName::undo)->text().toStdString(), std::string("Undo ") + GetParam().undoText);

    for (int round = 0; round < 2; ++round) {
        action(objectName::undo)->trigger();
        EXPECT_EQ(saved(), before) << "round " << round;
        EXPECT_EQ(shown(), shownBefore) << "round " << round;
        EXPECT_FALSE(action(objectName::undo)->isEnabled());
        EXPECT_EQ(action(objectName::redo)->text().toStdString(), std::string("Redo ") + GetParam().undoText);
        action(objectName::redo)->trigger();
        EXPECT_EQ(saved(), after) << "round " << round;
        EXPECT_EQ(shown(), shownAfter) << "round " << round;
    }
    EXPECT_TRUE(toolkit.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EachChange,
    ::testing::Values(
        ChangeCase{"Delete", [](Undo&, MainWindow& f) { control<QAction>(f, objectName::deleteFrame)->trigger(); },
                   "Delete frame 2"},
        ChangeCase{"Duplicate",
                   [](Undo&, MainWindow& f) { control<QAction>(f, objectName::duplicateFrame)->trigger(); },
                   "Duplicate frame 2"},
        ChangeCase{"MoveRight", [](Undo&, MainWindow& f) { control<QAction>(f, objectName::moveRight)->trigger(); },
                   "Move frame 2"},
        ChangeCase{"MoveLeft", [](Undo&, MainWindow& f) { control<QAction>(f, objectName::moveLeft)->trigger(); },
                   "Move frame 2"},
        ChangeCase{
            "Loop",
            [](Undo&, MainWindow& f) { QTest::mouseClick(control<QCheckBox>(f, objectName::loopBox), Qt::LeftButton); },
            "Loop on"},
        ChangeCase{"AddTwo", [](Undo& test, MainWindow&) { test.addRedPictures(2); }, "Add 2 frames"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Undo, ManyStepsBackAndForwardEachGiveTheirBytes)
{
    MainWindow& f = startWith(animation8(2, 2, true, {1, 2, 3, 4, 5}));
    std::vector<Bytes> states{saved()};
    const std::vector<const char*> steps{objectName::deleteFrame, objectName::moveRight, objectName::duplicateFrame,
                                         objectName::moveLeft, objectName::deleteFrame};
    for (const char* step : steps) {
        action(step)->trigger();
        states.push_back(saved());
    }
    QTest::mouseClick(control<QCheckBox>(f, objectName::loopBox), Qt::LeftButton);
    states.push_back(saved());
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(saved(), states[k - 1]) << "undo to " << k - 1;
    }
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    for (std::size_t k = 1; k < states.size(); ++k) {
        if (k % 2 == 0)
            QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(saved(), states[k]) << "redo to " << k;
    }
}

TEST_F(Undo, ThePaletteGoesBackWithTheFramesThatAddedItsColours)
{
    MainWindow& f = start();
    toolkit.answerFiles({picture("a.bmp", 8, 8, Colour{10, 20, 30})}, 2);
    action(objectName::newMc60)->trigger();
    ASSERT_EQ(f.document().palette().size(), 1u);
    const Bytes before = saved();
    toolkit.answerFiles({picture("b.bmp", 8, 8, Colour{200, 100, 50})}, 2);
    action(objectName::addFrame)->trigger();
    ASSERT_EQ(f.document().palette().size(), 2u);
    EXPECT_EQ(label(objectName::coloursLabel), "2");
    const Bytes after = saved();

    action(objectName::undo)->trigger();
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(f.document().palette().size(), 1u);
    EXPECT_EQ(label(objectName::coloursLabel), "1");
    action(objectName::redo)->trigger();
    EXPECT_EQ(saved(), after);
    EXPECT_EQ(label(objectName::coloursLabel), "2");
}

TEST_F(Undo, OpeningOrMakingAnAnimationStartsANewHistory)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2, 3}));
    action(objectName::deleteFrame)->trigger();
    ASSERT_TRUE(action(objectName::undo)->isEnabled());
    f.openAnimation(folder.write("other.sba", animation8(2, 2, false, {4, 5})));
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    EXPECT_FALSE(action(objectName::redo)->isEnabled());

    action(objectName::deleteFrame)->trigger();
    toolkit.answerFiles({picture("p.bmp", 2, 2, Colour{1, 2, 3})}, 2);
    action(objectName::newCf62)->trigger();
    EXPECT_EQ(f.document().frameCount(), 1);
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    EXPECT_EQ(action(objectName::undo)->text().toStdString(), "Undo");
}

TEST_F(Undo, PlaybackAndSteppingAreNoChange)
{
    MainWindow& f = startWith(animation8(1, 1, false, {1, 2, 3}));
    QTest::mouseClick(control<QPushButton>(f, objectName::playButton), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(f, objectName::nextButton), Qt::LeftButton);
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
}

TEST_F(Undo, ANewChangeAfterAnUndoDropsWhatCouldBeRedone)
{
    startWith(animation8(1, 1, false, {1, 2, 3}));
    action(objectName::deleteFrame)->trigger();
    action(objectName::undo)->trigger();
    ASSERT_TRUE(action(objectName::redo)->isEnabled());
    action(objectName::duplicateFrame)->trigger();
    EXPECT_FALSE(action(objectName::redo)->isEnabled());
    EXPECT_EQ(action(objectName::undo)->text().toStdString(), "Undo Duplicate frame 1");
}

TEST_F(Undo, EditMenuItemsAndKeys)
{
    start();
    EXPECT_EQ(action(objectName::undo)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The window's own keys first, then whatever else the platform's standard keys for it are.
    const QList<QKeySequence> redo = action(objectName::redo)->shortcuts();
    EXPECT_EQ(redo.mid(0, 2), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                   QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    for (const QKeySequence& standard : QKeySequence::keyBindings(QKeySequence::Redo))
        EXPECT_TRUE(redo.contains(standard)) << standard.toString().toStdString();
    const QList<QAction*> edit = control<QMenu>(*form, objectName::editMenu)->actions();
    EXPECT_TRUE(edit.contains(action(objectName::undo)));
    EXPECT_TRUE(edit.contains(action(objectName::redo)));
}

}  // namespace
}  // namespace tarvin::test
