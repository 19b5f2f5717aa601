#include "cli/convert_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "cli/colour_names.h"
#include "cli/command_support.h"
#include "cli/console_host.h"
#include "cli/console_stream.h"
#include "cli/json_out.h"
#include "convert/convert.h"
#include "pictures/import.h"
#include "sba/sba_file.h"
#include "texts/convert_messages.h"

namespace tarvin::cli {
namespace {

using namespace tarvin::convert;

// The value of an option that takes one of a few words.
template <typename T>
std::optional<T> choice(const Invocation& call, std::string_view option,
                        std::initializer_list<std::pair<std::string_view, T>> words)
{
    // None means the option was absent, which lets the caller keep a default. A word outside the
    // list throws.
    const std::optional<std::string> text = call.value(option);
    if (!text)
        return std::nullopt;
    std::string known;
    for (const auto& [word, value] : words) {
        if (*text == word)
            return value;
        // Collects the words passed over; when none matches, it holds the whole list for the
        // message, such as "cover, contain, stretch".
        known += (known.empty() ? "" : ", ") + std::string(word);
    }
    throw UsageError("Bad value '" + *text + "' for --" + std::string(option) + " (one of " + known + ").");
}

// A time in seconds, such as 1.5, as ms.
std::optional<std::int64_t> milliseconds(const Invocation& call, std::string_view option)
{
    const std::optional<std::string> text = call.value(option);
    if (!text)
        return std::nullopt;
    static const std::regex pattern("([0-9]{1,6})(\\.[0-9]{1,3})?");
    std::smatch m;
    if (!std::regex_match(*text, m, pattern))
        throw UsageError("Bad time '" + *text + "' for --" + std::string(option) + " (seconds, for instance 1.5).");
    std::string fraction = m[2].matched ? m[2].str().substr(1) : "";
    fraction.resize(3, '0');
    return std::stoll(m[1]) * 1000 + std::stoll(fraction);
}

// --frame-time: the ms each picture of a folder or a numbered pattern shows for.
std::optional<int> frameTime(const Invocation& call)
{
    const std::optional<std::string> text = call.value("frame-time");
    if (!text)
        return std::nullopt;
    static const std::regex pattern("[0-9]{1,5}");
    if (!std::regex_match(*text, pattern) || std::stoi(*text) < 20)
        throw UsageError("Bad frame time '" + *text + "' (ms, 20 or more).");
    return std::stoi(*text);
}

// --grid CxR or --cell WxH: every still input is a sprite sheet of that grid.
std::optional<SheetGrid> sheetGrid(const Invocation& call)
{
    const std::optional<std::string> grid = call.value("grid");
    const std::optional<std::string> cell = call.value("cell");
    if (grid && cell)
        throw UsageError("Give one of --grid and --cell.");
    if (!grid && !cell)
        return std::nullopt;
    static const std::regex pattern("([1-9][0-9]{0,4})x([1-9][0-9]{0,4})");
    std::smatch m;
    const std::string& text = grid ? *grid : *cell;
    if (!std::regex_match(text, m, pattern))
        throw UsageError("Bad " + std::string(grid ? "grid '" : "cell size '") + text
                         + (grid ? "' (COLUMNSxROWS, for instance 4x2)." : "' (WxH, for instance 32x32)."));
    SheetGrid sheet;
    if (grid) {
        sheet.columns = std::stoi(m[1]);
        sheet.rows = std::stoi(m[2]);
    } else {
        sheet.cellWidth = std::stoi(m[1]);
        sheet.cellHeight = std::stoi(m[2]);
    }
    return sheet;
}

Options readOptions(const Invocation& call)
{
    if (call.isSet("cf62") == call.isSet("mc60"))
        throw UsageError("Give one of --cf62 and --mc60.");
    Options options;
    options.model = call.isSet("mc60") ? Model::MC60 : Model::CF62;
    if (const auto colours = choice<Colours>(call, "colours", {{"8bit", Colours::Bits8}, {"16bit", Colours::Bits16}})) {
        if (options.model == Model::MC60)
            throw UsageError("--colours is for --cf62; MC60 animations have a colour table.");
        options.colours = *colours;
    }
    if (const auto fit =
            choice<Fit>(call, "fit", {{"cover", Fit::Cover}, {"contain", Fit::Contain}, {"stretch", Fit::Stretch}}))
        options.fit = *fit;
    if (const auto resample =
            choice<Resample>(call, "resample", {{"smooth", Resample::Smooth}, {"nearest", Resample::Nearest}}))
        options.resample = *resample;
    options.dither = choice<Dither>(
        call, "dither", {{"none", Dither::None}, {"ordered", Dither::Ordered}, {"diffuse", Dither::Diffuse}});
    options.loop = choice<bool>(call, "loop", {{"on", true}, {"off", false}});
    if (const std::optional<std::string> size = call.value("size")) {
        static const std::regex pattern("([0-9]{1,4})x([0-9]{1,4})");
        std::smatch m;
        if (!std::regex_match(*size, m, pattern))
            throw UsageError("Bad size '" + *size + "' (WxH, for instance 64x48).");
        options.size = Size{std::stoi(m[1]), std::stoi(m[2])};
    }
    if (const std::optional<std::string> background = call.value("background")) {
        const std::optional<Colour> colour = colourFromName(*background);
        if (!colour)
            throw UsageError("Bad colour '" + *background + "' (a name such as white, or #RRGGBB).");
        options.background = *colour;
    }
    options.allFrames = call.isSet("all-frames");
    (void)frameTime(call);
    (void)sheetGrid(call);
    if (const auto keep =
            choice<Keep>(call, "keep", {{"first", Keep::First}, {"whole", Keep::Whole}, {"ping-pong", Keep::PingPong}}))
        options.timing.keep = *keep;
    options.timing.fromMs = milliseconds(call, "from");
    options.timing.toMs = milliseconds(call, "to");
    if (options.timing.fromMs && options.timing.toMs && *options.timing.toMs <= *options.timing.fromMs)
        throw UsageError("--to must be later than --from.");
    options.greenIsTransparent = call.isSet("green-is-transparent");
    try {
        (void)outputSize(options);
    } catch (const OptionError& e) {
        throw UsageError(e.what());
    }
    return options;
}

const char* ditherName(Dither d)
{
    // Without a default label, compilers can warn when a new Dither value is not handled. Diffuse
    // leaves the switch so that the function ends in a return.
    switch (d) {
    case Dither::None: return "none";
    case Dither::Ordered: return "ordered";
    case Dither::Diffuse: break;
    }
    return "diffuse";
}

std::string codingName(const Options& options)
{
    // The colours option has no meaning for MC60, so the model is tested first.
    if (options.model == Model::MC60)
        return "palette";
    return options.colours == Colours::Bits8 ? "8bit" : "16bit";
}

// "a.gif#4": the file's name and the frame's number from 1 (stills have no number).
std::string sourceName(const Sources& sources, std::size_t index)
{
    // An output frame's source indexes sources.frames, and that frame's input indexes
    // sources.inputs. A bad index throws from at() instead of reading past the end.
    const SourceFrame& frame = sources.frames.at(index);
    const SourceInput& in = sources.inputs.at(frame.input);
    const std::string name = std::filesystem::path(in.fileName).filename().string();
    return in.animated ? name + "#" + std::to_string(frame.number + 1) : name;
}

std::string decibels(double psnr)
{
    if (std::isinf(psnr))
        return "exact";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f dB", psnr);
    return text;
}

void printText(ConsoleStream& report, const Sources& sources, const Options& options, const Result& result,
               const std::string& out, std::size_t fileSize)
{
    report << out << ": " << result.size.width << "x" << result.size.height << ", " << phoneOf(options.model).name
           << " " << codingName(options) << ", " << framesText(static_cast<int>(result.frames.size())) << ", loop "
           << (result.loop ? "on" : "off") << '\n';
    report << "colours: " << result.colours << (options.model == Model::MC60 ? " in the colour table" : " used")
           << ", dither " << ditherName(result.dither) << '\n';
    report << "file size: " << fileSize << " bytes\n";
    report << "frame  source  coded size  PSNR\n";
    for (std::size_t k = 0; k < result.frames.size(); ++k) {
        const OutputFrame& f = result.frames[k];
        report << (k + 1) << "  " << sourceName(sources, f.source) << "  " << f.codedSize << "  " << decibels(f.psnr)
               << '\n';
    }
}

void printJson(ConsoleStream& report, const Sources& sources, const Options& options, const Result& result,
               const std::string& out, std::size_t fileSize, const std::vector<DitherFigures>& dithers)
{
    // The keys of info --json where they mean the same.
    const auto psnr = [](double db) { return std::isinf(db) ? JsonOut::null() : JsonOut(std::round(db * 100) / 100); };
    JsonOut o = JsonOut::object();
    o.set("file", out);
    o.set("model", phoneOf(options.model).name);
    o.set("width", result.size.width);
    o.set("height", result.size.height);
    o.set("mode", codingName(options));
    o.set("colours", result.colours);
    o.set("dither", ditherName(result.dither));
    o.set("loop", result.loop);
    o.set("total_size", static_cast<std::int64_t>(fileSize));
    JsonOut frames = JsonOut::array();
    for (const OutputFrame& f : result.frames) {
        const SourceFrame& source = sources.frames.at(f.source);
        JsonOut frame = JsonOut::object();
        frame.set("source_file", sources.inputs.at(source.input).fileName);
        frame.set("source_frame", source.number + 1);
        frame.set("coded_size", f.codedSize);
        // Infinity has no JSON form: an exact frame has null.
        frame.set("psnr", psnr(f.psnr));
        frames.push(std::move(frame));
    }
    o.set("frames", static_cast<std::int64_t>(frames.size()));
    o.set("frame_details", std::move(frames));
    // Each dither's file size beside its quality, the one chosen among them.
    JsonOut choices = JsonOut::array();
    for (const DitherFigures& d : dithers) {
        JsonOut choice = JsonOut::object();
        choice.set("dither", ditherName(d.dither));
        choice.set("total_size", static_cast<std::int64_t>(d.fileSize));
        choice.set("psnr", psnr(d.psnr));
        choices.push(std::move(choice));
    }
    o.set("dithers", std::move(choices));
    JsonOut warnings = JsonOut::array(), notes = JsonOut::array();
    for (const std::string& w : convertWarnings(result))
        warnings.push(boxText(warningCaption, w));
    for (const std::string& n : convertNotes(result))
        notes.push(n);
    o.set("warnings", std::move(warnings));
    o.set("notes", std::move(notes));
    report << o.text() << '\n';
}

// Whether out is the program's standard output (-o /dev/stdout into a pipe): the report then goes to
// stderr, so that it does not mix with the file's bytes.
bool isStandardOutput(const std::string& out)
{
    struct stat given {
    }, standard{};
    return ::stat(out.c_str(), &given) == 0 && ::fstat(STDOUT_FILENO, &standard) == 0 && given.st_dev == standard.st_dev
           && given.st_ino == standard.st_ino;
}

}  // namespace

int convertCommand(const Invocation& call)
{
    const Options options = readOptions(call);
    const std::optional<std::string> out = call.value("o");
    if (!out)
        throw UsageError("Give the new animation's name with -o.");
    if (call.positional().empty())
        call.wrongArguments();
    const std::vector<std::string>& inputs = call.positional();
    checkOutput(*out, inputs);

    // Only what the result can show is decoded, and each frame kept at the output size.
    const Sources sources =
        loadSources(inputs, LoadOptions{.maxFrames = frameLimit(options),
                                        .timing = options.timing,
                                        .frameTimeMs = frameTime(call),
                                        .sheet = sheetGrid(call),
                                        .shrink = [&](ArgbView image) { return fittedPicture(image, options); }});
    const Result result = convert::convert(sources, options);
    for (const std::string& w : convertWarnings(result))
        standardError() << boxText(warningCaption, w) << '\n';
    for (const std::string& n : convertNotes(result))
        note(n);
    writeAnimation(result.document, *out, result.loop);
    const std::size_t fileSize = animationBytes(result.document, result.loop, *out).size();
    ConsoleStream& report = isStandardOutput(*out) ? standardError() : standardOutput();
    if (call.isSet("json"))
        printJson(report, sources, options, result, *out, fileSize, eachDither(sources, options, result));
    else
        printText(report, sources, options, result, *out, fileSize);
    return exitDone;
}

}  // namespace tarvin::cli
