#include "cli/picture_module.h"
#include "cli/convert_command.h"
#include "cli/share_command.h"
#include "cli/thumbnail_reduce.h"

extern "C" __attribute__((visibility("default"))) const tarvin::cli::PictureCommands* tarvin_cli_picture_commands()
{
    using namespace tarvin::cli;
    static const PictureCommands commands{.version = pictureCommandsVersion,
                                          .exportPictures = shareExportCommand,
                                          .reduceThumbnail = reduceThumbnail,
                                          .convert = convertCommand};
    return &commands;
}
