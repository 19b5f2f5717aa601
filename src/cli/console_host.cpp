/*
 * Receives what an import reports: messages are printed at once, while a colour overflow and a
 * refused picture are kept for the command to read afterwards.
 */
#include "cli/console_host.h"

#include <ostream>

#include "document/file_error.h"

namespace tarvin::cli {

std::string boxText(const std::string& caption, const std::string& text)
{
    // The window's line break is "\n\r"; a terminal wants a plain newline.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        lines += text[i];
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r')
            ++i;
    }
    return caption + " " + lines;
}

void ConsoleHost::message(const std::string& caption, const std::string& text)
{
    err_ << boxText(caption, text) << '\n';
}

void ConsoleHost::coloursText(const std::string& text)
{
    // Texts without the marker are ignored, so a later one does not erase an overflow already
    // kept.
    if (text.ends_with("[cutted!]"))
        paletteOverflow_ = text;
}

void ConsoleHost::pictureRefused(const std::string& fileName, int width, int height)
{
    refusal_ = "Picture refused (" + std::to_string(width) + "x" + std::to_string(height) + "): " + shownName(fileName);
}

}  // namespace tarvin::cli
