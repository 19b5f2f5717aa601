#include "cli/commands.h"

#include <cstdio>
#include <string>

#include "cli/command_support.h"
#include "cli/console_stream.h"
#include "document/animation.h"
#include "document/file_error.h"
#include "files/file_lock.h"
#include "sba/sba_file.h"

// The commands that read and write animations only: nothing here draws or reads a picture, so the tool
// runs them without the picture libraries.

namespace tarvin::cli {
namespace {

const char* modeName(ColourMode mode)
{
    switch (mode) {
    case ColourMode::Palette: return "palette";
    case ColourMode::Colour16: return "16bit";
    case ColourMode::Colour8: break;
    }
    // Colour8 leaves the switch to end here, so the function returns a name on every path.
    return "8bit";
}

// The info as one JSON object on one line, its keys in sorted order; its strings never need escaping.
std::string infoJson(const AnimationInfo& info)
{
    // Puts the comma before each element but the first: sizes 12 and 7 give "[12,7]", and no
    // elements give "[]".
    auto list = [](const auto& values, auto put) {
        std::string text = "[";
        for (std::size_t k = 0; k < values.size(); ++k)
            text += (k > 0 ? "," : "") + put(values[k]);
        return text + "]";
    };
    const auto number = [](auto v) { return std::to_string(v); };
    std::string json = "{";
    // Sorting puts this optional key first, so it brings its own trailing comma; the later
    // optional one, "palette", brings a leading comma instead.
    if (info.mode == ColourMode::Palette)
        json += "\"colours\":" + std::to_string(info.palette.size()) + ",";
    json += "\"frame_sizes\":" + list(info.frameSizes, number);
    json += ",\"frames\":" + std::to_string(info.frameSizes.size());
    json += ",\"height\":" + std::to_string(info.height);
    json += ",\"loop\":" + std::string(info.loop ? "true" : "false");
    json += ",\"mode\":\"" + std::string(modeName(info.mode)) + "\"";
    if (info.mode == ColourMode::Palette)
        json +=
            ",\"palette\":" + list(info.palette, [](const Colour& c) {
                return "[" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "]";
            });
    json += ",\"total_size\":" + std::to_string(info.fileSize);
    json += ",\"width\":" + std::to_string(info.width) + "}";
    return json;
}

void printInfo(const std::string& file, const AnimationInfo& info)
{
    standardOutput() << shownName(file) << '\n';
    standardOutput() << "  Size:        " << dimensionsLabel(info.width, info.height) << '\n';
    standardOutput() << "  Mode:        " << modeName(info.mode);
    if (info.mode == ColourMode::Palette)
        standardOutput() << ", " << info.palette.size() << (info.palette.size() == 1 ? " colour" : " colours");
    standardOutput() << '\n';
    standardOutput() << "  Loop:        " << (info.loop ? "on" : "off") << '\n';
    standardOutput() << "  Frames:      " << info.frameSizes.size() << '\n';
    standardOutput() << "  Total size:  " << info.fileSize << " bytes\n";
    standardOutput() << "  Frame sizes:";
    for (const std::int32_t size : info.frameSizes)
        standardOutput() << ' ' << size;
    standardOutput() << " bytes\n";
    if (info.mode == ColourMode::Palette) {
        constexpr std::size_t perLine = 8;
        standardOutput() << "  Palette:";
        for (std::size_t k = 0; k < info.palette.size(); ++k) {
            if (k > 0 && k % perLine == 0)
                standardOutput() << "\n          ";
            char entry[16];
            const Colour& c = info.palette[k];
            std::snprintf(entry, sizeof entry, " #%02x%02x%02x", c.red, c.green, c.blue);
            standardOutput() << entry;
        }
        standardOutput() << '\n';
    }
}

}  // namespace

int infoCommand(const Invocation& call)
{
    if (call.positional().size() != 1)
        call.wrongArguments();
    const std::string& file = call.positional()[0];
    const AnimationInfo info = readAnimationInfo(file);
    if (call.isSet("json"))
        standardOutput() << infoJson(info) << '\n';
    else
        printInfo(file, info);
    return exitDone;
}

int deleteCommand(const Invocation& call)
{
    if (call.positional().size() != 2)
        call.wrongArguments();
    const std::string& file = call.positional()[0];
    const int frame = call.frameNumber(call.positional()[1]);
    const FileLock lock(file);
    OpenedAnimation opened = openAnimation(file);
    const std::string target = call.value("o").value_or(file);
    checkOutput(target);
    Animation& doc = opened.doc;
    requireFrame(doc, frame, file);
    if (doc.frameCount() < 2)
        throw Refusal("Cannot delete the only frame: " + shownName(file));
    doc.setCurrentFrame(frame - 1);
    doc.deleteCurrentFrame();
    writeAnimation(doc, target, opened.loop);
    return exitDone;
}

int loopCommand(const Invocation& call)
{
    if (call.positional().size() != 2)
        call.wrongArguments();
    const std::string& state = call.positional()[1];
    // Only these exact spellings pass, so the comparison in the write below can take anything but
    // "on" as off.
    if (state != "on" && state != "off")
        throw UsageError("The loop flag is 'on' or 'off', not '" + shownName(state) + "'.");
    const std::string& file = call.positional()[0];
    const FileLock lock(file);
    const OpenedAnimation opened = openAnimation(file);
    const std::string target = call.value("o").value_or(file);
    checkOutput(target);
    // The flag read from the file is ignored, and the file is written even if the state is
    // unchanged.
    writeAnimation(opened.doc, target, state == "on");
    return exitDone;
}

}  // namespace tarvin::cli
