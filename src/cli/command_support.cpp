#include "cli/command_support.h"

#include <unistd.h>

#include <filesystem>

#include "cli/console_stream.h"
#include "cli/read_listener.h"
#include "document/file_error.h"
#include "sba/sba_file.h"

namespace tarvin::cli {

namespace fs = std::filesystem;

void note(const std::string& text)
{
    standardError() << "tarvin-cli: " << text << '\n';
}

void listWritten(const std::string& name)
{
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    standardOutput() << (terminal ? shownName(name) : name) << '\n';
}

OpenedAnimation openAnimation(const std::string& file)
{
    OpenedAnimation opened;
    ReadListener listener;
    readAnimation(opened.doc, file, listener);
    // The loop setting is not part of the Animation; the listener has it only after the read.
    opened.loop = listener.loop();
    return opened;
}

std::string framesText(int count)
{
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

void requireFrame(const Animation& doc, int number, const std::string& file)
{
    // Only the upper end is tested, as frameNumber already refuses zero.
    if (number > doc.frameCount())
        throw Refusal("No frame " + std::to_string(number) + " (the animation has " + framesText(doc.frameCount())
                      + "): " + shownName(file));
}

void requireFolder(const std::string& folder, const std::string& forFile)
{
    std::error_code error;
    // A bare name such as "out.sba" has an empty parent path.
    const fs::path where = folder.empty() ? fs::path(".") : fs::path(folder);
    if (fs::is_directory(where, error))
        return;
    if (fs::exists(where, error))
        throw Refusal("Not a folder (" + shownName(folder) + "): " + shownName(forFile));
    throw Refusal("Folder not found (" + shownName(folder) + "): " + shownName(forFile));
}

void checkOutput(const std::string& out, const std::vector<std::string>& pictures)
{
    requireFolder(fs::path(out).parent_path().string(), out);
    for (const std::string& picture : pictures) {
        std::error_code error;
        // Compares the files themselves, so "./a.bmp" matches "a.bmp". An output that does not
        // exist yet gives an error and false.
        if (fs::equivalent(out, picture, error))
            throw Refusal("The output would replace one of its pictures: " + shownName(out));
    }
}

}  // namespace tarvin::cli
