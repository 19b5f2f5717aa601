#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <map>

#include "coding/colours.h"

#include "ui_fixture.h"

namespace tarvin::test {
namespace {

enum class During { Stop, ClickLoop, Close, CancelledOpen, FailedSave };

class Playback : public WindowTest {
protected:
    // Plays the animation of 1 x 1 frames of the given 8-bit codes; the codes shown, cycle by cycle.
    std::vector<std::uint8_t> play(const std::vector<std::uint8_t>& codes, bool loop,
                                   const std::map<int, During>& actions = {})
    {
        std::vector<std::uint8_t> shown;
        for (std::uint32_t code : play(animation8(1, 1, loop, codes), actions, [this] { return codeOnShow(); }))
            shown.push_back(static_cast<std::uint8_t>(code));
        return shown;
    }

    // Plays the file. actions run inside the playback's handling of events, keyed by the number of that
    // call (1 is the first cycle). Gives what probe sees of the picture on show, cycle by cycle.
    std::vector<std::uint32_t> play(const Bytes& file, const std::map<int, During>& actions,
                                    const std::function<std::uint32_t()>& probe)
    {
        MainWindow& f = startWith(file);
        std::vector<std::uint32_t> shown;
        toolkit.onProcessEvents = [&](int call) {
            // What the cycle before showed: nothing is shown between its end and here.
            if (call > 1)
                shown.push_back(probe());
            EXPECT_FALSE(control<QPushButton>(f, "Button1")->isVisible());
            EXPECT_EQ(f.centralWidget()->childAt(30, 140), control<QPushButton>(f, "Button4"));
            EXPECT_TRUE(control<QPushButton>(f, "Button4")->isEnabled());
            const auto action = actions.find(call);
            if (action != actions.end())
                act(action->second);
        };
        QTest::mouseClick(control<QPushButton>(f, "Button1"), Qt::LeftButton);
        toolkit.onProcessEvents = nullptr;
        if (!f.document().empty())
            shown.push_back(probe());
        return shown;
    }

    void act(During what)
    {
        switch (what) {
        case During::Stop:
            QTest::mouseClick(control<QPushButton>(*form, "Button4"), Qt::LeftButton);
            // The play button is back at once, while the cycle still runs.
            EXPECT_FALSE(control<QPushButton>(*form, "Button1")->isHidden());
            break;
        case During::ClickLoop: QTest::mouseClick(control<QCheckBox>(*form, "CheckBox1"), Qt::LeftButton); break;
        case During::Close: form->close(); break;
        case During::CancelledOpen:
            toolkit.cancel();
            control<QAction>(*form, "Open2")->trigger();
            break;
        case During::FailedSave:
            toolkit.answer(folder.path("missing folder/out.sba"), 2);
            control<QAction>(*form, "save1")->trigger();
            break;
        }
    }

    void expectIdleOn(int frame, const char* label)
    {
        EXPECT_EQ(form->document().currentFrame(), frame);
        EXPECT_EQ(text(control<QLabel>(*form, "Label8")), label);
        EXPECT_FALSE(control<QPushButton>(*form, "Button1")->isHidden());
        EXPECT_TRUE(form->document().stopRequested);
    }
};

TEST_F(Playback, PausesFor150MillisecondsUnlessTestsShortenIt)
{
    const MainWindow fresh(toolkit, QStringList{QStringLiteral("tarvin")});
    EXPECT_EQ(fresh.playbackPause(), std::chrono::milliseconds(150));
}

TEST_F(Playback, OnceThroughEndsOnTheLastFrame)
{
    EXPECT_EQ(play({10, 20, 30}, false), (std::vector<std::uint8_t>{10, 20, 30}));
    expectIdleOn(2, "3/3");
    EXPECT_EQ(toolkit.processEventsCalls, 3);
    EXPECT_EQ(text(control<QLabel>(*form, "Label7")), "2/" + std::to_string(18 + 3 * 6) + "b");
    // Playing changes nothing that is saved.
    EXPECT_FALSE(control<QAction>(*form, "save1")->isEnabled());
    EXPECT_TRUE(toolkit.boxes.empty());
}

struct StopCase {
    const char* name;
    bool loop;
    std::map<int, During> actions;
    std::vector<std::uint8_t> shown;
    int frame;
    const char* label;
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlaybackEnds : public Playback, public ::testing::WithParamInterface<StopCase> { };

TEST_P(PlaybackEnds, OnTheFrameOfTheCycleThatSawIt)
{
    EXPECT_EQ(play({10, 20, 30}, GetParam().loop, GetParam().actions), GetParam().shown);
    expectIdleOn(GetParam().frame, GetParam().label);
    EXPECT_TRUE(toolkit.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackEnds,
    ::testing::Values(
        StopCase{"StopInTheSecondCycle", false, {{2, During::Stop}}, {10, 20}, 1, "2/3"},
        StopCase{"LoopedUntilStopAfterAWrap", true, {{7, During::Stop}}, {10, 20, 30, 10, 20, 30, 10}, 0, "1/3"},
        // The box is read only when the last frame has been shown.
        StopCase{"LoopUncheckedDuringPlayback", true, {{5, During::ClickLoop}}, {10, 20, 30, 10, 20, 30}, 2, "3/3"},
        StopCase{"LoopCheckedDuringPlayback",
                 false,
                 {{3, During::ClickLoop}, {6, During::Stop}},
                 {10, 20, 30, 10, 20, 30},
                 2,
                 "3/3"},
        StopCase{"CloseDuringPlayback", true, {{2, During::Close}}, {10, 20}, 1, "2/3"}),
    [](const auto& test) { return std::string(test.param.name); });

// Records, for each widget watched, what it showed when it was last painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<std::string(QObject*)> read) : read_(std::move(read)) { }
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    std::map<QObject*, std::string> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted[watched] = read_(watched);
        return false;
    }

private:
    std::function<std::string(QObject*)> read_;
};

// No events are handled during the pause, so what is on screen then is what the cycle painted itself.
TEST_F(Playback, PictureAndLabelsAreOnScreenDuringEachPause)
{
    // Frames of 2, 4 and 2 coded bytes: 18 + 6 + 8 + 6 bytes in all.
    MainWindow& f = startWith(sbaFile(2, 1, false, 4, {{2, 10}, {1, 20, 1, 20}, {2, 30}}));
    PaintWatch watch([&f](QObject* widget) {
        if (widget == control<QWidget>(f, "Image1"))
            return std::to_string(f.pictureOnShow().pixelIndex(0, 0));
        return static_cast<QLabel*>(widget)->text().toStdString();
    });
    for (QWidget* widget : std::initializer_list<QWidget*>{control<QWidget>(f, "Image1"), control<QLabel>(f, "Label7"),
                                                           control<QLabel>(f, "Label8")})
        watch.watch(widget);
    std::vector<std::vector<std::string>> onScreen;
    toolkit.onSleep = [&] {
        onScreen.push_back({watch.painted[control<QWidget>(f, "Image1")], watch.painted[control<QLabel>(f, "Label7")],
                            watch.painted[control<QLabel>(f, "Label8")]});
    };
    QTest::mouseClick(control<QPushButton>(f, "Button1"), Qt::LeftButton);
    toolkit.onSleep = nullptr;
    EXPECT_EQ(onScreen, (std::vector<std::vector<std::string>>{
                            {"10", "2/38b", "1/3"}, {"20", "4/38b", "2/3"}, {"30", "2/38b", "3/3"}}));
}

TEST_F(Playback, ChangingLoopDuringPlaybackOffersSaveAs)
{
    play({10, 20, 30}, true, {{2, During::ClickLoop}});
    EXPECT_TRUE(control<QAction>(*form, "save1")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(*form, "CheckBox1")->isChecked());
}

TEST_F(Playback, CloseEndsTheLoopAndTheWindow)
{
    startWith(animation8(1, 1, true, {1, 2}));
    QSignalSpy closed(form.get(), &MainWindow::closed);
    toolkit.onProcessEvents = [&](int call) {
        if (call == 3)
            form->close();
    };
    QTest::mouseClick(control<QPushButton>(*form, "Button1"), Qt::LeftButton);
    // Handled once more after the close, the loop would have gone on to a fourth cycle.
    EXPECT_EQ(toolkit.processEventsCalls, 3);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form->isVisible());
    expectIdleOn(0, "1/2");
}

TEST_F(Playback, EveryOneOf256FramesIsShownOnce)
{
    // 16-bit codes 0..255 decode to 256 different colours.
    std::vector<Bytes> frames;
    std::vector<std::uint32_t> colours;
    for (std::uint16_t code = 0; code < 256; ++code) {
        frames.push_back(filledFrame16(1, code));
        colours.push_back(packRgb32(decodeColour16(code)));
    }
    const auto shown =
        play(sbaFile(1, 1, false, 9, frames), {}, [this] { return packRgb32(form->pictureOnShow().pixel(0, 0)); });
    EXPECT_EQ(shown, colours);
    expectIdleOn(255, "256/256");
}

TEST_F(Playback, EndsWhenACommandLeavesNoFrame)
{
    play({10, 20, 30}, true, {{2, During::CancelledOpen}});
    EXPECT_EQ(toolkit.processEventsCalls, 2);
    EXPECT_TRUE(form->document().empty());
    EXPECT_FALSE(control<QPushButton>(*form, "Button1")->isHidden());
    EXPECT_FALSE(control<QPushButton>(*form, "Button1")->isEnabled());
    EXPECT_TRUE(form->document().stopRequested);
    // What was on show stays: the first frame, from the first cycle.
    EXPECT_EQ(codeOnShow(), 10);
    EXPECT_EQ(text(control<QLabel>(*form, "Label8")), "1/3");
    EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(Playback, FailedCommandIsReportedAndPlaybackGoesOn)
{
    // The loop flag offers "Save as" from the start.
    EXPECT_EQ(play({10, 20, 30}, true, {{2, During::FailedSave}, {4, During::Stop}}),
              (std::vector<std::uint8_t>{10, 20, 30, 10}));
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
    expectIdleOn(0, "1/3");
}

// On a clock of the test's own: showing a frame takes 30 ms, and a command runs for 500 ms before the
// third frame. Each frame comes one pause after the one before; after the late one the beat starts again.
TEST_F(Playback, EachFrameIsShownOnePauseAfterTheOneBefore)
{
    using namespace std::chrono_literals;
    MainWindow& f = startWith(animation8(1, 1, false, {10, 20, 30, 40, 50}));
    f.setPlaybackPause(150ms);
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    toolkit.fakeTime = start;
    std::vector<std::chrono::milliseconds> shownAt;
    QObject::connect(&f, &MainWindow::frameShown, [&] {
        shownAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*toolkit.fakeTime - start));
        *toolkit.fakeTime += 30ms;
    });
    toolkit.onProcessEvents = [&](int call) {
        if (call == 3)
            *toolkit.fakeTime += 500ms;
    };
    QTest::mouseClick(control<QPushButton>(f, "Button1"), Qt::LeftButton);
    EXPECT_EQ(shownAt, (std::vector<std::chrono::milliseconds>{0ms, 150ms, 800ms, 950ms, 1100ms}));
    EXPECT_EQ(toolkit.pauses, std::vector<std::chrono::microseconds>(5, 120ms));
    expectIdleOn(4, "5/5");
}

TEST_F(Playback, StepsDuringPlaybackMoveWhatIsShownNext)
{
    MainWindow& f = startWith(animation8(1, 1, false, {10, 20, 30, 40}));
    toolkit.onProcessEvents = [&](int call) {
        if (call == 2)  // the cycle is about to show frame 1: next moves it to frame 2
            QTest::mouseClick(control<QPushButton>(f, "Button3"), Qt::LeftButton);
    };
    QTest::mouseClick(control<QPushButton>(f, "Button1"), Qt::LeftButton);
    EXPECT_EQ(toolkit.processEventsCalls, 3);
    expectIdleOn(3, "4/4");
}

}  // namespace
}  // namespace tarvin::test
