#pragma once

// The commands that need Qt Gui or the picture codecs live in a module of their own, loaded only when
// one of them runs: the others (BMP pictures in and out among them) start without those libraries.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "convert/sources.h"

namespace tarvin::cli {

using CommandFunction = int (*)(const Invocation& call);
// As reduceThumbnail in cli/thumbnail_reduce.h.
using ReduceFunction = std::vector<std::uint32_t> (*)(std::span<const std::uint32_t> pixels, int width, int height,
                                                      int size);

// What the module hands over; the version guards against a module from another build.
struct PictureCommands {
    int version;
    // Makes Qt's application object (which the module's image plugins need) from the program's
    // arguments, once, before any command of the module runs; argc must outlive it.
    void (*startApplication)(int& argc, char** argv);
    CommandFunction exportPictures;
    ReduceFunction reduceThumbnail;
    // Qt's readers of the formats convert's own do not read (as convert::FallbackOpener); they need no
    // application object.
    std::unique_ptr<convert::FallbackDecoder> (*openFallback)(std::unique_ptr<readers::Bytes> bytes,
                                                              std::string& error);
};

inline constexpr int pictureCommandsVersion = 5;
inline constexpr const char* pictureCommandsSymbol = "tarvin_cli_picture_commands";

// The tool's side: the program's arguments, for the module's application object; argc must outlive it.
void setProgramArguments(int& argc, char** argv);
// Each runs its command from the module, loading it on first use (exit 1 when it is
// missing or broken).
// The export: BMP frames at scale 1 by the tool itself, every other format and scale from the module.
int exportPicturesCommand(const Invocation& call);
// The thumbnail of a frame larger than its square, from the module.
std::vector<std::uint32_t> reduceThumbnailViaModule(std::span<const std::uint32_t> pixels, int width, int height,
                                                    int size);

}  // namespace tarvin::cli

extern "C" const tarvin::cli::PictureCommands* tarvin_cli_picture_commands();
