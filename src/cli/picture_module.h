#pragma once

// The commands that read or write pictures live in a module of their own, loaded only when one of them
// runs: the other commands then start without the picture libraries.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "cli/command_line.h"

namespace tarvin::cli {

using CommandFunction = int (*)(const Invocation& call);
// As reduceThumbnail in cli/thumbnail_reduce.h.
using ReduceFunction = std::vector<std::uint32_t> (*)(std::span<const std::uint32_t> pixels, int width, int height,
                                                      int size);

// What the module hands over; the version guards against a module from another build.
struct PictureCommands {
    int version;
    CommandFunction exportPictures;
    CommandFunction newAnimation;
    CommandFunction addFrames;
    ReduceFunction reduceThumbnail;
    CommandFunction convert;
};

inline constexpr int pictureCommandsVersion = 2;
inline constexpr const char* pictureCommandsSymbol = "tarvin_cli_picture_commands";

// The tool's side: what makes Qt's application object, run before the module is loaded.
void setApplicationStarter(std::function<void()> start);
// Each runs its command from the module, loading it on first use (exit 1 when it is
// missing or broken).
int exportViaModule(const Invocation& call);
int newViaModule(const Invocation& call);
int addViaModule(const Invocation& call);
int convertViaModule(const Invocation& call);
// The thumbnail of a frame larger than its square, from the module.
std::vector<std::uint32_t> reduceThumbnailViaModule(std::span<const std::uint32_t> pixels, int width, int height,
                                                    int size);

}  // namespace tarvin::cli

extern "C" const tarvin::cli::PictureCommands* tarvin_cli_picture_commands();
