// A stroke on the real window at 8x, on a full 128 x 128 frame, on the platform the environment
// chooses (offscreen, or xcb under xvfb-run):
//
//   drawing_bench ROUNDS [8bit|16bit|palette]
//
// Each round draws one pencil stroke and one filled rectangle, event by event as a mouse sends them,
// and times from the event sent to the picture repainted (each event's repaint is synchronous). The
// floor, timed between them in the same rounds (A B A B ...), is the same widget repainting the same
// screen rectangles without a stroke: what no stroke can go below. Prints, per kind of event, the
// median and the 99th percentile in ms, and the median's ratio to its floor's median.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coding/encoder.h"
#include "sba/sba_file.h"
#include "support/temp_folder.h"
#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/picture_area.h"
#include "ui/qt_toolkit.h"

namespace {

using tarvin::Colour;
using tarvin::ColourMode;

constexpr int side = 128;
constexpr int zoom = 8;

// A frame of soft gradients with a few hard edges, as drawings have: runs of every length.
tarvin::Animation fullFrameAnimation(ColourMode mode)
{
    tarvin::Picture picture(side, side, tarvin::PixelFormat::Rgb32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool disc = (x - 64) * (x - 64) + (y - 70) * (y - 70) < 900;
            picture.setPixel(x, y,
                             disc ? Colour{230, 40, 30}
                                  : Colour{static_cast<std::uint8_t>(x / 8 * 16), static_cast<std::uint8_t>(y * 2),
                                           static_cast<std::uint8_t>(200 - y / 4 * 4)});
        }
    tarvin::Animation doc;
    doc.startAnimation(side, side, mode);
    std::vector<Colour> palette;
    doc.appendFrame(tarvin::CodedFrame::of(tarvin::encodeFrame(picture, mode, palette)));
    doc.appendFrame(tarvin::CodedFrame::of(tarvin::encodeFrame(picture, mode, palette)));
    doc.setPalette(palette);
    return doc;
}

class QuietToolkit : public tarvin::QtToolkit {
public:
    void messageBox(const std::string& caption, const std::string& text) override
    {
        std::fprintf(stderr, "message box %s: %s\n", caption.c_str(), text.c_str());
    }
    tarvin::SaveAnswer askToSave(const std::string&, const std::string&) override
    {
        return tarvin::SaveAnswer::Discard;
    }
};

// Counts the picture's paints: every timed event must have painted.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

struct Timings {
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(static_cast<double>(ns) / 1e6); }
    double at(double fraction)
    {
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(ms.size())))];
    }
};

class Bench {
public:
    Bench(tarvin::PictureArea& area, PaintCounter& counter) : area_(area), counter_(counter) { }

    QPointF at(QPoint pixel) const
    {
        return QPointF(area_.pictureRect().topLeft() + pixel * zoom + QPoint(zoom / 2, zoom / 2));
    }
    // The event sent, timed to its repaint's end; false when it did not paint.
    bool send(QEvent::Type type, QPoint pixel, Qt::MouseButton button, Qt::MouseButtons held, Timings& into)
    {
        const QPointF local = at(pixel);
        QMouseEvent event(type, local, area_.mapToGlobal(local), button, held, Qt::NoModifier);
        const int before = counter_.paints;
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendEvent(&area_, &event);
        into.add(timer.nsecsElapsed());
        if (counter_.paints == before)
            std::fprintf(stderr, "event %d at %d,%d painted nothing\n", static_cast<int>(type), pixel.x(), pixel.y());
        return counter_.paints > before;
    }
    // The floor: the same screen rectangle repainted, nothing drawn.
    void floor(QRect pixels, Timings& into)
    {
        const QRect screen(area_.pictureRect().topLeft() + pixels.topLeft() * zoom, pixels.size() * zoom);
        QElapsedTimer timer;
        timer.start();
        area_.repaint(screen);
        into.add(timer.nsecsElapsed());
    }

private:
    tarvin::PictureArea& area_;
    PaintCounter& counter_;
};

// A tool chosen, never put down by a second trigger.
void choose(QAction& tool)
{
    if (!tool.isChecked())
        tool.trigger();
}

int run(int rounds, ColourMode mode, const tarvin::support::TempFolder& folder)
{
    QuietToolkit toolkit;
    const std::string file = (folder.root() / "bench.sba").string();
    tarvin::writeAnimation(fullFrameAnimation(mode), file, false);
    tarvin::MainWindow window(toolkit, {QStringLiteral("tarvin"), QString::fromStdString(file)});
    toolkit.setParentWindow(&window);
    window.setZoom(zoom);
    window.show();
    QCoreApplication::processEvents();
    auto* area = window.findChild<tarvin::PictureArea*>(QLatin1String(tarvin::objectName::picture));
    auto* shown = window.findChild<QAction*>(QLatin1String(tarvin::objectName::drawingTools));
    auto* pencil = window.findChild<QAction*>(QLatin1String(tarvin::objectName::pencil));
    auto* filled = window.findChild<QAction*>(QLatin1String(tarvin::objectName::filledRectangle));
    if (area == nullptr || shown == nullptr || pencil == nullptr || filled == nullptr) {
        std::fprintf(stderr, "no Image1 or drawing tools\n");
        return 1;
    }
    choose(*shown);
    QCoreApplication::processEvents();
    PaintCounter counter;
    area->installEventFilter(&counter);
    Bench bench(*area, counter);

    Timings press, move, release, floorMove, floorWhole, rectangle, floorRectangle;
    bool painted = true;
    for (int round = 0; round < rounds; ++round) {
        // A pencil stroke round a circle, a pixel or two an event, as a hand drags at 8x.
        choose(*pencil);
        const auto circle = [&](int step) {
            const double angle = 0.05 * step + round;
            return QPoint(64 + static_cast<int>(std::lround(40 * std::cos(angle))),
                          64 + static_cast<int>(std::lround(40 * std::sin(angle))));
        };
        painted &= bench.send(QEvent::MouseButtonPress, circle(0), Qt::LeftButton, Qt::LeftButton, press);
        QPoint last = circle(0);
        for (int step = 1; step <= 60; ++step) {
            const QPoint next = circle(step);
            if (next == last)
                continue;
            painted &= bench.send(QEvent::MouseMove, next, Qt::NoButton, Qt::LeftButton, move);
            bench.floor(QRect(last, next).normalized(), floorMove);
            last = next;
        }
        painted &= bench.send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton, release);
        bench.floor(QRect(0, 0, side, side), floorWhole);
        // A filled rectangle whose corner sweeps the frame: the largest repaints a stroke makes.
        choose(*filled);
        painted &= bench.send(QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton, Qt::LeftButton, press);
        QRect previous(QPoint(4, 4), QPoint(4, 4));
        for (int step = 1; step <= 20; ++step) {
            const QPoint corner(4 + step * 6, 4 + step * 6 - (step % 2) * 3);
            painted &= bench.send(QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton, rectangle);
            bench.floor(previous.united(QRect(QPoint(4, 4), corner)), floorRectangle);
            previous = QRect(QPoint(4, 4), corner);
        }
        painted &=
            bench.send(QEvent::MouseButtonRelease, previous.bottomRight(), Qt::LeftButton, Qt::NoButton, release);
        bench.floor(QRect(0, 0, side, side), floorWhole);
        QCoreApplication::processEvents();
    }
    if (!painted) {
        std::fprintf(stderr, "an event did not repaint the picture\n");
        return 1;
    }
    if (window.document().current().code().empty())
        return 1;
    const auto line = [](const char* name, Timings& a, Timings& floor) {
        std::printf("%-22s median %7.3f ms  p99 %7.3f ms  floor median %7.3f ms  ratio %6.2f\n", name, a.at(0.5),
                    a.at(0.99), floor.at(0.5), a.at(0.5) / floor.at(0.5));
    };
    std::printf("%s, %d rounds, %zu moves, platform %s\n",
                mode == ColourMode::Colour16  ? "16bit"
                : mode == ColourMode::Palette ? "palette"
                                              : "8bit",
                rounds, move.ms.size() + rectangle.ms.size(), qPrintable(QGuiApplication::platformName()));
    line("pencil move", move, floorMove);
    line("rectangle move", rectangle, floorRectangle);
    line("press", press, floorMove);
    line("release (coded, shown)", release, floorWhole);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Settings and the recently-used list of the run's own, never the user's.
    const tarvin::support::TempFolder folder;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        setenv(variable, folder.root().c_str(), 1);
    QApplication app(argc, argv);
    if (argc >= 2) {
        const int rounds = std::atoi(argv[1]);
        const std::string coding = argc >= 3 ? argv[2] : "16bit";
        const ColourMode mode = coding == "8bit"      ? ColourMode::Colour8
                                : coding == "palette" ? ColourMode::Palette
                                                      : ColourMode::Colour16;
        if (rounds > 0)
            return run(rounds, mode, folder);
    }
    std::fprintf(stderr, "usage: %s ROUNDS [8bit|16bit|palette]\n", argv[0]);
    return 2;
}
