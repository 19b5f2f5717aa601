#include "cli/picture_module.h"

#include <QCoreApplication>

#include "cli/share_command.h"
#include "cli/thumbnail_reduce.h"
#include "convert/qt_fallback.h"

namespace {

// Never destroyed: it lives until the process ends, as the commands' plugins may need it to the last.
void startApplication(int& argc, char** argv)
{
    static QCoreApplication* application = nullptr;
    // Qt allows one application object in a process, so a second call keeps the first.
    if (application != nullptr)
        return;
    application = new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvin-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIN_VERSION));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const tarvin::cli::PictureCommands* tarvin_cli_picture_commands()
{
    using namespace tarvin::cli;
    static const PictureCommands commands{.version = pictureCommandsVersion,
                                          .startApplication = startApplication,
                                          .exportPictures = shareExportCommand,
                                          .reduceThumbnail = reduceThumbnail,
                                          .openFallback = tarvin::convert::openQtPicture};
    return &commands;
}
