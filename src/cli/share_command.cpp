#include "cli/share_command.h"

#include <filesystem>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/export_settings.h"
#include "share/frames.h"
#include "share/share_export.h"

namespace tarvin::cli {

namespace fs = std::filesystem;

int shareExportCommand(const Invocation& call)
{
    const ShareSettings settings = exportSettings(call);
    if (isPlainExport(settings))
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
        listWritten(name);
    return exitDone;
}

}  // namespace tarvin::cli
