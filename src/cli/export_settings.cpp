/*
 * Turns the export's options into one ShareSettings, starting from that type's defaults and
 * throwing UsageError at the first option that doesn't fit. The format is read first, because the
 * checks on --columns, --frame and -o depend on it.
 */
#include "cli/export_settings.h"

#include <optional>
#include <string>

#include "cli/command_support.h"
#include "document/animation.h"

namespace tarvin::cli {
namespace {

// A whole number from low to high, in plain decimal digits; none otherwise.
std::optional<int> numberIn(const std::string& text, int low, int high)
{
    // Three digits at most keep std::stoi from overflowing, and the digit test refuses signs and
    // spaces. Leading zeros pass within that length: "004" gives 4, "0004" gives none.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

ShareSettings exportSettings(const Invocation& call)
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
        // Checked before the number, so "--columns x" with gif is told about the format, not the
        // count.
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
    // Only the one-file formats still have -o here; the frame formats were refused just above.
    if (call.isSet("o") && call.isSet("out-dir"))
        throw UsageError("Give -o or --out-dir, not both.");
    return settings;
}

bool isPlainExport(const ShareSettings& settings)
{
    return settings.format == ShareFormat::Bmp && settings.scale == 1;
}

}  // namespace tarvin::cli
