// "Export animation…": the animation as an animated GIF or WebP, a sprite sheet or PNG frames, at a
// scale chosen in the save dialog; the same export as tarvin-cli export --format. It is made on a worker
// thread, with a progress dialog and Cancel when it takes a while.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/export.h"
#include "share/frames.h"
#include "share/share_export.h"
#include "ui/background_work.h"
#include "ui/main_window.h"
#include "ui/translations.h"

namespace tarvin {
namespace {

// What each of animationExportFilter's entries writes, in order.
constexpr ShareFormat filterFormats[] = {ShareFormat::Gif, ShareFormat::Webp, ShareFormat::Sheet, ShareFormat::Png};
constexpr int filterCount = static_cast<int>(std::size(filterFormats));

ShareFormat formatOfFilter(int filterIndex)
{
    return filterFormats[std::clamp(filterIndex, 1, filterCount) - 1];
}

std::vector<std::string> scaleOptions()
{
    std::vector<std::string> options;
    for (int scale = minScale; scale <= maxScale; ++scale)
        options.push_back(std::to_string(scale) + "x");
    return options;
}

}  // namespace

void MainWindow::exportAnimation()
{
    SaveDialog& dialog = animationExportDialog_;
    if (dialog.options.empty()) {
        dialog.optionLabel = tr("Scale:").toStdString();
        dialog.options = scaleOptions();
    }
    dialog.filterIndex = std::clamp(dialog.filterIndex, 1, filterCount);
    // PNG frames are named after the name chosen: logo.png gives logo[1].png, ...
    const ShareFormat proposed = formatOfFilter(dialog.filterIndex);
    dialog.fileName =
        defaultShareTarget(openDialog_.fileName, proposed == ShareFormat::Png ? ShareFormat::Sheet : proposed);
    if (!dialog.execute())
        return;
    const ShareSettings settings{formatOfFilter(dialog.filterIndex), minScale + dialog.option, 0};
    std::string target = dialog.fileName;
    if (std::filesystem::path(target).extension().empty())
        target += "." + shareExtension(settings.format);
    const std::vector<std::string> names = shareFileNames(doc_, settings, target);
    // The worker's own copy: the window goes on showing and playing its document meanwhile.
    const Animation copy = doc_;
    const bool loops = loop();
    ShareReport report;
    const bool done =
        runInBackground(this, tr("Exporting the animation\u2026"), progressDelay_, [&](WorkProgress& progress) {
            report = shareAnimation(copy, loops, settings, names, std::nullopt, &progress);
        });
    if (!done)
        return;
    std::string list;
    for (const std::string& name : report.written)
        list += name + "\n\r";
    if (report.reducedFrames > 0)
        list += reducedFramesNote(report.reducedFrames, names.front(), windowText) + "\n\r";
    toolkit_.messageBox(windowText("Messages", exportedCaption), list);
}

}  // namespace tarvin
