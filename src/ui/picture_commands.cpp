// The window's commands that build frames from pictures and write frames out as pictures. Their rules
// live in pictures/import and pictures/export; here are the dialogs, boxes, labels and enabling.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "document/file_error.h"
#include "files/file_batch.h"
#include "pictures/bitmap.h"
#include "pictures/export.h"
#include "pictures/import.h"
#include "texts/messages.h"
#include "ui/background_work.h"
#include "ui/main_window.h"
#include "ui/translations.h"

namespace tarvin {
namespace {

// The animation's "Open" dialog selects one file: multiple selection goes off on every way out.
class SingleSelectionAfter {
public:
    explicit SingleSelectionAfter(FileDialog& dialog) : dialog_(dialog) { }
    ~SingleSelectionAfter() { dialog_.multiSelect = false; }
    SingleSelectionAfter(const SingleSelectionAfter&) = delete;
    SingleSelectionAfter& operator=(const SingleSelectionAfter&) = delete;

private:
    FileDialog& dialog_;
};

// Runs its function when it goes, however the command ends: what was done until an error is kept.
template <typename Function> class AtExit {
public:
    explicit AtExit(Function function) : function_(std::move(function)) { }
    ~AtExit() { function_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    Function function_;
};

}  // namespace

// What the import rules hand the window: boxes, labels, and each frame as it is added.
class MainWindow::PictureImport : public ImportHost {
public:
    explicit PictureImport(MainWindow& window) : window_(window) { }

    void notice(const ImportNotice& notice) override
    {
        window_.toolkit_.messageBox(windowText("Messages", noticeCaption(notice)), noticeText(notice, windowText));
    }
    void dimensionsText(const std::string& text) override { window_.dimensionsText(text); }
    void coloursText(const std::string& text) override { window_.coloursText(text); }
    void paletteChanged(PaletteChange change, std::size_t colours) override
    {
        if (const std::optional<std::string> text = paletteLabel(change, colours, windowText))
            window_.coloursText(*text);
    }
    void frameAdded() override
    {
        window_.history_.changed();
        window_.refresh();
    }

private:
    MainWindow& window_;
};

// Export all frames shows each frame before it writes the picture on show; the pictures are put in place
// together once all were written, so that a failure leaves none of them.
class MainWindow::PictureExport : public ExportHost {
public:
    explicit PictureExport(MainWindow& window) : window_(window) { }

    // The labels follow, so that they never name another frame than the one on show.
    void showCurrentFrame() override { window_.showFrameWithLabels(); }
    void savePictureOnShow(const std::string& fileName) override
    {
        window_.saveDialog_.fileName = fileName;
        batch_.add(fileName, bmpBytes(window_.pictureOnShow(), fileName));
    }
    void commit() { batch_.commit(); }

private:
    MainWindow& window_;
    FileBatch batch_{Durability::Unsynced};
};

bool MainWindow::choosePictures(const char* title)
{
    openDialog_.filterIndex = 2;
    openDialog_.title = tr(title).toStdString();
    openDialog_.multiSelect = true;
    return openDialog_.execute();
}

void MainWindow::newCf62()
{
    if (!mayDropDocument())
        return;
    startNewAnimation(doc_, cf62);
    newAnimation();
}

void MainWindow::newMc60()
{
    if (!mayDropDocument())
        return;
    startNewAnimation(doc_, mc60);
    newAnimation();
}

void MainWindow::newAnimation()
{
    resetDocument();
    SingleSelectionAfter single(openDialog_);
    if (!choosePictures(QT_TR_NOOP("Select image(s) for new frame(s)")))
        return;
    PictureImport host(*this);
    newAnimationName_ = std::filesystem::path(openDialog_.fileName).replace_extension(".sba").string();
    // A new history starts with the new animation, which is not saved yet.
    const AtExit unsaved([this] {
        if (!doc_.empty())
            history_.startUnsaved();
        updateTitle();
    });
    buildAnimation(doc_, openDialog_.fileNames, host);
}

void MainWindow::addFrames()
{
    SingleSelectionAfter single(openDialog_);
    // Pictures are asked for: the animation's folder is proposed, not its name, which a cancel keeps for
    // the export names.
    const std::string kept = openDialog_.fileName;
    std::string extension = std::filesystem::path(kept).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".sba")
        openDialog_.fileName = (std::filesystem::path(kept).parent_path() / "").string();
    if (!choosePictures(QT_TR_NOOP("Select image(s) for new frame"))) {
        openDialog_.fileName = kept;
        return;
    }
    PictureImport host(*this);
    const int countBefore = doc_.frameCount();
    DocumentChange change{doc_.currentFrame() + 1, {}, {}, stateOf(doc_, loop()), {}};
    // The frames added before an error are kept, and can be undone with the others.
    const AtExit keep([&] {
        const int added = doc_.frameCount() - countBefore;
        if (added <= 0)
            return;
        change.inserted = framesOf(doc_, change.first, added);
        change.after = stateOf(doc_, loop());
        record(std::move(change), added == 1 ? tr("Add frame") : tr("Add %1 frames").arg(added));
    });
    tarvin::addFrames(doc_, openDialog_.fileNames, host);
}

void MainWindow::exportFrame()
{
    saveDialog_.filterIndex = 1;
    saveDialog_.defaultExt = "bmp";
    saveDialog_.fileName = exportName(openDialog_.fileName, doc_.currentFrame());
    if (!saveDialog_.execute())
        return;
    savePicture(pictureOnShow(), saveDialog_.fileName);
}

void MainWindow::exportAllFrames()
{
    // Pictures already there are replaced only when the user says so; No writes none of them.
    std::string existing;
    for (int k = 0; k < doc_.frameCount(); ++k) {
        const std::string name = exportName(openDialog_.fileName, k);
        std::error_code error;
        if (std::filesystem::exists(name, error))
            existing += shownName(name) + "\n\r";
    }
    //: %1 is the list of the pictures, each name followed by a line break
    if (!existing.empty()
        && !toolkit_.askToReplace(applicationTitle,
                                  fill(tr("%1already exist.\n\rReplace them?").toStdString(), {existing})))
        return;
    if (doc_.frameWidth() == 0 || doc_.frameHeight() == 0) {
        // No picture to make: the first frame fails as it is shown, with no worker.
        PictureExport host(*this);
        const std::string list = exportFrames(doc_, openDialog_.fileName, host);
        host.commit();
        toolkit_.messageBox(windowText("Messages", exportedCaption), list);
        return;
    }
    std::vector<std::string> names;
    std::string list;
    for (int k = 0; k < doc_.frameCount(); ++k) {
        names.push_back(exportName(openDialog_.fileName, k));
        list += shownName(names.back()) + "\n\r";
    }
    // The pictures are made on a worker, from a copy of the frames, and put in place together here.
    const Animation copy = doc_;
    FileBatch batch(Durability::Unsynced);
    bool done = false;
    try {
        done = runInBackground(this, tr("Exporting the frames\u2026"), progressDelay_,
                               [&](WorkProgress& progress) { addFramePictures(copy, names, batch, &progress); });
    } catch (const FileError& error) {
        // The failing frame is left current and on show, with its name in the save dialog.
        const auto failed = std::find(names.begin(), names.end(), error.path());
        if (failed != names.end()) {
            showFrame(static_cast<int>(failed - names.begin()));
            saveDialog_.fileName = *failed;
        }
        throw;
    }
    if (!done)
        return;
    showFrame(doc_.frameCount() - 1);
    saveDialog_.fileName = names.back();
    batch.commit();
    toolkit_.messageBox(windowText("Messages", exportedCaption), list);
}

}  // namespace tarvin
