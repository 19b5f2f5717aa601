#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/export_settings.h"
#include "cli/picture_module.h"

namespace tarvin::cli {
namespace {

namespace fs = std::filesystem;

// The folder of the running program, from the kernel: never the current folder nor a search path.
fs::path programFolder()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        throw Refusal("Cannot find the picture commands' module " TARVIN_CLI_MODULE
                      ": the program's own folder is unknown ("
                      + error.message() + ")");
    return self.parent_path();
}

// Beside the program in the build folder; at the fixed place relative to it once installed.
std::vector<fs::path> modulePlaces()
{
    const fs::path folder = programFolder();
    return {folder / TARVIN_CLI_MODULE, (folder / TARVIN_CLI_MODULE_DIR / TARVIN_CLI_MODULE).lexically_normal()};
}

const PictureCommands& loadModule()
{
    std::error_code error;
    for (const fs::path& place : modulePlaces()) {
        if (!fs::exists(place, error))
            continue;
        // Kept loaded until exit: the commands' code and their static objects stay valid. Bound lazily:
        // binding all of Qt Gui's and its libraries' calls at once costs more than the commands use.
        void* handle = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            throw Refusal("Cannot load the picture commands' module " + place.string() + ": "
                          + (why ? why : "unknown error"));
        }
        using Entry = const PictureCommands* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, pictureCommandsSymbol));
        const PictureCommands* commands = entry ? entry() : nullptr;
        if (!commands || commands->version != pictureCommandsVersion)
            throw Refusal("The picture commands' module " + place.string() + " is not this version's");
        return *commands;
    }
    throw Refusal("The picture commands' module " TARVIN_CLI_MODULE " is not installed: looked in "
                  + modulePlaces()[0].parent_path().string() + " and " + modulePlaces()[1].parent_path().string());
}

struct ProgramArguments {
    int* argc = nullptr;
    char** argv = nullptr;
};

ProgramArguments& programArguments()
{
    static ProgramArguments arguments;
    return arguments;
}

const PictureCommands& module()
{
    static const PictureCommands& commands = []() -> const PictureCommands& {
        const PictureCommands& loaded = loadModule();
        ProgramArguments& arguments = programArguments();
        static int noArguments = 0;
        loaded.startApplication(arguments.argc != nullptr ? *arguments.argc : noArguments, arguments.argv);
        return loaded;
    }();
    return commands;
}

}  // namespace

void setProgramArguments(int& argc, char** argv)
{
    programArguments() = ProgramArguments{&argc, argv};
}

int exportPicturesCommand(const Invocation& call)
{
    // BMP frames need no picture library, nor Qt's application object.
    if (isPlainExport(exportSettings(call)))
        return exportCommand(call);
    return module().exportPictures(call);
}
std::vector<std::uint32_t> reduceThumbnailViaModule(std::span<const std::uint32_t> pixels, int width, int height,
                                                    int size)
{
    return module().reduceThumbnail(pixels, width, height, size);
}
int convertViaModule(const Invocation& call)
{
    return module().convert(call);
}

}  // namespace tarvin::cli
