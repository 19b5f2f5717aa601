#pragma once

// What the commands share: opening an animation, the checks before a write, the tool's own refusals.

#include <stdexcept>
#include <string>
#include <vector>

#include "document/animation.h"

namespace tarvin::cli {

// The tool's own refusals (exit 1); the message names the file and the cause.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line on stderr: "tarvin-cli: text".
void note(const std::string& text);
// A file written, as a line on stdout: shown as the messages show names when a person reads it (a
// terminal), the name's exact bytes for a program reading a pipe or a file.
void listWritten(const std::string& name);

struct OpenedAnimation {
    Animation doc;
    bool loop = false;
};

// Reads the animation whole. Throws FileError.
OpenedAnimation openAnimation(const std::string& file);

// "1 frame", "3 frames"
std::string framesText(int count);
// Refuses a frame number beyond the animation's last frame.
void requireFrame(const Animation& doc, int number, const std::string& file);
// Refuses a folder that is not there or is no folder; an empty name is the current folder.
void requireFolder(const std::string& folder, const std::string& forFile);
// Refuses an output whose folder is missing, and one that is one of its pictures, before anything is read.
void checkOutput(const std::string& out, const std::vector<std::string>& pictures = {});

}  // namespace tarvin::cli
