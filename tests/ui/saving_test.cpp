// Save and Save as: Save writes the animation's own file, Save as asks before it replaces another file;
// and the keys of the commands, the window's own with the platform's standard ones.

#include <QAction>
#include <QTest>
#include <filesystem>

#include "support/bmp_bytes.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class Saving : public WindowTest {
protected:
    QAction* action(const char* name) const { return control<QAction>(*form, name); }
    std::string title() const { return shownTitle(*form); }
};

TEST_F(Saving, SaveAsAsksBeforeItReplacesAnotherFile)
{
    MainWindow& f = startWith(animation8(1, 1, false, {1, 2}), "anim.sba");
    action(objectName::deleteFrame)->trigger();
    const Bytes theirs = animation8(1, 1, true, {7});
    const std::string other = folder.write("other.sba", theirs);
    const auto saveAs = [&](const std::string& target) {
        toolkit.answer(target, 2);
        action(objectName::saveAs)->trigger();
    };

    // No: the other file stays, and the window's file is still its own, unsaved.
    toolkit.replaceAnswers = {false};
    saveAs(other);
    ASSERT_EQ(toolkit.replaceQuestions.size(), 1u);
    EXPECT_EQ(toolkit.replaceQuestions[0], "Tarvin by Ostrel.: " + other + " already exists.\n\rReplace it?");
    EXPECT_EQ(readFile(other), theirs);
    EXPECT_EQ(title(), "*anim.sba \u2014 Tarvin v1.13 by Ostrel.");
    EXPECT_TRUE(toolkit.yesNoQuestions.empty());

    // Yes replaces it, and it becomes the window's file.
    toolkit.replaceAnswers = {true};
    saveAs(other);
    EXPECT_EQ(toolkit.replaceQuestions.size(), 2u);
    EXPECT_EQ(f.document().frameCount(), 1);
    EXPECT_NE(readFile(other), theirs);
    EXPECT_EQ(title(), "other.sba \u2014 Tarvin v1.13 by Ostrel.");

    // Its own file again, and a name where nothing is: no question.
    action(objectName::saveAs)->setEnabled(true);
    saveAs(other);
    action(objectName::saveAs)->setEnabled(true);
    saveAs(folder.path("new.sba"));
    EXPECT_EQ(toolkit.replaceQuestions.size(), 2u);
    EXPECT_EQ(readFile(folder.path("new.sba")), readFile(other));
    EXPECT_TRUE(toolkit.boxes.empty());
}

// Save writes the file the animation came from, without a dialog; a new animation has none, so Save asks
// for a name as Save as does. Save is offered exactly when Save as is.
TEST_F(Saving, SaveWritesTheAnimationsOwnFileInPlace)
{
    MainWindow& f = startWith(animation8(1, 1, false, {1, 2, 3}), "anim.sba");
    EXPECT_FALSE(action(objectName::save)->isEnabled());
    action(objectName::deleteFrame)->trigger();
    EXPECT_TRUE(action(objectName::save)->isEnabled());
    action(objectName::save)->trigger();
    EXPECT_TRUE(toolkit.dialogs.empty());
    EXPECT_TRUE(toolkit.replaceQuestions.empty());
    EXPECT_EQ(readFile(folder.path("anim.sba")), animation8(1, 1, false, {2, 3}));
    EXPECT_EQ(title(), "anim.sba \u2014 Tarvin v1.13 by Ostrel.");
    // Saving changes nothing else in the window: Save stays offered, as Save as does.
    EXPECT_EQ(action(objectName::save)->isEnabled(), action(objectName::saveAs)->isEnabled());

    // Changed by another program meanwhile: asked first, as Save as over it asks.
    action(objectName::deleteFrame)->trigger();
    folder.write("anim.sba", animation8(1, 1, true, {9}));
    action(objectName::save)->trigger();
    ASSERT_EQ(toolkit.yesNoQuestions.size(), 1u);
    EXPECT_NE(toolkit.yesNoQuestions[0].find("changed since it was read"), std::string::npos);
    EXPECT_EQ(readFile(folder.path("anim.sba")), animation8(1, 1, true, {9}));

    const std::string logo = folder.write("logo.bmp", support::bmp(4, 4, [](int, int) { return Colour{9, 9, 9}; }));
    toolkit.answerFiles({logo}, 2);
    action(objectName::newCf62)->trigger();
    ASSERT_EQ(f.document().frameCount(), 1);
    toolkit.answer(folder.path("logo.sba"), 2);
    action(objectName::save)->trigger();
    ASSERT_EQ(toolkit.dialogs.size(), 2u);
    EXPECT_EQ(toolkit.dialogs.back().kind, FileDialog::Kind::Save);
    EXPECT_EQ(toolkit.dialogs.back().fileName, folder.path("logo.sba"));
    EXPECT_TRUE(std::filesystem::exists(folder.path("logo.sba")));
}

// Each command with a standard key has every key the platform gives it, after the window's own.
TEST_F(Saving, CommandsHaveThePlatformsStandardKeys)
{
    start();
    const std::vector<std::tuple<const char*, QKeySequence::StandardKey, QKeySequence>> commands{
        {objectName::newCf62, QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {objectName::open, QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {objectName::save, QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {objectName::saveAs, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {objectName::quit, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {objectName::deleteFrame, QKeySequence::Delete, QKeySequence(Qt::Key_Delete)},
        {objectName::undo, QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {objectName::redo, QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {objectName::zoomIn, QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {objectName::zoomOut, QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)}};
    for (const auto& [name, standard, own] : commands) {
        const QList<QKeySequence> keys = action(name)->shortcuts();
        EXPECT_EQ(action(name)->shortcut(), own) << name;
        for (const QKeySequence& key : QKeySequence::keyBindings(standard))
            EXPECT_TRUE(keys.contains(key)) << name << " lacks " << key.toString().toStdString();
    }
    // Ctrl+W, which closes a desktop's window, still quits.
    EXPECT_TRUE(action(objectName::quit)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
}

// The keys themselves: Ctrl+S saves, Ctrl+Q quits.
TEST_F(Saving, CtrlSSavesAndCtrlQQuits)
{
    MainWindow& f = startWith(animation8(1, 1, false, {1, 2}), "anim.sba");
    action(objectName::deleteFrame)->trigger();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(toolkit.dialogs.empty());
    EXPECT_EQ(readFile(folder.path("anim.sba")), animation8(1, 1, false, {2}));
    QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace tarvin::test
