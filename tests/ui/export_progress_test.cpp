// Long exports run on a worker: the window's events go on, a progress dialog shows after a while and
// its Cancel stops the export with nothing left behind.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "document/file_error.h"
#include "ui/background_work.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

using namespace std::chrono_literals;

// What the test sees of the dialog, on every tick of a timer on the window's thread while work runs.
struct Watch {
    int ticks = 0;
    int shownTicks = 0;
    int maximum = -1;
    int lastValue = -1;
    bool valuesRose = true;
    QString label;
};

QDialog* workDialog(const QWidget& window)
{
    return window.findChild<QDialog*>(QLatin1String(workProgressName));
}

// Runs body while a timer on this thread records the dialog and calls onTick with it (null while it is
// hidden).
template <typename Body>
Watch watching(const QWidget& window, Body&& body, const std::function<void(QDialog*)>& onTick = {})
{
    Watch watch;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++watch.ticks;
        QDialog* dialog = workDialog(window);
        if (dialog == nullptr || !dialog->isVisible()) {
            if (onTick)
                onTick(nullptr);
            return;
        }
        ++watch.shownTicks;
        const auto* bar = dialog->findChild<QProgressBar*>();
        watch.maximum = bar->maximum();
        watch.valuesRose = watch.valuesRose && bar->value() >= watch.lastValue;
        watch.lastValue = bar->value();
        watch.label = dialog->findChild<QLabel*>()->text();
        if (onTick)
            onTick(dialog);
    });
    timer.start(2);
    body();
    timer.stop();
    return watch;
}

class BackgroundWork : public WindowTest {
protected:
    BackgroundWork() { window.show(); }
    QWidget window;
};

TEST_F(BackgroundWork, ShowsHowFarItIsWhileTheEventsGoOn)
{
    std::atomic<bool> release{false};
    std::thread::id workThread;
    bool done = false;
    const Watch watch = watching(
        window,
        [&] {
            done = runInBackground(&window, QStringLiteral("Working on it"), 0ms, [&](WorkProgress& progress) {
                workThread = std::this_thread::get_id();
                progress.addSteps(4);
                progress.step();
                progress.step();
                while (!release)
                    std::this_thread::sleep_for(1ms);
                progress.step();
                progress.step();
            });
        },
        [&](QDialog* dialog) {
            if (dialog != nullptr && dialog->findChild<QProgressBar*>()->value() == 2)
                release = true;
        });
    EXPECT_TRUE(done);
    EXPECT_TRUE(release) << "the dialog never showed two steps of four";
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(watch.maximum, 4);
    EXPECT_TRUE(watch.valuesRose);
    EXPECT_EQ(watch.label, "Working on it");
    EXPECT_EQ(workDialog(window), nullptr);
}

TEST_F(BackgroundWork, ShortWorkShowsNoDialog)
{
    std::atomic<int> ticks{0};
    const Watch watch = watching(
        window,
        [&] {
            EXPECT_TRUE(runInBackground(&window, QStringLiteral("Quick"), 1h, [&](WorkProgress&) {
                // The window's timer goes on meanwhile.
                while (ticks < 3)
                    std::this_thread::sleep_for(1ms);
            }));
        },
        [&](QDialog*) { ++ticks; });
    EXPECT_GE(watch.ticks, 3);
    EXPECT_EQ(watch.shownTicks, 0);
}

struct CancelCase {
    const char* how;
    std::function<void(QDialog&)> cancel;
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.how;
}

class CancelledWork : public BackgroundWork, public testing::WithParamInterface<CancelCase> { };

TEST_P(CancelledWork, StopsAtItsNextStepAndTheDialogWaitsForIt)
{
    std::atomic<bool> cancelSeen{false};
    std::atomic<bool> stopped{false};
    bool done = true;
    bool visibleWhileStopping = false;
    const Watch watch = watching(
        window,
        [&] {
            done = runInBackground(&window, QStringLiteral("Long"), 0ms, [&](WorkProgress& progress) {
                progress.addSteps(1000);
                const auto end = std::chrono::steady_clock::now() + 20s;
                try {
                    while (std::chrono::steady_clock::now() < end) {
                        if (progress.cancelled() && !cancelSeen) {
                            cancelSeen = true;
                            // The window's ticks see the dialog still up while the work winds down.
                            std::this_thread::sleep_for(30ms);
                        }
                        progress.step();
                        std::this_thread::sleep_for(1ms);
                    }
                } catch (const WorkCancelled&) {
                    stopped = true;
                    throw;
                }
            });
        },
        [&](QDialog* dialog) {
            if (dialog == nullptr)
                return;
            if (cancelSeen && !stopped)
                visibleWhileStopping = true;
            if (!dialog->findChild<QPushButton*>()->isEnabled())
                return;
            GetParam().cancel(*dialog);
        });
    EXPECT_FALSE(done);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(visibleWhileStopping);
    EXPECT_EQ(watch.label, QString::fromUtf8("Cancelling\u2026"));
    EXPECT_EQ(workDialog(window), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Window, CancelledWork,
                         testing::Values(CancelCase{"Button",
                                                    [](QDialog& d) {
                                                        QTest::mouseClick(d.findChild<QPushButton*>(), Qt::LeftButton);
                                                    }},
                                         CancelCase{"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
                                         CancelCase{"Close", [](QDialog& d) { d.close(); }}),
                         [](const testing::TestParamInfo<CancelCase>& p) { return p.param.how; });

TEST_F(BackgroundWork, AnErrorOfTheWorkIsThrownHere)
{
    try {
        runInBackground(&window, QStringLiteral("Failing"), 0ms,
                        [](WorkProgress&) { throw FileError(FileError::Cause::DiskFull, "/a/full.gif"); });
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.cause(), FileError::Cause::DiskFull);
        EXPECT_EQ(error.path(), "/a/full.gif");
    }
    // A cancel the user never asked for is an error like any other.
    EXPECT_THROW(runInBackground(&window, QStringLiteral("Odd"), 0ms, [](WorkProgress&) { throw WorkCancelled(); }),
                 WorkCancelled);
}

TEST_F(BackgroundWork, TheUsersInputWaitsUntilItEnds)
{
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    button->show();
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++presses; });
    std::atomic<int> tries{0};
    watching(
        window,
        [&] {
            runInBackground(&window, QStringLiteral("Holding"), 1h, [&](WorkProgress&) {
                while (tries < 3)
                    std::this_thread::sleep_for(1ms);
            });
        },
        [&](QDialog*) {
            QTest::mouseClick(button, Qt::LeftButton);
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
            ++tries;
        });
    EXPECT_EQ(presses, 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

// Frames of 128 x 128 different pixels: at 16x each takes the coders a while.
Bytes patternAnimation(int frames)
{
    std::vector<Bytes> records;
    for (int k = 0; k < frames; ++k) {
        Bytes frame;
        for (int y = 0; y < 128; ++y) {
            frame.push_back(0x80);  // a literal run of 128
            for (int x = 0; x < 128; ++x)
                frame.push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + k * 5) % 0xC0));
        }
        records.push_back(frame);
    }
    return sbaFile(128, 128, true, 4, records);
}

class ExportOnWorker : public WindowTest {
protected:
    void exportAs(const std::string& name, int filterIndex)
    {
        toolkit.answer(folder.path(name), filterIndex, 15);  // 16x
        control<QAction>(*form, objectName::exportAnimation)->trigger();
    }
    QStringList entries() const
    {
        return QDir(QString::fromStdString(folder.root().string()))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(ExportOnWorker, TheDialogCountsTheFramesAndGoesWhenTheFileIsWritten)
{
    startWith(patternAnimation(4));
    form->setProgressDelay(0ms);
    const Watch watch = watching(*form, [&] { exportAs("a.webp", 2); });
    EXPECT_GT(watch.shownTicks, 0);
    EXPECT_EQ(watch.maximum, 4);
    EXPECT_TRUE(watch.valuesRose);
    EXPECT_EQ(workDialog(*form), nullptr);
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Exported as:");
    EXPECT_EQ(toolkit.boxes[0].text, folder.path("a.webp") + "\n\r");
    QImageReader reader(QString::fromStdString(folder.path("a.webp")));
    EXPECT_EQ(reader.imageCount(), 4);
    EXPECT_EQ(reader.size(), QSize(2048, 2048));
}

struct CancelledExport {
    int filterIndex;
    std::string answered;
    std::string existing;  // a file the export would replace
};

void PrintTo(const CancelledExport& c, std::ostream* os)
{
    *os << c.answered;
}

class ExportCancelled : public ExportOnWorker, public testing::WithParamInterface<CancelledExport> { };

TEST_P(ExportCancelled, LeavesTheFolderAndTheWindowAsTheyWere)
{
    const CancelledExport& c = GetParam();
    startWith(patternAnimation(40));
    form->setProgressDelay(0ms);
    form->showFrame(3);
    folder.write(c.existing, {'o', 'l', 'd'});
    const QStringList before = entries();
    const WindowSnapshot window = snapshotOf(*form);
    const Watch watch = watching(
        *form, [&] { exportAs(c.answered, c.filterIndex); },
        [](QDialog* dialog) {
            if (dialog != nullptr)
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
    EXPECT_GT(watch.shownTicks, 0);
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(readFile(folder.path(c.existing)), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(snapshotOf(*form) == window);
}

INSTANTIATE_TEST_SUITE_P(Window, ExportCancelled,
                         testing::Values(CancelledExport{1, "a.gif", "a.gif"}, CancelledExport{2, "a.webp", "a.webp"},
                                         CancelledExport{4, "f.png", "f[2].png"}),
                         [](const testing::TestParamInfo<CancelledExport>& p) { return std::to_string(p.index); });

}  // namespace
}  // namespace tarvin::test
