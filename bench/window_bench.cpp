// The editor's window measured as a user meets it, on the offscreen platform:
//
//   window_bench new-mc60 RUNS PICTURE.bmp...   "New MC60" with the open dialog answered by a script
//                                               with the pictures; prints the median time in ms
//   window_bench playback FILE.sba FRAMES      plays the (looping) animation and prints, over FRAMES
//                                               periods, the mean and largest time between two frames
//                                               shown, in ms, and the CPU the program used meanwhile
//                                               as a percentage of one core
//   window_bench export-gap FILE.sba FILTER SCALE TARGET
//                                               "Export animation" to TARGET (FILTER 1 GIF, 2 WebP,
//                                               3 sheet, 4 PNG frames) at SCALE while a 5 ms timer ticks
//                                               on the window's thread; prints the export's time in s,
//                                               the longest wait of the window's events (the largest
//                                               gap between two ticks, from the command's start to its
//                                               end) in ms, and the ticks counted

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/qt_toolkit.h"

namespace {

// The program's toolkit, but a file dialog answers with the pictures at once, message boxes only
// print their text, and the question about the unsaved animation of the run before is answered
// "Discard".
class ScriptedToolkit : public tarvin::QtToolkit {
public:
    std::vector<std::string> pictures;
    int filterIndex = 1;
    int option = 0;

    std::optional<tarvin::DialogAnswer> runFileDialog(const tarvin::FileDialog&) override
    {
        return tarvin::DialogAnswer{pictures, filterIndex, option};
    }
    void messageBox(const std::string& caption, const std::string& text) override
    {
        std::fprintf(stderr, "message box %s: %s\n", caption.c_str(), text.c_str());
    }
    tarvin::SaveAnswer askToSave(const std::string&, const std::string&) override
    {
        return tarvin::SaveAnswer::Discard;
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int newMc60(int runs, std::vector<std::string> pictures)
{
    ScriptedToolkit toolkit;
    toolkit.pictures = std::move(pictures);
    tarvin::MainWindow window(toolkit, {QStringLiteral("tarvin")});
    toolkit.setParentWindow(&window);
    window.show();
    QCoreApplication::processEvents();
    auto* command = window.findChild<QAction*>(QLatin1String(tarvin::objectName::newMc60));
    if (command == nullptr) {
        std::fprintf(stderr, "no NewMC601 action\n");
        return 1;
    }
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer timer;
        timer.start();
        command->trigger();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (window.document().frames().size() != toolkit.pictures.size()) {
            std::fprintf(stderr, "the animation has %zu frames, not %zu\n", window.document().frames().size(),
                         toolkit.pictures.size());
            return 1;
        }
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}

// Records when each frame of playback is painted; after the frames wanted, stops playback.
class FrameClock : public QObject {
public:
    FrameClock(int periods, QPushButton* stop) : periods_(periods), stop_(stop) { clock_.start(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && playing && static_cast<int>(shown.size()) <= periods_) {
            shown.push_back(clock_.nsecsElapsed());
            if (shown.size() == 1)
                cpuAtFirst = cpuSeconds();
            if (static_cast<int>(shown.size()) == periods_ + 1) {
                cpuAtLast = cpuSeconds();
                // Taken up between two frames, as a click would be.
                QTimer::singleShot(0, stop_, &QPushButton::click);
            }
        }
        return QObject::eventFilter(watched, event);
    }

    bool playing = false;
    std::vector<qint64> shown;
    double cpuAtFirst = 0;
    double cpuAtLast = 0;

private:
    int periods_;
    QPushButton* stop_;
    QElapsedTimer clock_;
};

int playback(const std::string& file, int periods)
{
    ScriptedToolkit toolkit;
    tarvin::MainWindow window(toolkit, {QStringLiteral("tarvin"), QString::fromStdString(file)});
    toolkit.setParentWindow(&window);
    window.show();
    auto* picture = window.findChild<QWidget*>(QLatin1String(tarvin::objectName::picture));
    auto* play = window.findChild<QPushButton*>(QLatin1String(tarvin::objectName::playButton));
    auto* stop = window.findChild<QPushButton*>(QLatin1String(tarvin::objectName::stopButton));
    if (picture == nullptr || play == nullptr || stop == nullptr) {
        std::fprintf(stderr, "no Image1, Button1 or Button4\n");
        return 1;
    }
    FrameClock clock(periods, stop);
    picture->installEventFilter(&clock);
    QObject::connect(&window.playback(), &tarvin::Playback::ended, &window, &QCoreApplication::quit);
    QTimer::singleShot(200, play, [&] {
        clock.playing = true;
        play->click();
    });
    QApplication::exec();
    if (static_cast<int>(clock.shown.size()) != periods + 1) {
        std::fprintf(stderr, "%zu frames shown, not %d\n", clock.shown.size(), periods + 1);
        return 1;
    }
    double sum = 0;
    double largest = 0;
    for (int k = 1; k <= periods; ++k) {
        const double period =
            static_cast<double>(clock.shown[static_cast<std::size_t>(k)] - clock.shown[static_cast<std::size_t>(k) - 1])
            / 1e6;
        sum += period;
        largest = std::max(largest, period);
    }
    const double wall = static_cast<double>(clock.shown.back() - clock.shown.front()) / 1e9;
    std::printf("%.3f %.3f %.3f\n", sum / periods, largest, 100 * (clock.cpuAtLast - clock.cpuAtFirst) / wall);
    return 0;
}

int exportGap(const std::string& file, int filterIndex, int scale, const std::string& target)
{
    ScriptedToolkit toolkit;
    toolkit.pictures = {target};
    toolkit.filterIndex = filterIndex;
    toolkit.option = scale - 1;
    tarvin::MainWindow window(toolkit, {QStringLiteral("tarvin"), QString::fromStdString(file)});
    toolkit.setParentWindow(&window);
    window.show();
    auto* command = window.findChild<QAction*>(QLatin1String(tarvin::objectName::exportAnimation));
    if (command == nullptr || window.document().empty()) {
        std::fprintf(stderr, "no animation or no Export animation action\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> moments;
    bool exporting = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (exporting)
            moments.push_back(clock.nsecsElapsed());
    });
    ticker.start(5);
    QTimer::singleShot(200, &window, [&] {
        exporting = true;
        moments.push_back(clock.nsecsElapsed());
        command->trigger();
        moments.push_back(clock.nsecsElapsed());
        exporting = false;
        QCoreApplication::quit();
    });
    QApplication::exec();
    qint64 largest = 0;
    for (std::size_t k = 1; k < moments.size(); ++k)
        largest = std::max(largest, moments[k] - moments[k - 1]);
    std::printf("%.3f %.3f %zu\n", static_cast<double>(moments.back() - moments.front()) / 1e9,
                static_cast<double>(largest) / 1e6, moments.size() - 2);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "new-mc60") == 0)
        return newMc60(std::atoi(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 4 && std::strcmp(argv[1], "playback") == 0)
        return playback(argv[2], std::atoi(argv[3]));
    if (argc == 6 && std::strcmp(argv[1], "export-gap") == 0)
        return exportGap(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    std::fprintf(stderr,
                 "usage: %s new-mc60 RUNS PICTURE.bmp... | playback FILE.sba FRAMES | export-gap FILE.sba FILTER "
                 "SCALE TARGET\n",
                 argv[0]);
    return 2;
}
