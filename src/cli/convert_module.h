#pragma once

// convert lives in a module of its own without Qt (the picture readers' libraries), loaded only when
// it runs, so that the other commands start without those libraries and convert without Qt. The rarer
// formats it hands to the picture commands' module's Qt readers, which the tool loads only then.

#include <memory>
#include <string>

#include "cli/command_line.h"
#include "convert/sources.h"

namespace tarvin::cli {

// As convert::FallbackOpener.
using OpenFallback = std::unique_ptr<convert::FallbackDecoder> (*)(std::unique_ptr<readers::Bytes> bytes,
                                                                   std::string& error);

// What the module hands over; the version guards against a module from another build.
struct ConvertCommands {
    int version;
    int (*convert)(const Invocation& call, OpenFallback openFallback);
};

inline constexpr int convertCommandsVersion = 1;
inline constexpr const char* convertCommandsSymbol = "tarvin_cli_convert_commands";

// The tool's side: runs convert from the module, loading it (exit 1 when it is missing or broken).
int convertViaModule(const Invocation& call);

}  // namespace tarvin::cli

extern "C" const tarvin::cli::ConvertCommands* tarvin_cli_convert_commands();
