#include "cli/console_host.h"

#include "document/file_error.h"
#include "texts/messages.h"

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

void ConsoleHost::notice(const ImportNotice& notice)
{
    err_ << boxText(noticeCaption(notice), noticeText(notice)) << '\n';
}

void ConsoleHost::paletteChanged(PaletteChange change, std::size_t colours)
{
    if (change == PaletteChange::Overflow)
        paletteOverflow_ = *paletteLabel(change, colours);
}

void ConsoleHost::pictureRefused(const std::string& fileName, int width, int height)
{
    refusal_ = "Picture refused (" + std::to_string(width) + "x" + std::to_string(height) + "): " + shownName(fileName);
}

}  // namespace tarvin::cli
