#include "cli/convert_command.h"
#include "cli/convert_module.h"

namespace {

int convert(const tarvin::cli::Invocation& call, tarvin::cli::OpenFallback openFallback)
{
    tarvin::convert::setFallbackReader(openFallback);
    return tarvin::cli::convertCommand(call);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const tarvin::cli::ConvertCommands* tarvin_cli_convert_commands()
{
    using namespace tarvin::cli;
    static const ConvertCommands commands{.version = convertCommandsVersion, .convert = convert};
    return &commands;
}
