// The keys people reach for: the menus' mnemonics and F10, Space, the arrows, Home and End, Tab over
// the controls, Escape on the about window.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "ui/about_window.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class Keys : public WindowTest {
protected:
    // Five frames of codes 10 to 50, the window active so that its shortcuts reach it.
    MainWindow& startActive(int frames = 5)
    {
        std::vector<std::uint8_t> codes;
        for (int k = 1; k <= frames; ++k)
            codes.push_back(static_cast<std::uint8_t>(10 * k));
        MainWindow& f = startWith(animation8(2, 2, false, codes));
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, key, modifiers);
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(*form, name); }
};

TEST_F(Keys, MnemonicsAndF10OpenTheMenus)
{
    MainWindow& f = startActive();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* menu;
    };
    for (const Case& c : {Case{Qt::Key_F, Qt::AltModifier, objectName::fileMenu},
                          Case{Qt::Key_E, Qt::AltModifier, objectName::editMenu},
                          Case{Qt::Key_V, Qt::AltModifier, objectName::viewMenu},
                          Case{Qt::Key_F10, Qt::NoModifier, objectName::fileMenu}}) {
        // Pressed only: what follows goes to the menu that opened.
        QTest::keyPress(&f, c.key, c.modifiers);
        auto* menu = control<QMenu>(f, c.menu);
        EXPECT_EQ(QApplication::activePopupWidget(), menu) << c.menu;
        menu->close();
        QTest::keyRelease(&f, c.key, c.modifiers);
    }
}

TEST_F(Keys, ArrowsHomeAndEndStepThroughTheFrames)
{
    MainWindow& f = startActive();
    struct Step {
        Qt::Key key;
        int current;
    };
    // From the first frame: the arrows wrap round as the buttons do.
    for (const Step& s : {Step{Qt::Key_Right, 1}, Step{Qt::Key_Right, 2}, Step{Qt::Key_Left, 1}, Step{Qt::Key_End, 4},
                          Step{Qt::Key_Right, 0}, Step{Qt::Key_Left, 4}, Step{Qt::Key_Home, 0}}) {
        press(s.key);
        EXPECT_EQ(f.document().currentFrame(), s.current) << QKeySequence(s.key).toString().toStdString();
        EXPECT_EQ(codeOnShow(), 10 * (s.current + 1));
        EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), std::to_string(s.current + 1) + "/5");
    }
    // With one frame there is nothing to step to, as the buttons are disabled.
    form.reset();
    MainWindow& one = startActive(1);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_End, Qt::Key_Space}) {
        press(key);
        EXPECT_EQ(one.document().currentFrame(), 0);
        EXPECT_FALSE(one.playback().isPlaying());
    }
}

TEST_F(Keys, SpacePlaysAndStopsButAFocusedControlKeepsIt)
{
    MainWindow& f = startActive();
    press(Qt::Key_Space);
    EXPECT_TRUE(f.playback().isPlaying());
    EXPECT_TRUE(button(objectName::playButton)->isHidden());
    runOutPause();
    press(Qt::Key_Space);
    EXPECT_FALSE(button(objectName::playButton)->isHidden());
    EXPECT_TRUE(f.playback().stopRequested());
    // The frame due next still shows, then playback ends.
    for (int k = 0; k < 3 && f.playback().isPlaying(); ++k)
        runOutPause();
    ASSERT_FALSE(f.playback().isPlaying());

    // On the Loop box Space ticks it; on the next button it clicks that.
    auto* loop = control<QCheckBox>(f, objectName::loopBox);
    loop->setFocus();
    press(Qt::Key_Space);
    EXPECT_TRUE(loop->isChecked());
    EXPECT_FALSE(f.playback().isPlaying());
    const int before = f.document().currentFrame();
    button(objectName::nextButton)->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(f.document().currentFrame(), (before + 1) % 5);
    EXPECT_FALSE(f.playback().isPlaying());
}

// Tab goes round the controls that can be seen: the stop button only while it is not under play.
TEST_F(Keys, TabSkipsTheStopButtonUnderPlay)
{
    startActive();
    const auto chain = [&] {
        std::vector<std::string> names;
        button(objectName::previousButton)->setFocus();
        for (int k = 0; k < 5; ++k) {
            names.push_back(QApplication::focusWidget()->objectName().toStdString());
            press(Qt::Key_Tab);
        }
        return names;
    };
    using Names = std::vector<std::string>;
    const Names idle = chain();
    EXPECT_EQ(std::count(idle.begin(), idle.end(), objectName::stopButton), 0);
    EXPECT_EQ(std::count(idle.begin(), idle.end(), objectName::playButton), 1);

    button(objectName::playButton)->setFocus();
    button(objectName::playButton)->click();
    // The focus goes on to the stop button that play uncovered.
    EXPECT_EQ(QApplication::focusWidget(), button(objectName::stopButton));
    const Names playing = chain();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), objectName::stopButton), 1);
    EXPECT_EQ(std::count(playing.begin(), playing.end(), objectName::playButton), 0);
    button(objectName::stopButton)->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), button(objectName::playButton));
    runOutPause();
}

TEST_F(Keys, EscapeClosesTheAboutWindow)
{
    MainWindow& f = start();
    AboutWindow about(&f);
    f.setAboutWindow(&about);
    control<QAction>(f, objectName::about)->trigger();
    ASSERT_TRUE(about.isVisible());
    about.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    // Hidden, never destroyed: it comes back as it was.
    control<QAction>(f, objectName::about)->trigger();
    EXPECT_TRUE(about.isVisible());
    f.setAboutWindow(nullptr);
}

}  // namespace
}  // namespace tarvin::test
