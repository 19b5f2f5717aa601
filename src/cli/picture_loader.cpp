#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/convert_module.h"
#include "cli/export_settings.h"
#include "cli/picture_module.h"

namespace tarvin::cli {
namespace {

namespace fs = std::filesystem;

// A module of the tool's: its file's name, what it is called in messages, and its entry point.
struct ModuleFile {
    const char* file;
    const char* called;  // "the picture commands' module"
    const char* entry;
};

constexpr ModuleFile pictureModule{TARVIN_CLI_MODULE, "picture commands' module", pictureCommandsSymbol};
constexpr ModuleFile convertModule{TARVIN_CONVERT_MODULE, "conversion module", convertCommandsSymbol};

// The folder of the running program, from the kernel: never the current folder nor a search path.
fs::path programFolder(const ModuleFile& module)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        throw Refusal(std::string("Cannot find the ") + module.called + " " + module.file
                      + ": the program's own folder is unknown (" + error.message() + ")");
    return self.parent_path();
}

// Beside the program in the build folder; at the fixed place relative to it once installed.
std::vector<fs::path> modulePlaces(const ModuleFile& module)
{
    const fs::path folder = programFolder(module);
    return {folder / module.file, (folder / TARVIN_CLI_MODULE_DIR / module.file).lexically_normal()};
}

// The module's entry point's answer, a struct whose first member is its version; throws Refusal when
// the module is missing, broken or of another version.
const void* loadModule(const ModuleFile& module, int version)
{
    std::error_code error;
    const std::vector<fs::path> places = modulePlaces(module);
    for (const fs::path& place : places) {
        if (!fs::exists(place, error))
            continue;
        // Kept loaded until exit: the commands' code and their static objects stay valid. Bound lazily:
        // binding all of Qt Gui's and its libraries' calls at once costs more than the commands use.
        void* handle = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            throw Refusal(std::string("Cannot load the ") + module.called + " " + place.string() + ": "
                          + (why ? why : "unknown error"));
        }
        using Entry = const void* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, module.entry));
        const void* answer = entry ? entry() : nullptr;
        if (answer != nullptr && *static_cast<const int*>(answer) == version)
            return answer;
        throw Refusal(std::string("The ") + module.called + " " + place.string() + " is not this version's");
    }
    throw Refusal(std::string("The ") + module.called + " " + module.file + " is not installed: looked in "
                  + places[0].parent_path().string() + " and " + places[1].parent_path().string());
}

template <typename Commands> const Commands& loadCommands(const ModuleFile& module, int version)
{
    return *static_cast<const Commands*>(loadModule(module, version));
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
        const PictureCommands& loaded = loadCommands<PictureCommands>(pictureModule, pictureCommandsVersion);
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
namespace {

// The rarer formats through the picture module's Qt readers, which need no application object: so it
// can be loaded on any thread (convert reads ahead on a few).
std::unique_ptr<convert::FallbackDecoder> openFallback(std::unique_ptr<readers::Bytes> bytes, std::string& error)
{
    static const PictureCommands& readers = loadCommands<PictureCommands>(pictureModule, pictureCommandsVersion);
    return readers.openFallback(std::move(bytes), error);
}

}  // namespace

int convertViaModule(const Invocation& call)
{
    static const ConvertCommands& commands = loadCommands<ConvertCommands>(convertModule, convertCommandsVersion);
    return commands.convert(call, openFallback);
}

}  // namespace tarvin::cli
