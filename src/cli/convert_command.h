#pragma once

#include "cli/command_line.h"

namespace tarvin::cli {

// tarvin-cli convert: pictures and animations of any size and colours into an .sba animation.
int convertCommand(const Invocation& call);

}  // namespace tarvin::cli
