#include "cli/commands.h"

#include <filesystem>
#include <memory>

#include "cli/command_support.h"
#include "cli/console_host.h"
#include "cli/console_stream.h"
#include "document/animation.h"
#include "document/file_error.h"
#include "files/file_batch.h"
#include "files/file_lock.h"
#include "pictures/bitmap.h"
#include "pictures/export.h"
#include "pictures/import.h"
#include "sba/sba_file.h"
#include "texts/messages.h"

namespace tarvin::cli {
namespace {

namespace fs = std::filesystem;

// After an import: exit 1 on a refusal (the window's box is already on stderr), else warn about colours
// that found no place in the table.
bool importAccepted(ImportStatus status, const ConsoleHost& host, const std::string& out)
{
    if (status == ImportStatus::Refused) {
        if (!host.refusal().empty())
            note(host.refusal());
        note("Nothing written: " + shownName(out));
        return false;
    }
    if (!host.paletteOverflow().empty())
        standardError() << boxText(warningCaption, paletteCutWarning(host.paletteOverflow())) << '\n';
    return true;
}

// The window's export of all frames, each name moved into the chosen folder, and all written or none.
class ExportToFolder : public ExportHost {
public:
    ExportToFolder(const Animation& doc, std::optional<std::string> folder) : doc_(doc), folder_(std::move(folder)) { }

    void showCurrentFrame() override { }
    void savePictureOnShow(const std::string& fileName) override
    {
        const std::string name = placed(fileName);
        batch_.add(name, currentFramePicture(doc_, name));
        written_.push_back(name);
    }
    // Every frame, as exportFrames would save them, the pictures made and written by several threads.
    void saveAllFrames(Animation& doc, const std::string& file)
    {
        if (doc.frameWidth() == 0 || doc.frameHeight() == 0) {
            // No BMP form: the first frame's error comes before its file is looked at, as it does here.
            exportFrames(doc, file, *this);
            return;
        }
        std::vector<std::string> names;
        for (int k = 0; k < doc.frameCount(); ++k)
            names.push_back(placed(exportName(file, k)));
        addFramePictures(doc_, names, batch_);
        written_.insert(written_.end(), names.begin(), names.end());
    }
    std::string placed(const std::string& name) const
    {
        return folder_ ? (fs::path(*folder_) / fs::path(name).filename()).string() : name;
    }
    // Puts every picture in place, then names them: a list printed is a list of files that exist.
    void commit()
    {
        batch_.commit();
        for (const std::string& name : written_)
            listWritten(name);
    }

private:
    const Animation& doc_;
    std::optional<std::string> folder_;
    // The pictures can be made again: no waiting for the disk, and new ones made under their own names.
    FileBatch batch_{Durability::Unsynced, NewFiles::Direct};
    std::vector<std::string> written_;
};

}  // namespace

int exportCommand(const Invocation& call)
{
    if (call.positional().size() != 1)
        call.wrongArguments();
    std::optional<int> frame;
    if (const auto number = call.value("frame"))
        frame = call.frameNumber(*number);
    const std::string& file = call.positional()[0];
    OpenedAnimation opened = openAnimation(file);
    Animation& doc = opened.doc;
    if (frame)
        requireFrame(doc, *frame, file);
    ExportToFolder host(doc, call.value("out-dir"));
    const int first = frame ? *frame - 1 : 0;
    // A picture that cannot be written fails its batch, and none is put in place; the folder, the same for
    // all, is told apart first.
    const std::string firstName = host.placed(exportName(file, first));
    requireFolder(fs::path(firstName).parent_path().string(), firstName);
    if (frame) {
        doc.setCurrentFrame(*frame - 1);
        host.savePictureOnShow(exportName(file, *frame - 1));
    } else {
        host.saveAllFrames(doc, file);
    }
    host.commit();
    return exitDone;
}

int newCommand(const Invocation& call)
{
    if (call.isSet("cf62") == call.isSet("mc60"))
        throw UsageError("Give one of --cf62 and --mc60.");
    const std::optional<std::string> out = call.value("o");
    if (!out)
        throw UsageError("Give the new animation's name with -o.");
    if (call.positional().empty())
        call.wrongArguments();
    const std::vector<std::string>& pictures = call.positional();
    checkOutput(*out, pictures);
    Animation doc;
    startNewAnimation(doc, call.isSet("mc60") ? mc60 : cf62);
    ConsoleHost host(standardError());
    if (!importAccepted(buildAnimation(doc, pictures, host), host, *out))
        return exitFailed;
    writeAnimation(doc, *out, call.isSet("loop"));
    return exitDone;
}

int addCommand(const Invocation& call)
{
    const std::optional<std::string> afterText = call.value("after");
    if (!afterText)
        throw UsageError("Give the frame to add after with --after N.");
    const int after = call.frameNumber(*afterText);
    if (call.positional().size() < 2)
        call.wrongArguments();
    const std::string& file = call.positional()[0];
    const std::vector<std::string> pictures(call.positional().begin() + 1, call.positional().end());
    const FileLock lock(file);  // a run changing the file meanwhile waits, and its change is kept
    OpenedAnimation opened = openAnimation(file);
    const std::string target = call.value("o").value_or(file);
    checkOutput(target, pictures);
    Animation& doc = opened.doc;
    requireFrame(doc, after, file);
    doc.setCurrentFrame(after - 1);
    ConsoleHost host(standardError());
    if (!importAccepted(addFrames(doc, pictures, host), host, target))
        return exitFailed;
    if (host.framesAdded() == 0) {
        // The limit left no room: nothing was done, so nothing is written either.
        note("No frame added (the animation has " + framesText(doc.frameCount()) + ", the limit is "
             + std::to_string(frameLimit(doc)) + "): " + shownName(file));
        return exitFailed;
    }
    writeAnimation(doc, target, opened.loop);
    return exitDone;
}

}  // namespace tarvin::cli
