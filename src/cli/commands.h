#pragma once

// The commands of the table in main.cpp. Each reads its arguments from the invocation, prints its output on
// stdout and its messages on stderr, returns its exit status and writes nothing when it fails. A usage
// mistake throws UsageError; a refusal or a failed read or write throws (exit 1, the message on stderr).

#include "cli/command_line.h"

namespace tarvin::cli {

int infoCommand(const Invocation& call);
int exportCommand(const Invocation& call);
int newCommand(const Invocation& call);
int addCommand(const Invocation& call);
int deleteCommand(const Invocation& call);
int loopCommand(const Invocation& call);

}  // namespace tarvin::cli
