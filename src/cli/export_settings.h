#pragma once

// The export's --format, --scale and --columns, and which options each format takes: read the same way
// by the tool, which writes BMP frames at scale 1 itself, and by the module, which writes the others.

#include "cli/command_line.h"
#include "share/share_format.h"

namespace tarvin::cli {

// The settings the options give, or UsageError naming the first mistake.
ShareSettings exportSettings(const Invocation& call);
// BMP frames at scale 1: the plain export of commands.h.
bool isPlainExport(const ShareSettings& settings);

}  // namespace tarvin::cli
