#pragma once

// The commands that read or write pictures live in a module of their own, loaded only when one of them
// runs: the other commands then start without the picture libraries.

#include <functional>

#include "cli/command_line.h"

namespace tarvin::cli {

using CommandFunction = int (*)(const Invocation& call);

// What the module hands over; the version guards against a module from another build.
struct PictureCommands {
    int version;
    CommandFunction exportPictures;
    CommandFunction newAnimation;
    CommandFunction addFrames;
    CommandFunction thumbnail;
    CommandFunction convert;
};

inline constexpr int pictureCommandsVersion = 1;
inline constexpr const char* pictureCommandsSymbol = "tarvin_cli_picture_commands";

// The tool's side: what makes Qt's application object, run before the module is loaded.
void setApplicationStarter(std::function<void()> start);
// Each runs its command from the module, loading it on first use (exit 1 when it is
// missing or broken).
int exportViaModule(const Invocation& call);
int newViaModule(const Invocation& call);
int addViaModule(const Invocation& call);
int thumbnailViaModule(const Invocation& call);
int convertViaModule(const Invocation& call);

}  // namespace tarvin::cli

extern "C" const tarvin::cli::PictureCommands* tarvin_cli_picture_commands();
