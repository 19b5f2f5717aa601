#pragma once

// The thin layer between the window and the toolkit: dialogs and message boxes go through a runner,
// which is the real toolkit in the program and a scripted one in tests.

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvin {

// The caption of the standard error box and the application's name.
inline constexpr const char* applicationTitle = "Tarvin by Ostrel.";

class ToolkitRunner;

// Settings of a file dialog. They and the names chosen persist between runs.
class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, ToolkitRunner& runner, std::string filter);

    Kind kind() const { return kind_; }

    std::string filter;      // "Description|pattern|Description|pattern"
    int filterIndex = 1;     // 1-based, into the pairs of filter
    std::string title;       // empty: the toolkit's own
    std::string defaultExt;  // without the dot; added to a chosen name that has no extension
    bool multiSelect = false;
    std::string fileName;                // proposed before execute(), chosen after it (the first one under multiSelect)
    std::vector<std::string> fileNames;  // every name chosen, in the dialog's order
    // A choice beside the file name (the export's scale): its label and entries, and the entry chosen
    // (0-based). No entries: the dialog shows none.
    std::string optionLabel;
    std::vector<std::string> options;
    int option = 0;

    // Runs the dialog; true when the user confirmed. A cancel changes no setting.
    bool execute();

private:
    Kind kind_;
    ToolkitRunner* runner_;
};

class OpenDialog : public FileDialog {
public:
    OpenDialog(ToolkitRunner& runner, std::string filterList)
        : FileDialog(Kind::Open, runner, std::move(filterList)) { }
};

class SaveDialog : public FileDialog {
public:
    SaveDialog(ToolkitRunner& runner, std::string filterList)
        : FileDialog(Kind::Save, runner, std::move(filterList)) { }
};

// What the user confirmed in a file dialog.
struct DialogAnswer {
    std::vector<std::string> fileNames;  // at least one
    int filterIndex = 1;
    int option = 0;  // the entry chosen of the dialog's options
};

// The answers to "Save changes to ...?".
enum class SaveAnswer { Save, Discard, Cancel };

class ToolkitRunner {
public:
    virtual ~ToolkitRunner() = default;
    // Shows the dialog as its settings say; nothing when the user cancels.
    virtual std::optional<DialogAnswer> runFileDialog(const FileDialog& dialog) = 0;
    // Modal, one OK button; returns when dismissed. Line breaks in text are "\n\r".
    virtual void messageBox(const std::string& caption, const std::string& text) = 0;
    // Modal, with Save, Discard and Cancel; closing the box cancels.
    virtual SaveAnswer askToSave(const std::string& caption, const std::string& text) = 0;
    // Modal, with Yes and No; closing the box answers No.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    // Whether an existing file chosen in a save dialog may be replaced: a Yes/No question.
    virtual bool askToReplace(const std::string& caption, const std::string& text) { return askYesNo(caption, text); }
    // The clock playback keeps its beat by.
    virtual std::chrono::steady_clock::time_point now() const;
};

// Shows the error's message in the standard error box. Never throws.
void showError(ToolkitRunner& runner, const std::exception& error) noexcept;
void showUnknownError(ToolkitRunner& runner) noexcept;

// Every handler's body runs through here, so that no exception crosses the toolkit: an error ends the
// command where it arose, with what it had done so far kept, and the program goes on.
template <typename Body> void runCommand(ToolkitRunner& runner, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& error) {
        showError(runner, error);
    } catch (...) {
        showUnknownError(runner);
    }
}

}  // namespace tarvin
