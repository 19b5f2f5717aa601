// The convert dialog's peak memory on one source: the dialog made offscreen with the file, set to MC60
// with every frame (as `convert --mc60 --all-frames`), run until its preview is there; prints the
// process's peak resident set (VmHWM, kB) and exits 1 when no result came.
//
//   QT_QPA_PLATFORM=offscreen build/bench/dialog_memory_probe FILE

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>

#include "silent_toolkit.h"
#include "ui/convert_dialog.h"
#include "ui/toolkit.h"

namespace {

using bench::SilentToolkit;

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_memory_probe FILE\n");
        return 2;
    }
    SilentToolkit toolkit;
    tarvin::ConvertDialog dialog(toolkit);
    dialog.findChild<QComboBox*>(QStringLiteral("Model1"))->setCurrentIndex(2);
    dialog.findChild<QCheckBox*>(QStringLiteral("AllFrames1"))->setChecked(true);
    dialog.show();
    dialog.addSources({argv[1]});
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!dialog.converting() || clock.elapsed() > 600000)
            app.quit();
    });
    poll.start(20);
    app.exec();
    const bool done = dialog.result() != nullptr;
    std::printf("%ld kB peak, %s in %.2f s\n", peakKilobytes(), done ? "converted" : "no result",
                double(clock.elapsed()) / 1000);
    return done ? 0 : 1;
}
