#pragma once

// The command table's parts: each command names its arguments and options once, and the help text, the
// usage errors and the dispatch all come from that one entry.

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin::cli {

enum ExitStatus { exitDone = 0, exitFailed = 1, exitUsage = 2 };

// A command-line mistake: exit status 2, with a pointer to the help.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Option {
    std::string_view name;   // one letter: "-o"; longer: "--json"
    std::string_view value;  // the value's name in the help ("N"), empty for a flag
    std::string_view help;   // the help line after "command: "
};

class Invocation;

struct Command {
    std::string_view name;
    std::string_view synopsis;           // the arguments after the name, as the help and the usage errors show them
    std::string_view description;        // lines of the help, '\n' between them
    std::string_view example;            // the arguments of the help's example
    std::vector<Option> options;         // besides -h, --help
    int (*run)(const Invocation& call);  // throws UsageError, or any exception for exit 1
};

// One command's arguments, read by its own options. Names stay the bytes they were given.
class Invocation {
public:
    Invocation(const Command& command, std::span<const std::string> arguments);

    const Command& command() const { return command_; }
    const std::vector<std::string>& positional() const { return positional_; }
    bool isSet(std::string_view option) const { return values_.contains(std::string(option)); }
    // The value of an option given with one; none when absent.
    std::optional<std::string> value(std::string_view option) const;
    bool helpAsked() const { return help_; }

    // "Wrong arguments for 'delete'. Usage: tarvin-cli delete FILE.sba N [-o OUT.sba]"
    [[noreturn]] void wrongArguments() const;
    // Decimal digits naming a frame from 1; a number too large for any animation is kept as the largest int,
    // to be refused later as a frame that is not there.
    int frameNumber(const std::string& text) const;

private:
    const Command& command_;
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    bool help_ = false;
};

// The help text listing every command of the table, with its example and options.
std::string helpText(std::span<const Command> commands);

// Runs the command named by arguments[0] (argv without the program name): exit status 0, 1 or 2.
// Usage errors and failures are printed on stderr; the output of the help and --version on stdout.
int dispatch(std::span<const Command> commands, std::span<const std::string> arguments, std::string_view version);

}  // namespace tarvin::cli
