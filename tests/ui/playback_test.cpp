#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "coding/colours.h"

#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

enum class During { Stop, ClickLoop, Close, CancelledOpen, FailedSave, Next };

class Playback : public WindowTest {
protected:
    // Plays the animation of 1 x 1 frames of the given 8-bit codes; the codes shown, frame by frame.
    std::vector<std::uint8_t> play(const std::vector<std::uint8_t>& codes, bool loop,
                                   const std::map<int, During>& actions = {})
    {
        std::vector<std::uint8_t> shown;
        for (std::uint32_t code : play(animation8(1, 1, loop, codes), actions, [this] { return codeOnShow(); }))
            shown.push_back(static_cast<std::uint8_t>(code));
        return shown;
    }

    // Plays the file. actions run between two frames, keyed by the number of the frame due next (2 for
    // the second one shown). Gives what probe sees of the picture on show after each frame.
    std::vector<std::uint32_t> play(const Bytes& file, const std::map<int, During>& actions,
                                    const std::function<std::uint32_t()>& probe)
    {
        MainWindow& f = startWith(file);
        std::vector<std::uint32_t> shown;
        const QMetaObject::Connection watch =
            QObject::connect(&f.playback(), &tarvin::Playback::frameShown, [&] { shown.push_back(probe()); });
        playAndRunOut([&](int due) {
            // Frames are still to come: the window is in the pause before the next one.
            if (f.playback().stopRequested())
                return;
            EXPECT_FALSE(control<QPushButton>(f, objectName::playButton)->isVisible());
            EXPECT_EQ(f.centralWidget()->childAt(30, 140), control<QPushButton>(f, objectName::stopButton));
            EXPECT_TRUE(control<QPushButton>(f, objectName::stopButton)->isEnabled());
            const auto action = actions.find(due);
            if (action != actions.end())
                act(action->second);
        });
        QObject::disconnect(watch);
        return shown;
    }

    void act(During what)
    {
        switch (what) {
        case During::Stop:
            QTest::mouseClick(control<QPushButton>(*form, objectName::stopButton), Qt::LeftButton);
            // The play button is back at once, while the last frame is still to come.
            EXPECT_FALSE(control<QPushButton>(*form, objectName::playButton)->isHidden());
            break;
        case During::ClickLoop:
            QTest::mouseClick(control<QCheckBox>(*form, objectName::loopBox), Qt::LeftButton);
            break;
        case During::Close: form->close(); break;
        case During::CancelledOpen:
            toolkit.cancel();
            control<QAction>(*form, objectName::open)->trigger();
            break;
        case During::FailedSave:
            toolkit.answer(folder.path("missing folder/out.sba"), 2);
            control<QAction>(*form, objectName::saveAs)->trigger();
            break;
        case During::Next:
            QTest::mouseClick(control<QPushButton>(*form, objectName::nextButton), Qt::LeftButton);
            break;
        }
    }

    void expectIdleOn(int frame, const char* label)
    {
        EXPECT_EQ(form->document().currentFrame(), frame);
        EXPECT_EQ(text(control<QLabel>(*form, objectName::frameLabel)), label);
        EXPECT_FALSE(control<QPushButton>(*form, objectName::playButton)->isHidden());
        EXPECT_FALSE(form->playback().isPlaying());
        EXPECT_TRUE(form->playback().stopRequested());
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
    EXPECT_EQ(text(control<QLabel>(*form, objectName::sizeLabel)), "2/" + std::to_string(18 + 3 * 6) + "b");
    // Playing changes nothing that is saved.
    EXPECT_FALSE(control<QAction>(*form, objectName::saveAs)->isEnabled());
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

// What is on screen during each pause is what its frame's step painted itself.
TEST_F(Playback, PictureAndLabelsAreOnScreenDuringEachPause)
{
    // Frames of 2, 4 and 2 coded bytes: 18 + 6 + 8 + 6 bytes in all.
    MainWindow& f = startWith(sbaFile(2, 1, false, 4, {{2, 10}, {1, 20, 1, 20}, {2, 30}}));
    PaintWatch watch([&f](QObject* widget) {
        if (widget == control<QWidget>(f, objectName::picture))
            return std::to_string(f.pictureOnShow().pixelIndex(0, 0));
        return static_cast<QLabel*>(widget)->text().toStdString();
    });
    for (QWidget* widget : std::initializer_list<QWidget*>{control<QWidget>(f, objectName::picture),
                                                           control<QLabel>(f, objectName::sizeLabel),
                                                           control<QLabel>(f, objectName::frameLabel)})
        watch.watch(widget);
    std::vector<std::vector<std::string>> onScreen;
    playAndRunOut([&](int) {
        onScreen.push_back({watch.painted[control<QWidget>(f, objectName::picture)],
                            watch.painted[control<QLabel>(f, objectName::sizeLabel)],
                            watch.painted[control<QLabel>(f, objectName::frameLabel)]});
    });
    EXPECT_EQ(onScreen, (std::vector<std::vector<std::string>>{
                            {"10", "2/38b", "1/3"}, {"20", "4/38b", "2/3"}, {"30", "2/38b", "3/3"}}));
}

TEST_F(Playback, ChangingLoopDuringPlaybackOffersSaveAs)
{
    play({10, 20, 30}, true, {{2, During::ClickLoop}});
    EXPECT_TRUE(control<QAction>(*form, objectName::saveAs)->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(*form, objectName::loopBox)->isChecked());
}

TEST_F(Playback, CloseEndsTheLoopAndTheWindow)
{
    startWith(animation8(1, 1, true, {1, 2}));
    QSignalSpy closed(form.get(), &MainWindow::closed);
    QSignalSpy shown(&form->playback(), &tarvin::Playback::frameShown);
    playAndRunOut([&](int due) {
        if (due == 3)
            form->close();
    });
    // Going on after the close, the loop would have shown a fourth frame.
    EXPECT_EQ(shown.count(), 3);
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
    EXPECT_EQ(play({10, 20, 30}, true, {{2, During::CancelledOpen}}), (std::vector<std::uint8_t>{10}));
    EXPECT_TRUE(form->document().empty());
    EXPECT_FALSE(control<QPushButton>(*form, objectName::playButton)->isHidden());
    EXPECT_FALSE(control<QPushButton>(*form, objectName::playButton)->isEnabled());
    EXPECT_FALSE(form->playback().isPlaying());
    EXPECT_TRUE(form->playback().stopRequested());
    // What was on show stays: the first frame.
    EXPECT_EQ(codeOnShow(), 10);
    EXPECT_EQ(text(control<QLabel>(*form, objectName::frameLabel)), "1/3");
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
    QObject::connect(&f.playback(), &tarvin::Playback::frameShown, [&] {
        shownAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*toolkit.fakeTime - start));
        *toolkit.fakeTime += 30ms;
    });
    const auto waits = playAndRunOut([&](int due) {
        if (due == 3)
            *toolkit.fakeTime += 500ms;
    });
    EXPECT_EQ(shownAt, (std::vector<std::chrono::milliseconds>{0ms, 150ms, 800ms, 950ms, 1100ms}));
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(5, 120ms));
    expectIdleOn(4, "5/5");
}

TEST_F(Playback, StepsDuringPlaybackMoveWhatIsShownNext)
{
    // Frame 1 is due: next moves it to frame 2.
    EXPECT_EQ(play({10, 20, 30, 40}, false, {{2, During::Next}}), (std::vector<std::uint8_t>{10, 30, 40}));
    expectIdleOn(3, "4/4");
}

// On the real timer: the click returns at once, and the window's own event loop shows the other frames
// and takes a stop between two of them.
TEST_F(Playback, TheEventLoopPlaysAndStops)
{
    using namespace std::chrono_literals;
    MainWindow& f = startWith(animation8(1, 1, false, {10, 20, 30}));
    QSignalSpy shown(&f.playback(), &tarvin::Playback::frameShown);
    QSignalSpy ended(&f.playback(), &tarvin::Playback::ended);
    QTest::mouseClick(control<QPushButton>(f, objectName::playButton), Qt::LeftButton);
    EXPECT_TRUE(f.playback().isPlaying());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(codeOnShow(), 10);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(shown.count(), 3);
    expectIdleOn(2, "3/3");

    control<QCheckBox>(f, objectName::loopBox)->setChecked(true);
    f.setPlaybackPause(20ms);
    QTest::mouseClick(control<QPushButton>(f, objectName::playButton), Qt::LeftButton);
    QTimer::singleShot(100ms, control<QPushButton>(f, objectName::stopButton),
                       [&f] { QTest::mouseClick(control<QPushButton>(f, objectName::stopButton), Qt::LeftButton); });
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_GT(shown.count(), 4);
    // Wherever it stopped, the frame on show is current and the labels name it.
    const int current = f.document().currentFrame();
    EXPECT_EQ(codeOnShow(), 10 * (current + 1));
    expectIdleOn(current, (std::to_string(current + 1) + "/3").c_str());
}

}  // namespace
}  // namespace tarvin::test
