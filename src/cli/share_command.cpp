#include "cli/share_command.h"

#include <filesystem>
#include <iostream>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "share/frames.h"
#include "share/share_export.h"

namespace tarvin::cli {
namespace {

namespace fs = std::filesystem;

// A whole number from low to high, in plain decimal digits; none otherwise.
std::optional<int> numberIn(const std::string& text, int low, int high)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

ShareSettings shareSettings(const Invocation& call)
{
    ShareSettings settings;
    if (const auto name = call.value("format")) {
        const std::optional<ShareFormat> format = shareFormatNamed(*name);
        if (!format)
            throw UsageError("Unknown format '" + *name + "': give bmp, png, gif, webp or sheet.");
        settings.format = *format;
    }
    if (const auto text = call.value("scale")) {
        const std::optional<int> scale = numberIn(*text, minScale, maxScale);
        if (!scale)
            throw UsageError("Bad scale '" + *text + "': give " + std::to_string(minScale) + " to "
                             + std::to_string(maxScale) + ".");
        settings.scale = *scale;
    }
    if (const auto text = call.value("columns")) {
        if (settings.format != ShareFormat::Sheet)
            throw UsageError("--columns is for --format sheet.");
        const std::optional<int> columns = numberIn(*text, 1, maxFrames);
        if (!columns)
            throw UsageError("Bad column count '" + *text + "': give 1 to " + std::to_string(maxFrames) + ".");
        settings.columns = *columns;
    }
    const bool frames = writesFrames(settings.format);
    if (call.isSet("frame") && !frames)
        throw UsageError("--frame is for --format bmp and png.");
    if (call.isSet("o") && frames)
        throw UsageError("-o names one file: it is for --format gif, webp and sheet.");
    if (call.isSet("o") && call.isSet("out-dir"))
        throw UsageError("Give -o or --out-dir, not both.");
    return settings;
}

}  // namespace

int shareExportCommand(const Invocation& call)
{
    const ShareSettings settings = shareSettings(call);
    if (settings.format == ShareFormat::Bmp && settings.scale == 1)
        return exportCommand(call);
    if (call.positional().size() != 1)
        call.wrongArguments();
    std::optional<int> frame;
    if (const auto number = call.value("frame"))
        frame = call.frameNumber(*number);
    const std::string& file = call.positional()[0];
    const OpenedAnimation opened = openAnimation(file);
    if (frame)
        requireFrame(opened.doc, *frame, file);
    const std::optional<int> onlyFrame = frame ? std::optional<int>(*frame - 1) : std::nullopt;
    const std::string target = call.value("o").value_or(defaultShareTarget(file, settings.format));
    std::vector<std::string> names = shareFileNames(opened.doc, settings, target, onlyFrame);
    const std::optional<std::string> outDir = call.value("out-dir");
    for (std::string& name : names) {
        if (outDir)
            name = (fs::path(*outDir) / fs::path(name).filename()).string();
        requireFolder(fs::path(name).parent_path().string(), name);
        std::error_code error;
        if (fs::equivalent(name, file, error))
            throw Refusal("The export would replace the animation: " + name);
    }
    const ShareReport report = shareAnimation(opened.doc, opened.loop, settings, names, onlyFrame);
    if (report.reducedFrames > 0)
        note(reducedFramesNote(report.reducedFrames, names.front()));
    for (const std::string& name : report.written)
        std::cout << name << '\n';
    return exitDone;
}

}  // namespace tarvin::cli
