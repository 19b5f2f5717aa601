#pragma once

// A toolkit for the window benchmarks: no file dialog or message box comes up while measuring.

#include <optional>
#include <string>

#include "ui/toolkit.h"

namespace bench {

class SilentToolkit : public tarvin::ToolkitRunner {
public:
    std::optional<tarvin::DialogAnswer> runFileDialog(const tarvin::FileDialog&) override { return std::nullopt; }
    void messageBox(const std::string&, const std::string&) override { }
    tarvin::SaveAnswer askToSave(const std::string&, const std::string&) override { return tarvin::SaveAnswer::Cancel; }
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};

}  // namespace bench
