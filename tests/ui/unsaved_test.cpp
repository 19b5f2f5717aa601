// Unsaved work: the title's marker, the question before anything drops it, Save as proposing the
// animation's own name, recent files, and what a failed open leaves on show.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "sba/sba_file.h"
#include "support/bmp_bytes.h"
#include "ui/object_names.h"
#include "ui/settings.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

// The whole title while no file is named, and the part after the dash otherwise. Message boxes
// carry a shorter caption without the version.
constexpr const char* caption = "Tarvin v1.13 by Ostrel.";

class Unsaved : public WindowTest {
protected:
    QAction* action(const char* name) const { return control<QAction>(*form, name); }
    std::string title() const { return shownTitle(*form); }
    Bytes saved() const
    {
        return animationBytes(form->document(), control<QCheckBox>(*form, objectName::loopBox)->isChecked());
    }
    // bounce.sba of three frames open, its second frame deleted: a change not saved.
    MainWindow& startChanged()
    {
        MainWindow& f = startWith(animation8(2, 2, false, {1, 2, 3}), "bounce.sba");
        control<QPushButton>(f, objectName::nextButton)->click();
        action(objectName::deleteFrame)->trigger();
        EXPECT_EQ(title(), std::string("*bounce.sba \u2014 ") + caption);
        return f;
    }
    std::vector<std::string> recentEntries() const
    {
        std::vector<std::string> out;
        for (QAction* entry : control<QMenu>(*form, objectName::recentMenu)->actions())
            out.push_back(entry->isSeparator() ? "-"
                                               : (entry->isEnabled() ? "" : "(off) ") + entry->text().toStdString());
        return out;
    }
};

TEST_F(Unsaved, TheTitleNamesTheFileAndMarksUnsavedChanges)
{
    startWith(animation8(2, 2, false, {1, 2, 3}), "bounce.sba");
    EXPECT_EQ(title(), std::string("bounce.sba \u2014 ") + caption);
    action(objectName::deleteFrame)->trigger();
    EXPECT_EQ(title(), std::string("*bounce.sba \u2014 ") + caption);
    action(objectName::undo)->trigger();
    EXPECT_EQ(title(), std::string("bounce.sba \u2014 ") + caption);
    action(objectName::redo)->trigger();
    toolkit.answer(folder.path("copy.sba"), 2);
    action(objectName::saveAs)->trigger();
    EXPECT_EQ(title(), std::string("copy.sba \u2014 ") + caption);
    EXPECT_TRUE(toolkit.saveQuestions.empty());

    // A new animation has no file: a name of its own, unsaved as it is.
    toolkit.answerFiles({folder.write("logo.bmp", support::bmp(2, 2, [](int, int) { return Colour{}; }))}, 2);
    action(objectName::newCf62)->trigger();
    EXPECT_EQ(title(), std::string("*Untitled \u2014 ") + caption);
    toolkit.answer(folder.path("logo.sba"), 2);
    action(objectName::saveAs)->trigger();
    EXPECT_EQ(title(), std::string("logo.sba \u2014 ") + caption);
}

TEST_F(Unsaved, TheQuestionShowsANameOfControlCharactersEscaped)
{
    startWith(animation8(2, 2, false, {1, 2, 3}), "\x1b[31mred.sba");
    action(objectName::deleteFrame)->trigger();
    toolkit.saveAnswers = {SaveAnswer::Cancel};
    action(objectName::quit)->trigger();
    EXPECT_EQ(toolkit.saveQuestions, std::vector<std::string>{"Tarvin by Ostrel.: Save changes to $'\\e[31mred.sba'?"});
}

// One way of leaving the animation on show. Each must ask about unsaved work first, and the tests
// below run once for each way.
struct WayOut {
    const char* name;
    std::function<void(MainWindow&)> take;
    // Quit and the close box close the window; the others go on to a file dialog of their own.
    bool closes;
};

const WayOut waysOut[] = {
    {"Quit", [](MainWindow& f) { control<QAction>(f, objectName::quit)->trigger(); }, true},
    {"CloseBox", [](MainWindow& f) { f.close(); }, true},
    {"Open", [](MainWindow& f) { control<QAction>(f, objectName::open)->trigger(); }, false},
    {"NewCF62", [](MainWindow& f) { control<QAction>(f, objectName::newCf62)->trigger(); }, false},
    {"NewMC60", [](MainWindow& f) { control<QAction>(f, objectName::newMc60)->trigger(); }, false},
};

void PrintTo(const WayOut& way, std::ostream* out)
{
    *out << way.name;
}

// Runs one way out and tells whether it went on, hiding from the tests that some ways close the
// window and others open a dialog.
class EveryWayOut : public Unsaved, public ::testing::WithParamInterface<WayOut> {
protected:
    void takeIt()
    {
        // Answers are used in the order they were queued. A test that saves first queues the name
        // for Save as before calling this, so the cancel here falls to the dialog that follows.
        if (!GetParam().closes)
            toolkit.cancel();  // the way's own dialog, which comes once the question is answered
        GetParam().take(*form);
    }
    // The window closed, or the way's own open dialog ran after the question.
    bool wentOn() const
    {
        if (GetParam().closes)
            return !form->isVisible();
        // Only the last dialog counts: after a save the list holds the Save dialog first and the
        // Open dialog behind it.
        return !toolkit.dialogs.empty() && toolkit.dialogs.back().kind == FileDialog::Kind::Open;
    }
};

TEST_P(EveryWayOut, CancelLeavesEverythingAsItWas)
{
    MainWindow& f = startChanged();
    const WindowSnapshot before = snapshotOf(f);
    const std::string titleBefore = title();
    toolkit.saveAnswers = {SaveAnswer::Cancel};
    toolkit.answers.clear();
    GetParam().take(f);
    ASSERT_EQ(toolkit.saveQuestions.size(), 1u);
    EXPECT_EQ(toolkit.saveQuestions[0], "Tarvin by Ostrel.: Save changes to bounce.sba?");
    EXPECT_TRUE(toolkit.dialogs.empty());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(snapshotOf(f) == before);
    EXPECT_EQ(title(), titleBefore);
    EXPECT_TRUE(action(objectName::undo)->isEnabled());
}

TEST_P(EveryWayOut, DiscardGoesOnWithoutSaving)
{
    startChanged();
    // The file still holds all three frames; Discard must leave these bytes alone although the
    // document has only two.
    const Bytes onDisk = readFile(folder.path("bounce.sba"));
    toolkit.saveAnswers = {SaveAnswer::Discard};
    takeIt();
    EXPECT_EQ(toolkit.saveQuestions.size(), 1u);
    EXPECT_TRUE(wentOn());
    EXPECT_EQ(readFile(folder.path("bounce.sba")), onDisk);
    // No Save dialog may show up here: closing needs no dialog at all, the other ways just their
    // own.
    EXPECT_EQ(toolkit.dialogs.size(), GetParam().closes ? 0u : 1u);
}

TEST_P(EveryWayOut, SaveRunsSaveAsWithItsOwnNameThenGoesOn)
{
    startChanged();
    // Read beforehand, because going on may replace or drop the document that these bytes come
    // from.
    const Bytes changed = saved();
    toolkit.saveAnswers = {SaveAnswer::Save};
    toolkit.answer(folder.path("bounce.sba"), 2);
    takeIt();
    ASSERT_GE(toolkit.dialogs.size(), 1u);
    EXPECT_EQ(toolkit.dialogs[0].kind, FileDialog::Kind::Save);
    // The toolkit records the name a dialog opens with, so this checks the proposal and not the
    // answer.
    EXPECT_EQ(toolkit.dialogs[0].fileName, folder.path("bounce.sba"));
    EXPECT_EQ(readFile(folder.path("bounce.sba")), changed);
    EXPECT_TRUE(wentOn());
}

// Tries the same way twice on one window, first with the Save dialog cancelled and then with a
// save that fails. Neither may lose the change or go on.
TEST_P(EveryWayOut, ASaveThatIsCancelledOrFailsDropsNothing)
{
    MainWindow& f = startChanged();
    const WindowSnapshot before = snapshotOf(f);
    // One answer for each of the two attempts.
    toolkit.saveAnswers = {SaveAnswer::Save, SaveAnswer::Save};
    toolkit.cancel();
    GetParam().take(f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(snapshotOf(f) == before);
    // Just the Save dialog; a second one would mean that the way went on despite the cancel.
    EXPECT_EQ(toolkit.dialogs.size(), 1u);

    // The folder does not exist, so the file cannot be written.
    toolkit.answer(folder.path("no such folder/bounce.sba"), 2);
    GetParam().take(f);
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
    EXPECT_NE(toolkit.boxes[0].text.find("no such folder"), std::string::npos);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(snapshotOf(f) == before);
    // One Save dialog for each attempt and still no Open dialog.
    EXPECT_EQ(toolkit.dialogs.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryWayOut, ::testing::ValuesIn(waysOut),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Unsaved, NothingIsAskedWhenNothingIsUnsaved)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2, 3}), "bounce.sba");
    toolkit.cancel();
    action(objectName::open)->trigger();
    f.openAnimation(folder.path("bounce.sba"));
    action(objectName::deleteFrame)->trigger();
    action(objectName::undo)->trigger();
    QTest::mouseClick(control<QPushButton>(f, objectName::playButton), Qt::LeftButton);
    action(objectName::quit)->trigger();
    EXPECT_TRUE(toolkit.saveQuestions.empty());
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Unsaved, ANewAnimationIsUnsavedUntilSaved)
{
    MainWindow& f = start();
    const std::string logo = folder.write("logo.bmp", support::bmp(4, 4, [](int, int) { return Colour{9, 9, 9}; }));
    toolkit.answerFiles({logo}, 2);
    action(objectName::newCf62)->trigger();
    ASSERT_EQ(f.document().frameCount(), 1);
    toolkit.saveAnswers = {SaveAnswer::Cancel};
    action(objectName::quit)->trigger();
    EXPECT_EQ(toolkit.saveQuestions, std::vector<std::string>{"Tarvin by Ostrel.: Save changes to the new animation?"});
    EXPECT_TRUE(f.isVisible());

    // Save as proposes the first picture's name as an animation.
    toolkit.answer(folder.path("logo.sba"), 2);
    action(objectName::saveAs)->trigger();
    EXPECT_EQ(toolkit.dialogs.back().fileName, folder.path("logo.sba"));
    action(objectName::quit)->trigger();
    EXPECT_EQ(toolkit.saveQuestions.size(), 1u);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Unsaved, AFileOpenedAfterANewAnimationIsSaved)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2, 3}), "bounce.sba");
    const std::string logo = folder.write("logo.bmp", support::bmp(4, 4, [](int, int) { return Colour{9, 9, 9}; }));
    toolkit.answerFiles({logo}, 2);
    action(objectName::newCf62)->trigger();
    ASSERT_EQ(f.document().frameCount(), 1);

    toolkit.saveAnswers = {SaveAnswer::Discard};
    toolkit.answer(folder.path("bounce.sba"), 2);
    action(objectName::open)->trigger();
    ASSERT_EQ(f.document().frameCount(), 3);
    EXPECT_EQ(title(), std::string("bounce.sba \u2014 ") + caption);
    action(objectName::quit)->trigger();
    EXPECT_EQ(toolkit.saveQuestions.size(), 1u);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Unsaved, SaveAsKeepsCtrlShiftSAndProposesTheLastNameSavedTo)
{
    MainWindow& f = startChanged();
    EXPECT_EQ(action(objectName::saveAs)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    toolkit.answer(folder.path("second.sba"), 2);
    action(objectName::saveAs)->trigger();
    // An export in between leaves a picture's name behind; it is never proposed for the animation.
    toolkit.answer(folder.path("frame9.bmp"), 1);
    action(objectName::exportFrame)->trigger();
    toolkit.cancel();
    action(objectName::saveAs)->trigger();
    EXPECT_EQ(toolkit.dialogs.back().fileName, folder.path("second.sba"));
    EXPECT_EQ(toolkit.dialogs.back().filterIndex, 2);
    EXPECT_TRUE(std::filesystem::exists(folder.path("frame9.bmp")));
    EXPECT_EQ(f.document().frameCount(), 2);
}

TEST_F(Unsaved, RecentFilesListTheLastEightOpenedOrSaved)
{
    MainWindow& f = start();
    EXPECT_EQ(recentEntries(), (std::vector<std::string>{"-", "(off) Clear list"}));
    std::vector<std::string> names;
    for (int k = 0; k < 10; ++k) {
        names.push_back(folder.write("a" + std::to_string(k) + ".sba", animation8(1, 1, false, {1})));
        f.openAnimation(names.back());
    }
    f.openAnimation(names[5]);  // again: to the top, not twice
    toolkit.answer(folder.path("saved.sba"), 2);
    action(objectName::saveAs)->setEnabled(true);
    action(objectName::saveAs)->trigger();
    std::filesystem::remove(names[9]);
    form.reset();

    MainWindow& again = start();
    std::vector<std::string> expected;
    int k = 1;
    for (const std::string& name :
         {folder.path("saved.sba"), names[5], names[9], names[8], names[7], names[6], names[4], names[3]}) {
        const bool gone = name == names[9];
        expected.push_back((gone ? "(off) " : "") + std::to_string(k++) + " " + name);
    }
    expected.push_back("-");
    expected.push_back("Clear list");
    EXPECT_EQ(recentEntries(), expected);

    control<QAction>(again, "RecentFile3")->setEnabled(true);
    control<QAction>(again, "RecentFile2")->trigger();
    EXPECT_EQ(again.openDialog().fileName, names[5]);
    EXPECT_EQ(text(control<QLabel>(again, objectName::frameLabel)), "1/1");

    action(objectName::clearRecent)->trigger();
    EXPECT_EQ(recentEntries(), (std::vector<std::string>{"-", "(off) Clear list"}));
    EXPECT_TRUE(ProgramSettings().value(QLatin1String(recentFilesKey)).toStringList().isEmpty());
}

TEST_F(Unsaved, AFailedOpenClearsThePictureAndTheFrameValues)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2}));
    ASSERT_FALSE(f.pictureOnShow().isNull());
    toolkit.answer(folder.path("missing.sba"));
    action(objectName::open)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_TRUE(f.document().empty());
    EXPECT_TRUE(f.pictureOnShow().isNull());
    EXPECT_EQ(text(control<QLabel>(f, objectName::sizeLabel)), "");
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "");
    EXPECT_EQ(title(), caption);
    const QImage shown = control<QWidget>(f, objectName::picture)->grab().toImage();
    EXPECT_EQ(shown.pixel(10, 10), shown.pixel(64, 64));
}

}  // namespace
}  // namespace tarvin::test
