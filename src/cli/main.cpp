// tarvin-cli: shows, exports, builds and edits .sba animations from the command line, by the same
// rules as the window. Exit status: 0 done, 1 refused or failed (nothing written), 2 usage error.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <iostream>
#include <limits>
#include <map>
#include <optional>

#include "cli/commands.h"

namespace {

using namespace tarvin::cli;

constexpr const char* helpText = R"(Usage: tarvin-cli COMMAND ARGUMENTS [OPTIONS]

Shows, exports, builds and edits .sba animations of the CF62 and MC60 phones.
Frame numbers count from 1. Without -o, add, delete and loop replace FILE.sba.

Commands:
  info FILE.sba [--json]
      Prints the frame size, colour mode, loop flag, frame count, file size and
      each frame's coded size (and the colour table of MC60 animations).
      Example: tarvin-cli info logo.sba --json

  export FILE.sba [--frame N] [--out-dir DIR]
      Writes every frame (or frame N) as a BMP picture named FILE[k].bmp, beside
      FILE.sba or inside DIR, and prints each name written.
      Example: tarvin-cli export logo.sba --out-dir frames

  new (--cf62 | --mc60) [--loop] -o OUT.sba PICTURE.bmp...
      Builds an animation from pictures of one size: CF62 up to 128x128 (16-bit
      colour codes when the first picture has more than 8 bits per pixel, else
      8-bit), MC60 up to 101x80 (a colour table). Full-size animations take at
      most 9 frames, smaller ones 6.
      Example: tarvin-cli new --cf62 --loop -o logo.sba a.bmp b.bmp c.bmp

  add FILE.sba --after N [-o OUT.sba] PICTURE.bmp...
      Inserts the pictures after frame N, within the same frame limits.
      Example: tarvin-cli add logo.sba --after 1 d.bmp

  delete FILE.sba N [-o OUT.sba]
      Removes frame N; the only frame is never removed.
      Example: tarvin-cli delete logo.sba 3

  loop FILE.sba on|off [-o OUT.sba]
      Sets or clears the loop flag.
      Example: tarvin-cli loop logo.sba off -o once.sba

Options:
  --json          info: print one JSON object
  --frame N       export: only frame N
  --out-dir DIR   export: write the pictures into DIR
  --cf62, --mc60  new: the phone model
  --loop          new: set the loop flag
  --after N       add: insert after frame N
  -o OUT.sba      new, add, delete, loop: write the animation to OUT.sba
  -h, --help      show this help
  --version       show the version

Exit status: 0 done (warnings may be printed on stderr), 1 refused or failed
(nothing written), 2 usage error.
)";

int usageError(const QString& text)
{
    std::cerr << "tarvin-cli: " << text.toLocal8Bit().constData() << "\nTry 'tarvin-cli --help'.\n";
    return exitUsage;
}

std::string fileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

std::vector<std::string> fileNames(const QStringList& names)
{
    std::vector<std::string> result;
    for (const QString& name : names)
        result.push_back(fileName(name));
    return result;
}

// A frame number: decimal digits, 1 or more. A number too large for any animation stays valid here
// and is refused later as a frame that is not there.
std::optional<int> frameNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (ok && value == 0)
        return std::nullopt;
    if (!ok || value > static_cast<qulonglong>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

const QCommandLineOption helpOption({"h", "help"}, "");
const QCommandLineOption versionOption("version", "");
const QCommandLineOption jsonOption("json", "");
const QCommandLineOption frameOption("frame", "", "N");
const QCommandLineOption outDirOption("out-dir", "", "DIR");
const QCommandLineOption cf62Option("cf62", "");
const QCommandLineOption mc60Option("mc60", "");
const QCommandLineOption loopOption("loop", "");
const QCommandLineOption afterOption("after", "", "N");
const QCommandLineOption outputOption("o", "", "OUT.sba");

// The command's own options on top of --help; anything else is a usage error.
class CommandLine {
public:
    CommandLine(const QStringList& arguments, std::initializer_list<QCommandLineOption> options)
    {
        parser_.addOption(helpOption);
        for (const QCommandLineOption& option : options)
            parser_.addOption(option);
        QStringList rest = arguments;
        rest.removeAt(1);  // the command
        if (!parser_.parse(rest)) {
            error_ = parser_.errorText();
            return;
        }
        for (const QCommandLineOption& option : options) {
            if (!option.valueName().isEmpty() && parser_.values(option).size() > 1)
                error_ = QStringLiteral("Option '%1' given more than once.").arg(option.names().constLast());
        }
    }

    // An error already found, or the help shown: the exit status to end with.
    std::optional<int> finished() const
    {
        if (!error_.isEmpty())
            return usageError(error_);
        if (parser_.isSet(helpOption)) {
            std::cout << helpText;
            return exitDone;
        }
        return std::nullopt;
    }

    const QStringList positional() const { return parser_.positionalArguments(); }
    bool isSet(const QCommandLineOption& option) const { return parser_.isSet(option); }
    std::optional<std::string> value(const QCommandLineOption& option) const
    {
        if (!parser_.isSet(option))
            return std::nullopt;
        return fileName(parser_.value(option));
    }
    QString text(const QCommandLineOption& option) const { return parser_.value(option); }

private:
    QCommandLineParser parser_;
    QString error_;
};

int wrongArguments(const QString& command)
{
    static const std::map<QString, const char*> synopses = {
        {"info", "info FILE.sba [--json]"},
        {"export", "export FILE.sba [--frame N] [--out-dir DIR]"},
        {"new", "new (--cf62 | --mc60) [--loop] -o OUT.sba PICTURE.bmp..."},
        {"add", "add FILE.sba --after N [-o OUT.sba] PICTURE.bmp..."},
        {"delete", "delete FILE.sba N [-o OUT.sba]"},
        {"loop", "loop FILE.sba on|off [-o OUT.sba]"},
    };
    return usageError(
        QStringLiteral("Wrong arguments for '%1'. Usage: tarvin-cli %2").arg(command, synopses.at(command)));
}

int run(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return usageError(QStringLiteral("No command given."));
    const QString command = arguments.at(1);

    if (command == "info") {
        CommandLine line(arguments, {jsonOption});
        if (auto status = line.finished())
            return *status;
        if (line.positional().size() != 1)
            return wrongArguments(command);
        return infoCommand(fileName(line.positional().at(0)), line.isSet(jsonOption));
    }
    if (command == "export") {
        CommandLine line(arguments, {frameOption, outDirOption});
        if (auto status = line.finished())
            return *status;
        if (line.positional().size() != 1)
            return wrongArguments(command);
        std::optional<int> frame;
        if (line.isSet(frameOption)) {
            frame = frameNumber(line.text(frameOption));
            if (!frame)
                return usageError(QStringLiteral("Bad frame number '%1'.").arg(line.text(frameOption)));
        }
        return exportCommand(fileName(line.positional().at(0)), frame, line.value(outDirOption));
    }
    if (command == "new") {
        CommandLine line(arguments, {cf62Option, mc60Option, loopOption, outputOption});
        if (auto status = line.finished())
            return *status;
        if (line.isSet(cf62Option) == line.isSet(mc60Option))
            return usageError(QStringLiteral("Give one of --cf62 and --mc60."));
        if (!line.isSet(outputOption))
            return usageError(QStringLiteral("Give the new animation's name with -o."));
        if (line.positional().isEmpty())
            return wrongArguments(command);
        return newCommand(line.isSet(mc60Option) ? Model::MC60 : Model::CF62, line.isSet(loopOption),
                          *line.value(outputOption), fileNames(line.positional()));
    }
    if (command == "add") {
        CommandLine line(arguments, {afterOption, outputOption});
        if (auto status = line.finished())
            return *status;
        if (!line.isSet(afterOption))
            return usageError(QStringLiteral("Give the frame to add after with --after N."));
        const std::optional<int> after = frameNumber(line.text(afterOption));
        if (!after)
            return usageError(QStringLiteral("Bad frame number '%1'.").arg(line.text(afterOption)));
        if (line.positional().size() < 2)
            return wrongArguments(command);
        return addCommand(fileName(line.positional().at(0)), *after, line.value(outputOption),
                          fileNames(line.positional().mid(1)));
    }
    if (command == "delete") {
        CommandLine line(arguments, {outputOption});
        if (auto status = line.finished())
            return *status;
        if (line.positional().size() != 2)
            return wrongArguments(command);
        const std::optional<int> frame = frameNumber(line.positional().at(1));
        if (!frame)
            return usageError(QStringLiteral("Bad frame number '%1'.").arg(line.positional().at(1)));
        return deleteCommand(fileName(line.positional().at(0)), *frame, line.value(outputOption));
    }
    if (command == "loop") {
        CommandLine line(arguments, {outputOption});
        if (auto status = line.finished())
            return *status;
        if (line.positional().size() != 2)
            return wrongArguments(command);
        const QString state = line.positional().at(1);
        if (state != "on" && state != "off")
            return usageError(QStringLiteral("The loop flag is 'on' or 'off', not '%1'.").arg(state));
        return loopCommand(fileName(line.positional().at(0)), state == "on", line.value(outputOption));
    }

    if (command.startsWith('-')) {
        QCommandLineParser parser;
        parser.addOption(helpOption);
        parser.addOption(versionOption);
        if (!parser.parse(arguments))
            return usageError(parser.errorText());
        if (!parser.positionalArguments().isEmpty())
            return usageError(QStringLiteral("The command comes first."));
        if (parser.isSet(helpOption)) {
            std::cout << helpText;
            return exitDone;
        }
        if (parser.isSet(versionOption)) {
            std::cout << "tarvin-cli " << TARVIN_VERSION << '\n';
            return exitDone;
        }
    }
    return usageError(QStringLiteral("Unknown command '%1'.").arg(command));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvin-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIN_VERSION));
    const int status = run(QCoreApplication::arguments());
    // A full disk or a closed pipe on stdout must not pass for success.
    if (!std::cout.flush()) {
        std::cerr << "tarvin-cli: Cannot write the output: standard output\n";
        return status == exitDone ? exitFailed : status;
    }
    return status;
}
