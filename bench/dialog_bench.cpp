// The convert dialog's answer to a change: the time from a changed option to the new preview on show,
// through the real dialog (its worker, its preview pictures, the event loop), beside the engine alone on
// the same pictures and options (the floor: what any dialog must wait for). Exits 1 when a median misses
// the target.
//
//   QT_QPA_PLATFORM=offscreen build-bench/bench/tarvin_dialog_bench [changes per case, default 30]

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "silent_toolkit.h"
#include "ui/convert_dialog.h"
#include "ui/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double targetMs = 100;

using bench::SilentToolkit;

// A 128 x 128 photo-like frame: gradients, a moving disc and fine noise, so every dither has work to do.
QImage frame(int k)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(k);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int dx = x - 30 - k * 8, dy = y - 64;
            const bool disc = dx * dx + dy * dy < 400;
            const int grain = static_cast<int>(noise >> 28) - 8;
            image.setPixel(x, y,
                           disc ? qRgb(250, 210, 40)
                                : qRgb(std::clamp(x * 2 + grain, 0, 255), std::clamp(y * 2 + grain, 0, 255),
                                       std::clamp(160 - x + grain, 0, 255)));
        }
    return image;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile90(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 9 / 10)];
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the event loop until the dialog shows a new preview; false after 30 s.
bool waitForPreview(tarvin::ConvertDialog& dialog)
{
    QEventLoop loop;
    QObject::connect(&dialog, &tarvin::ConvertDialog::previewShown, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    timeout.start(30000);
    return loop.exec() == 0;
}

struct Case {
    const char* name;
    int model;  // the dialog's Model1 entry: 0 CF62 16-bit, 1 CF62 8-bit, 2 MC60
    int frames;
};

struct Figures {
    double dialog, dialog90, engine;
};

Figures measure(const Case& c, const std::vector<std::string>& files, int changes)
{
    SilentToolkit toolkit;
    tarvin::ConvertDialog dialog(toolkit);
    auto* model = dialog.findChild<QComboBox*>(QStringLiteral("Model1"));
    auto* dither = dialog.findChild<QComboBox*>(QStringLiteral("Dither1"));
    const std::vector<std::string> used(files.begin(), files.begin() + c.frames);
    dialog.addSources(used);
    model->setCurrentIndex(c.model);
    if (!waitForPreview(dialog) || dialog.result() == nullptr) {
        std::fprintf(stderr, "%s: no first preview\n", c.name);
        std::exit(2);
    }

    std::vector<double> dialogTimes;
    for (int i = 0; i < changes; ++i) {
        const int next = (dither->currentIndex() + 1) % dither->count();
        const Clock::time_point start = Clock::now();
        dither->setCurrentIndex(next);
        if (!waitForPreview(dialog) || dialog.result() == nullptr) {
            std::fprintf(stderr, "%s: no preview after a change\n", c.name);
            std::exit(2);
        }
        dialogTimes.push_back(millisecondsSince(start));
    }

    // The engine alone, on pictures read once, with the same options in turn.
    const tarvin::convert::Sources sources = tarvin::convert::loadSources(used);
    tarvin::convert::Options options;
    options.model = c.model == 2 ? tarvin::convert::Model::MC60 : tarvin::convert::Model::CF62;
    options.colours = c.model == 1 ? tarvin::convert::Colours::Bits8 : tarvin::convert::Colours::Bits16;
    std::vector<double> engineTimes;
    const tarvin::Dither dithers[] = {tarvin::Dither::None, tarvin::Dither::Ordered, tarvin::Dither::Diffuse};
    for (int i = 0; i < changes; ++i) {
        options.dither = dithers[i % 3];
        const Clock::time_point start = Clock::now();
        const tarvin::convert::Result result = tarvin::convert::convert(sources, options);
        engineTimes.push_back(millisecondsSince(start));
        if (result.frames.empty())
            std::exit(2);
    }
    return Figures{median(dialogTimes), percentile90(dialogTimes), median(engineTimes)};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int changes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;

    QTemporaryDir folder;
    std::vector<std::string> files;
    for (int k = 0; k < 9; ++k) {
        const QString name = folder.filePath(QStringLiteral("frame%1.png").arg(k));
        frame(k).save(name, "PNG");
        files.push_back(name.toStdString());
    }

    const Case cases[] = {
        {"CF62 16-bit, one 128x128 frame", 0, 1},  {"CF62 8-bit, one 128x128 frame", 1, 1},
        {"MC60, one 128x128 frame", 2, 1},         {"CF62 16-bit, 9 frames of 128x128", 0, 9},
        {"CF62 8-bit, 9 frames of 128x128", 1, 9}, {"MC60, 9 frames of 128x128", 2, 9},
    };
    std::printf("Option change (dither) to the new preview on show, %d changes a case, medians in ms;\n"
                "the engine alone is the floor. Target: one 128x128 frame within %.0f ms.\n\n",
                changes, targetMs);
    std::printf("%-36s %9s %9s %9s %8s  %s\n", "case", "dialog", "dialog90", "engine", "ratio", "verdict");
    bool held = true;
    for (const Case& c : cases) {
        const Figures f = measure(c, files, changes);
        const bool judged = c.frames == 1;
        const bool ok = f.dialog <= targetMs;
        held = held && (!judged || ok);
        std::printf("%-36s %9.1f %9.1f %9.1f %7.2fx  %s\n", c.name, f.dialog, f.dialog90, f.engine,
                    f.engine > 0 ? f.dialog / f.engine : 0.0,
                    !judged ? "(no target)"
                    : ok    ? "holds"
                            : "MISSED");
    }
    return held ? 0 : 1;
}
