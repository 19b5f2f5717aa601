#pragma once

#include <string>

#include "cli/console_stream.h"
#include "pictures/import.h"

namespace tarvin::cli {

// The window's message boxes as lines on the terminal.
std::string boxText(const std::string& caption, const std::string& text);

// What the import tells the window, kept for the command to act on afterwards.
class ConsoleHost : public ImportHost {
public:
    explicit ConsoleHost(ConsoleStream& err) : err_(err) { }

    void notice(const ImportNotice& notice) override;
    void frameAdded() override { ++framesAdded_; }
    void paletteChanged(PaletteChange change, std::size_t colours) override;
    void pictureRefused(const std::string& fileName, int width, int height) override;

    int framesAdded() const { return framesAdded_; }
    // The colours label once the colour table had no room left ("256[cutted!]"), else empty.
    const std::string& paletteOverflow() const { return paletteOverflow_; }
    // "Picture refused (WxH): NAME" for the picture the import refused, else empty.
    const std::string& refusal() const { return refusal_; }

private:
    ConsoleStream& err_;
    int framesAdded_ = 0;
    std::string paletteOverflow_;
    std::string refusal_;
};

}  // namespace tarvin::cli
