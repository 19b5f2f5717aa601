#pragma once

// tarvin-cli export with --format png|gif|webp|sheet or --scale: the animation for use elsewhere.
// --format bmp at scale 1 (the default) is the plain export of commands.h.

#include "cli/command_line.h"

namespace tarvin::cli {

int shareExportCommand(const Invocation& call);

}  // namespace tarvin::cli
