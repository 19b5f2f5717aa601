#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "app/app_icon.h"
#include "ui/about_window.h"
#include "ui/main_window.h"
#include "ui/qt_toolkit.h"
#include "ui/read_ahead.h"
#include "ui/translations.h"

int main(int argc, char* argv[])
{
    // Answered before any window exists, so that they work without a display.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--version") == 0) {
            std::printf("tarvin %s\n"
                        "Copyright 2026 Tarvin developers.\n"
                        "Licence GPL-3.0-or-later: GNU GPL version 3 or later\n"
                        "<https://www.gnu.org/licenses/gpl.html>.\n"
                        "This is free software: you are free to change and redistribute it.\n"
                        "There is NO WARRANTY, to the extent permitted by law.\n",
                        TARVIN_VERSION);
            return 0;
        }
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
            std::printf("Usage: tarvin [--zoom N] [ANIMATION.sba]\n"
                        "Opens the editor, with the animation if one is named.\n"
                        "  --zoom N    shows each phone pixel as N x N screen pixels (1 to 8) for this\n"
                        "              run\n"
                        "  -h, --help  shows this help\n"
                        "  --version   shows the version\n"
                        "For batch work see tarvin-cli --help.\n"
                        "Licence GPL-3.0-or-later (tarvin --version tells more).\n");
            return 0;
        }
    }
    // "--zoom N" may stand before the animation; it is taken out of what the window is given.
    int zoom = 0;
    std::vector<char*> rest{argv[0]};
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--zoom") != 0) {
            rest.push_back(argv[k]);
            continue;
        }
        char* end = nullptr;
        const long value = k + 1 < argc ? std::strtol(argv[k + 1], &end, 10) : 0;
        if (k + 1 >= argc || *end != '\0' || value < tarvin::MainWindow::minZoom
            || value > tarvin::MainWindow::maxZoom) {
            std::fprintf(stderr, "tarvin: --zoom takes a whole number from %d to %d\n", tarvin::MainWindow::minZoom,
                         tarvin::MainWindow::maxZoom);
            return 2;
        }
        zoom = static_cast<int>(value);
        ++k;
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    // The animation is read while the toolkit starts and the window is made, which take as long as
    // reading a large one.
    std::optional<tarvin::ReadAhead> readAhead;
    // Not an option of the toolkit's, which it takes out of the arguments.
    if (restCount > 1 && rest[1][0] != '-')
        readAhead.emplace(rest[1]);
    QApplication app(restCount, rest.data());
    // The name is the X11 window class, by which docks tie the window to its desktop entry; the
    // application's title (the error box's caption) is applicationTitle. Not a display name, which Qt
    // would append to every window title.
    QApplication::setApplicationName(QStringLiteral("org.example.Tarvin"));
    QApplication::setApplicationVersion(QStringLiteral(TARVIN_VERSION));
    tarvin::installTranslations(app, QLocale());
    // The desktop finds the entry org.example.Tarvin.desktop, and so the icon and name, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Tarvin"));
    QApplication::setWindowIcon(tarvin::applicationIcon());
    // The program ends with the main window, even while the about window shows.
    QApplication::setQuitOnLastWindowClosed(false);

    tarvin::QtToolkit toolkit;
    // A failed open of the argument shows its error here, before the window shows.
    // The arguments Qt left, as the bytes they are (QApplication::arguments() would lose some).
    QStringList arguments;
    for (int k = 0; k < restCount; ++k)
        arguments.push_back(tarvin::fromFileName(rest[static_cast<std::size_t>(k)]));
    tarvin::MainWindow mainWindow(toolkit, arguments, readAhead ? &*readAhead : nullptr);
    if (zoom != 0)
        mainWindow.setZoom(zoom);
    toolkit.setParentWindow(&mainWindow);
    // Made when "@" first asks for it. A child of the main window, so that the main window has the only
    // taskbar entry; destroyed with it.
    mainWindow.setAboutWindowMaker([&mainWindow] { return new tarvin::AboutWindow(&mainWindow); });
    // Quitting takes effect once the running handler has returned to the event loop.
    QObject::connect(&mainWindow, &tarvin::MainWindow::closed, &app, [&mainWindow] {
        if (QWidget* about = mainWindow.aboutWindow())
            about->hide();
        QCoreApplication::quit();
    });
    mainWindow.show();
    return QApplication::exec();
}
