#pragma once

// What the window tests share: the application, a scripted toolkit, the way to a window's controls,
// .sba fixtures made from bytes.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/toolkit.h"

namespace tarvin::test {

// One application for the whole test program; kept reachable, never torn down behind gtest's back. Its
// settings live in a folder of its own, never the user's.
QApplication& application();
// The program's settings are kept in folder from here on, and the desktop's recently-used list in its
// "data" folder: a window made after this starts from them.
void useSettingsIn(const QString& folder);

// The widget, action or menu of that object name (its designed name, from ui/object_names.h) and type
// inside window, as automation finds it; windows inside it (the about window) are not searched. Fails
// the test and gives nullptr when there is none.
QObject* findNamed(const QObject& window, const char* name, const QMetaObject& type);
template <typename T> T* control(const QObject& window, const char* name)
{
    return static_cast<T*>(findNamed(window, name, T::staticMetaObject));
}

// Answers dialogs from a script and records what the window asked for.
class ScriptedToolkit : public ToolkitRunner {
public:
    // The settings of a file dialog at the moment it ran.
    struct SeenDialog {
        FileDialog::Kind kind;
        std::string filter;
        int filterIndex;
        std::string title;
        std::string defaultExt;
        bool multiSelect;
        std::string fileName;
        std::vector<std::string> options;
        int option;
    };
    struct Box {
        std::string caption;
        std::string text;
        bool mainWindowShown;  // whether the main window was on screen when the box came up
    };

    // Answers in order; nullopt cancels. A dialog without an answer fails the test and is cancelled.
    std::deque<std::optional<DialogAnswer>> answers;
    std::vector<SeenDialog> dialogs;
    std::vector<Box> boxes;

    void answer(const std::string& fileName, int filterIndex = 1, int option = 0)
    {
        answers.push_back(DialogAnswer{{fileName}, filterIndex, option});
    }
    // Several files chosen at once, as a multiple-selection dialog gives them.
    void answerFiles(const std::vector<std::string>& fileNames, int filterIndex)
    {
        answers.push_back(DialogAnswer{fileNames, filterIndex});
    }
    void cancel() { answers.emplace_back(std::nullopt); }

    std::optional<DialogAnswer> runFileDialog(const FileDialog& dialog) override;
    void messageBox(const std::string& caption, const std::string& text) override;
    // Answers from saveAnswers in order; without one, Discard, as the window did before it asked, so that
    // tests about other things go on as they were. Every question is recorded.
    SaveAnswer askToSave(const std::string& caption, const std::string& text) override;
    std::deque<SaveAnswer> saveAnswers;
    std::vector<std::string> saveQuestions;
    // Answers from yesNoAnswers in order; without one, No. Every question is recorded.
    bool askYesNo(const std::string& caption, const std::string& text) override;
    std::deque<bool> yesNoAnswers;
    std::vector<std::string> yesNoQuestions;
    // Answers from replaceAnswers in order; without one, Yes, as the window did before it asked, so that
    // tests about other things go on as they were. Every question is recorded.
    bool askToReplace(const std::string& caption, const std::string& text) override;
    std::deque<bool> replaceAnswers;
    std::vector<std::string> replaceQuestions;
    std::chrono::steady_clock::time_point now() const override;
    // Set, the clock stands still but for what the test adds.
    std::optional<std::chrono::steady_clock::time_point> fakeTime;
};

using Bytes = std::vector<std::uint8_t>;

// The 18-byte header and one record per entry of records, each of the given type.
Bytes sbaFile(int width, int height, bool loop, std::uint8_t recordType, const std::vector<Bytes>& records);
// A frame of count pixels of one 8-bit or palette code, in repeat runs.
Bytes filledFrame(int count, std::uint8_t code);
// The same for a 16-bit code.
Bytes filledFrame16(int count, std::uint16_t code);
// An 8-bit animation of width x height frames, frame k filled with codes[k].
Bytes animation8(int width, int height, bool loop, const std::vector<std::uint8_t>& codes);

// What a command that fails must leave as it was: the document, the labels, the enabling, the picture on show.
struct WindowSnapshot {
    std::vector<std::pair<std::int32_t, Bytes>> frames;
    int currentFrame, lastFrame, width, height;
    ColourMode mode;
    std::vector<Colour> palette;
    std::int32_t totalSize;
    std::vector<std::string> labels;
    bool loop;
    std::vector<bool> enabled;
    int pictureWidth, pictureHeight;
    Bytes pictureBits;

    friend bool operator==(const WindowSnapshot&, const WindowSnapshot&) = default;
};
WindowSnapshot snapshotOf(const MainWindow& f);
// The title as the desktop shows it: the star of unsaved changes in place of its "[*]".
std::string shownTitle(const QWidget& window);

using support::readFile;
using support::TempFolder;

// A window test: the application, a folder for fixtures and the real main window, made by start().
class WindowTest : public ::testing::Test {
protected:
    // Every test starts from settings of its own, fresh but for the zoom: 1, whatever the screen.
    WindowTest();
    ~WindowTest() override;

    // The window made with the arguments after the program's name, then shown.
    MainWindow& start(const std::vector<std::string>& arguments = {});
    // Starts on an 8-bit animation written from bytes.
    MainWindow& startWith(const Bytes& bytes, const std::string& name = "anim.sba");

    // Clicks play on the window made, which returns with the first frame on show, then runs out each
    // pause of playback until it ends, calling between first with the number of the frame due next (2
    // for the second one shown). Gives the waits, in order.
    std::vector<std::chrono::milliseconds> playAndRunOut(const std::function<void(int)>& between = {});
    // The tests hold playback's timer: the wait it was started with after the frame on show runs out at
    // once, as the event loop would let it when nothing else happens, and the clock moves on by it. So
    // what a test does between two frames happens exactly there. Gives the wait.
    std::chrono::milliseconds runOutPause();

    // The 8-bit code of the picture on show at its top left (frames in these tests are one code each).
    std::uint8_t codeOnShow() const;
    std::string text(const QLabel* label) const;

    TempFolder settingsFolder_;
    ScriptedToolkit toolkit;
    TempFolder folder;
    std::unique_ptr<MainWindow> form;
};

}  // namespace tarvin::test
