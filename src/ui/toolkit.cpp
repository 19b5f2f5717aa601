#include "ui/toolkit.h"

#include <filesystem>

#include "texts/translate.h"
#include "ui/translations.h"

namespace tarvin {

FileDialog::FileDialog(Kind kind, ToolkitRunner& runner, std::string filterList)
    : filter(std::move(filterList)), kind_(kind), runner_(&runner)
{ }

bool FileDialog::execute()
{
    std::optional<DialogAnswer> answer = runner_->runFileDialog(*this);
    if (!answer || answer->fileNames.empty())
        return false;
    if (!defaultExt.empty()) {
        // With "bmp" as the default, "walk" becomes "walk.bmp"; "walk.2" already counts as having
        // an extension and stays.
        for (std::string& name : answer->fileNames) {
            if (std::filesystem::path(name).extension().empty())
                name += "." + defaultExt;
        }
    }
    fileNames = std::move(answer->fileNames);
    fileName = fileNames.front();
    filterIndex = answer->filterIndex;
    // An index outside options is dropped and the earlier choice kept; with no options that is
    // every index.
    if (answer->option >= 0 && static_cast<std::size_t>(answer->option) < options.size())
        option = answer->option;
    return true;
}

std::chrono::steady_clock::time_point ToolkitRunner::now() const
{
    return std::chrono::steady_clock::now();
}

void showError(ToolkitRunner& runner, const std::exception& error) noexcept
{
    try {
        runner.messageBox(applicationTitle, error.what());
    } catch (...) {
        // Nothing is left to report with; the command has ended all the same.
    }
}

void showUnknownError(ToolkitRunner& runner) noexcept
{
    try {
        runner.messageBox(applicationTitle, windowText("Messages", TARVIN_TEXT("Messages", "Unknown error")));
    } catch (...) {
    }
}

}  // namespace tarvin
