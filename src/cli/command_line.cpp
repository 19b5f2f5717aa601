#include "cli/command_line.h"

#include <algorithm>
#include <limits>

#include "cli/console_stream.h"
#include "document/file_error.h"

namespace tarvin::cli {
namespace {

constexpr std::string_view helpHead = R"(Usage: tarvin-cli COMMAND ARGUMENTS [OPTIONS]

Shows, exports, builds and edits .sba animations of the CF62 and MC60 phones.
Frame numbers count from 1. Without -o, add, delete and loop replace FILE.sba.
)";

constexpr std::string_view helpTail = R"(  -h, --help      show this help
  --version       show the version

Exit status: 0 done (warnings may be printed on stderr), 1 refused or failed
(nothing written), 2 usage error.

Licence GPL-3.0-or-later (tarvin-cli --version tells more).
)";

constexpr std::string_view licenceText = R"(Copyright 2026 Tarvin developers.
Licence GPL-3.0-or-later: GNU GPL version 3 or later
<https://www.gnu.org/licenses/gpl.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

// find adds these two to whatever options it is given, so tables need not list them. Their empty
// value makes them flags.
const Option helpOption{"help", "", ""};
const Option shortHelpOption{"h", "", ""};

std::string dashed(std::string_view name)
{
    return (name.size() == 1 ? "-" : "--") + std::string(name);
}

void printUsageError(const std::string& text)
{
    standardError() << "tarvin-cli: " << text << "\nTry 'tarvin-cli --help'.\n";
}

const Option* find(const std::vector<Option>& options, std::string_view name)
{
    // The given options are searched first, but Invocation reads the keys "h" and "help" as a
    // request for help, so a command cannot use either name for something else. The pointer
    // returned may point into options and lasts only as long as that vector.
    for (const Option& option : options)
        if (option.name == name)
            return &option;
    if (name == helpOption.name)
        return &helpOption;
    if (name == shortHelpOption.name)
        return &shortHelpOption;
    return nullptr;
}

// The arguments read against options: "--name", "--name=value", "--name value", "-x value", "-xvalue",
// short flags run together ("-ab"), and "--" before arguments that only look like options.
struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
};

Parsed parse(const std::vector<Option>& options, std::span<const std::string> arguments)
{
    Parsed parsed;
    // Stores one option. next is the main loop's own position, taken by reference, so using the
    // following argument as a value also makes the loop skip it.
    auto take = [&](const Option& option, std::optional<std::string> value, std::size_t& next) {
        const std::string name(option.name);
        if (option.value.empty()) {
            if (value)
                throw UsageError("Unexpected value after '" + dashed(option.name) + "'.");
            // Indexing creates an empty entry, and its presence is what isSet tests. Repeating a
            // flag is therefore harmless, while an option with a value may be given only once.
            parsed.values[name];
            return;
        }
        if (!value) {
            if (next >= arguments.size())
                throw UsageError("Missing value after '" + dashed(option.name) + "'.");
            // The following argument is taken as it is, even when it starts with a dash: "-o
            // --json" gives o the value "--json".
            value = arguments[next++];
        }
        if (!parsed.values.emplace(name, *value).second)
            throw UsageError("Option '" + shownName(name) + "' given more than once.");
    };
    bool optionsEnded = false;
    for (std::size_t next = 0; next < arguments.size();) {
        const std::string& argument = arguments[next++];
        // An empty argument and a lone "-" are too short to be options and count as positional.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument.starts_with("--")) {
            const auto equals = argument.find('=');
            // For "--out-dir=x", equals is 9, so the name is the 7 characters from position 2 and
            // the value is "x". With nothing after the '=', the value is present but empty, which
            // a flag still refuses.
            const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const Option* option = find(options, name);
            if (option == nullptr)
                throw UsageError("Unknown option '" + shownName(name) + "'.");
            take(*option,
                 equals == std::string::npos ? std::nullopt : std::optional<std::string>(argument.substr(equals + 1)),
                 next);
        } else {
            for (std::size_t i = 1; i < argument.size(); ++i) {
                const std::string name(1, argument[i]);
                const Option* option = find(options, name);
                if (option == nullptr)
                    throw UsageError("Unknown option '" + shownName(name) + "'.");
                // The rest of the argument belongs to the first letter that takes a value:
                // "-hofile" sets h, then gives o the value "file". An '=' is not special here, so
                // "-o=x" yields "=x". When such a letter comes last, take reads the next argument
                // instead.
                if (!option->value.empty() && i + 1 < argument.size()) {
                    take(*option, argument.substr(i + 1), next);
                    break;
                }
                take(*option, std::nullopt, next);
            }
        }
    }
    return parsed;
}

std::string optionLabel(const Option& option)
{
    std::string label = dashed(option.name);
    if (!option.value.empty())
        label += " " + std::string(option.value);
    return label;
}

}  // namespace

// Only a reference to the command is kept, so the table entry must outlive the Invocation. Since
// parse throws on the first mistake, a request for help beside an unknown option ends as a usage
// error.
Invocation::Invocation(const Command& command, std::span<const std::string> arguments) : command_(command)
{
    Parsed parsed = parse(command.options, arguments);
    positional_ = std::move(parsed.positional);
    values_ = std::move(parsed.values);
    help_ = values_.contains(std::string(helpOption.name)) || values_.contains(std::string(shortHelpOption.name));
}

std::optional<std::string> Invocation::value(std::string_view option) const
{
    // A flag that was set gives an empty string here, not nullopt.
    const auto found = values_.find(std::string(option));
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void Invocation::wrongArguments() const
{
    throw UsageError("Wrong arguments for '" + std::string(command_.name) + "'. Usage: tarvin-cli "
                     + std::string(command_.name) + " " + std::string(command_.synopsis));
}

int Invocation::frameNumber(const std::string& text) const
{
    const bool digits =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Finds no position for empty text and for zeros alone, so both are refused; "007" gives 2 and
    // leaves "7".
    const auto first = text.find_first_not_of('0');
    if (!digits || first == std::string::npos)
        throw UsageError("Bad frame number '" + shownName(text) + "'.");
    const std::string significant = text.substr(first);
    const std::string largest = std::to_string(std::numeric_limits<int>::max());
    // Digit strings of equal length without leading zeros compare as text just as they do as
    // numbers. With a 32-bit int, "2147483648" is greater than "2147483647" and is capped, so
    // std::stoi below is never out of range.
    if (significant.size() > largest.size() || (significant.size() == largest.size() && significant > largest))
        return std::numeric_limits<int>::max();
    return std::stoi(significant);
}

namespace {

constexpr std::size_t helpWidth = 80;

enum class Groups { Split, Keep };

// text broken at blanks and line ends into lines of at most helpWidth columns, first before the first line
// and rest before the others; with Keep, a bracketed or parenthesised group ("[-o OUT.sba]") stays whole.
std::string wrapped(std::string_view text, const std::string& first, const std::string& rest,
                    Groups groups = Groups::Split)
{
    std::vector<std::string> words{""};
    int depth = 0;
    for (char c : text) {
        if (c == '\n')
            c = ' ';
        if (groups == Groups::Keep && (c == '[' || c == '('))
            ++depth;
        else if (groups == Groups::Keep && (c == ']' || c == ')') && depth > 0)
            --depth;
        if (c == ' ' && depth == 0) {
            if (!words.back().empty())
                words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    std::string out;
    std::string line = first;
    bool empty = true;
    for (const std::string& word : words) {
        if (word.empty())
            continue;
        if (!empty && line.size() + 1 + word.size() > helpWidth) {
            out += line + "\n";
            line = rest;
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    return out + line + "\n";
}

}  // namespace

std::string helpText(std::span<const Command> commands)
{
    std::string text(helpHead);
    text += "\nCommands:\n";
    for (const Command& command : commands) {
        text += wrapped(command.synopsis, "  " + std::string(command.name) + " ", std::string(8, ' '), Groups::Keep);
        text += wrapped(command.description, std::string(6, ' '), std::string(6, ' '));
        text += "      Example: tarvin-cli " + std::string(command.name) + " " + std::string(command.example) + "\n\n";
    }
    // Each option once, with the commands that take it: "-o OUT.sba      new, add: write the animation".
    struct Row {
        std::string label;
        std::string_view help;
        std::string users;
    };
    std::vector<Row> rows;
    for (const Command& command : commands)
        for (const Option& option : command.options) {
            const std::string label = optionLabel(option);
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const Row& r) { return r.label == label && r.help == option.help; });
            if (row == rows.end())
                rows.push_back({label, option.help, std::string(command.name)});
            else
                row->users += ", " + std::string(command.name);
        }
    text += "Options:\n";
    constexpr std::size_t helpColumn = 18;
    for (const Row& row : rows) {
        std::string line = "  " + row.label;
        line.resize(std::max<std::size_t>(line.size() + 2, helpColumn), ' ');
        const std::string help = row.users + ": " + std::string(row.help);
        const std::string indent(helpColumn, ' ');
        // A long label that would push its help onto lines of their own stands alone above it, as the man
        // page reads an option whose lines share one indent.
        if (line.size() > helpColumn && line.size() + help.size() > helpWidth)
            text += "  " + row.label + "\n" + wrapped(help, indent, indent);
        else
            text += wrapped(help, line, indent);
    }
    text += helpTail;
    return text;
}

int dispatch(std::span<const Command> commands, std::span<const std::string> arguments, std::string_view version)
{
    try {
        if (arguments.empty())
            throw UsageError("No command given.");
        const std::string& name = arguments.front();
        for (const Command& command : commands) {
            if (command.name != name)
                continue;
            const Invocation call(command, arguments.subspan(1));
            if (call.helpAsked()) {
                standardOutput() << helpText(commands);
                return exitDone;
            }
            try {
                return command.run(call);
            } catch (const UsageError&) {
                throw;
            } catch (const std::exception& e) {  // FileError, refusals, and anything the libraries throw
                standardOutput().flush();
                standardError() << "tarvin-cli: " << e.what() << '\n';
                return exitFailed;
            }
        }
        if (name.starts_with('-')) {
            const std::vector<Option> topLevel{{"version", "", ""}};
            const Parsed parsed = parse(topLevel, arguments);
            if (!parsed.positional.empty())
                throw UsageError("The command comes first.");
            if (parsed.values.contains("help") || parsed.values.contains("h")) {
                standardOutput() << helpText(commands);
                return exitDone;
            }
            if (parsed.values.contains("version")) {
                standardOutput() << "tarvin-cli " << version << '\n' << licenceText;
                return exitDone;
            }
        }
        throw UsageError("Unknown command '" + shownName(name) + "'.");
    } catch (const UsageError& e) {
        printUsageError(e.what());
        return exitUsage;
    }
}

}  // namespace tarvin::cli
