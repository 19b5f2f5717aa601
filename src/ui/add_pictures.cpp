// "Add pictures…": today's pictures into the current animation, fitted to its size and reduced onto
// its coding and colour table as a conversion does, each frame of an animated one in its order.

#include <algorithm>
#include <filesystem>

#include "convert/convert.h"
#include "convert/onto.h"
#include "convert/qt_fallback.h"
#include "convert/sources.h"
#include "document/phone_model.h"
#include "texts/messages.h"
#include "ui/convert_dialog_parts.h"
#include "ui/main_window.h"
#include "ui/translations.h"

namespace tarvin {

void MainWindow::addPictures()
{
    if (doc_.empty())
        return;
    OpenDialog dialog(toolkit_, windowText("tarvin::ConvertDialog", convert_dialog_parts::pictureFilter));
    dialog.title = tr("Select pictures to add").toStdString();
    dialog.multiSelect = true;
    // The folder chosen last, else the animation's.
    dialog.fileName = !picturesChosen_.empty() ? picturesChosen_
                      : !openDialog_.fileName.empty()
                          ? (std::filesystem::path(openDialog_.fileName).parent_path() / "").string()
                          : std::string();
    if (!dialog.execute())
        return;
    picturesChosen_ = dialog.fileName;

    const int room = std::max(0, std::min(frameLimit(doc_), maxFrames) - doc_.frameCount());
    bool cut = room == 0;
    if (room > 0) {
        // Each decoded frame is fitted at once: no full-size frame of a long animation is kept.
        convert::Options fit;
        fit.model = doc_.colourMode() == ColourMode::Palette ? convert::Model::MC60 : convert::Model::CF62;
        fit.size = convert::Size{doc_.frameWidth(), doc_.frameHeight()};
        convert::LoadOptions load;
        load.maxFrames = convert::mostFrames;
        load.shrink = [&fit](ArgbView image) {
            convert::Options options = fit;
            options.resample = image.width <= fit.size->width && image.height <= fit.size->height
                                   ? convert::Resample::Nearest
                                   : convert::Resample::Smooth;
            return convert::fittedPicture(image, options);
        };
        convert::useQtFallback();
        convert::Sources sources = convert::loadSources(dialog.fileNames, load);
        std::vector<ArgbPicture> pictures;
        for (convert::SourceFrame& frame : sources.frames)
            pictures.push_back(std::move(frame.image));
        // Only what the frame limits let in is reduced; the rest is told as Add frame tells it.
        cut = std::any_of(sources.inputs.begin(), sources.inputs.end(),
                          [](const convert::SourceInput& input) { return !input.complete; })
              || static_cast<int>(pictures.size()) > room;
        if (static_cast<int>(pictures.size()) > room)
            pictures.resize(static_cast<std::size_t>(room));
        convert::OntoResult onto = convert::codeOnto(doc_, pictures);
        insertFrames(std::move(onto.frames), std::move(onto.palette), tr("Add picture"), tr("Add %1 frames"));
    }
    if (cut)
        toolkit_.messageBox(windowText("Messages", warningCaption),
                            windowText("Messages", frameLimitText(isFullSize(doc_))));
}

}  // namespace tarvin
