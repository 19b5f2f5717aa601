// The frame commands on the strip's selection as one block of frames, and the clipboard's frames.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollArea>
#include <algorithm>

#include "convert/onto.h"
#include "document/phone_model.h"
#include "pictures/qt_picture.h"
#include "texts/messages.h"
#include "ui/frame_clipboard.h"
#include "ui/main_window.h"
#include "ui/translations.h"

namespace tarvin {
namespace {

// frames in order, each once, within count.
std::vector<int> sortedFrames(std::vector<int> frames, int count)
{
    std::erase_if(frames, [count](int k) { return k < 0 || k >= count; });
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

}  // namespace

std::vector<int> MainWindow::selectedFrames() const
{
    if (doc_.empty())
        return {};
    // A hidden strip shows no selection to act on.
    if (stripArea_->isHidden())
        return {doc_.currentFrame()};
    return sortedFrames(strip_->selection(), doc_.frameCount());
}

void MainWindow::moveFrames(const std::vector<int>& chosen, int gap)
{
    const std::vector<int> frames = sortedFrames(chosen, doc_.frameCount());
    if (frames.empty() || gap < 0 || gap > doc_.frameCount())
        return;
    // Only the stretch from the first frame or place touched to the last changes.
    const int first = std::min(frames.front(), gap);
    const int end = std::max(frames.back() + 1, gap);
    std::vector<int> before, moved, after;
    for (int k = first; k < end; ++k) {
        if (std::binary_search(frames.begin(), frames.end(), k))
            moved.push_back(k);
        else
            (k < gap ? before : after).push_back(k);
    }
    std::vector<int> order = before;
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), after.begin(), after.end());
    if (std::is_sorted(order.begin(), order.end()))
        return;
    DocumentChange change{first, framesOf(doc_, first, end - first), {}, stateOf(doc_, loop()), {}};
    for (int k : order)
        change.inserted.push_back(doc_.frame(k));
    // The current frame goes with the block, or the block's first frame becomes current.
    const int newFirst = first + static_cast<int>(before.size());
    const auto wasCurrent = std::find(moved.begin(), moved.end(), int{doc_.currentFrame()});
    const int current = newFirst + static_cast<int>(wasCurrent == moved.end() ? 0 : wasCurrent - moved.begin());
    doc_.replaceFrames(first, end - first, change.inserted);
    doc_.setCurrentFrame(current);
    change.after = stateOf(doc_, loop());
    record(std::move(change), tr("Move %1 frames").arg(moved.size()));
    refresh();
    std::vector<int> selection(moved.size());
    for (std::size_t k = 0; k < moved.size(); ++k)
        selection[k] = newFirst + static_cast<int>(k);
    strip_->setSelection(std::move(selection), current);
}

void MainWindow::insertFrames(std::vector<CodedFrame> frames, std::vector<Colour> palette, const QString& one,
                              const QString& many)
{
    if (doc_.empty() || frames.empty())
        return;
    // The frame limits of the import hold: what fits is added, and the user is told of the rest.
    const int room = std::min(frameLimit(doc_), maxFrames) - doc_.frameCount();
    const bool limited = room < static_cast<int>(frames.size());
    if (limited)
        frames.resize(static_cast<std::size_t>(std::max(room, 0)));
    if (!frames.empty()) {
        const int first = doc_.currentFrame() + 1;
        const int added = static_cast<int>(frames.size());
        const bool paletteChanged = palette != doc_.palette();
        DocumentChange change{first, {}, frames, stateOf(doc_, loop()), {}};
        doc_.replaceFrames(first, 0, std::move(frames));
        if (paletteChanged)
            doc_.setPalette(std::move(palette));
        doc_.setCurrentFrame(first + added - 1);
        change.after = stateOf(doc_, loop());
        record(std::move(change), added == 1 ? one : many.arg(added));
        if (paletteChanged)
            setLabel(coloursLabel_, coloursLabel(doc_));
        refresh();
        std::vector<int> selection(static_cast<std::size_t>(added));
        for (int k = 0; k < added; ++k)
            selection[static_cast<std::size_t>(k)] = first + k;
        strip_->setSelection(std::move(selection), doc_.currentFrame());
    }
    if (limited)
        toolkit_.messageBox(windowText("Messages", warningCaption),
                            windowText("Messages", frameLimitText(isFullSize(doc_))));
}

void MainWindow::copyFrames()
{
    const std::vector<int> frames = selectedFrames();
    if (frames.empty())
        return;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(framesMimeType), packFrames(clipboardFrames(doc_, frames)));
    // Other programs take the first frame as a picture.
    mime->setImageData(toQImage(convert::frameImage(doc_, frames.front())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void MainWindow::cutFrames()
{
    const std::vector<int> frames = selectedFrames();
    if (frames.empty())
        return;
    copyFrames();
    // An animation without frames cannot be stored: the last one stays.
    if (static_cast<int>(frames.size()) >= doc_.frameCount()) {
        toolkit_.messageBox(
            windowText("Messages", warningCaption),
            tr("An animation keeps at least one frame: the frames were copied, not cut.").toStdString());
        return;
    }
    const int first = frames.front();
    const int end = frames.back() + 1;
    DocumentChange change{first, framesOf(doc_, first, end - first), {}, stateOf(doc_, loop()), {}};
    for (int k = first; k < end; ++k)
        if (!std::binary_search(frames.begin(), frames.end(), k))
            change.inserted.push_back(doc_.frame(k));
    doc_.replaceFrames(first, end - first, change.inserted);
    doc_.setCurrentFrame(std::min(first, doc_.frameCount() - 1));
    change.after = stateOf(doc_, loop());
    record(std::move(change),
           frames.size() == 1 ? tr("Cut frame %1").arg(first + 1) : tr("Cut %1 frames").arg(frames.size()));
    refresh();
}

void MainWindow::pasteFrames()
{
    if (doc_.empty())
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime != nullptr && mime->hasFormat(QLatin1String(framesMimeType))) {
        const std::optional<ClipboardFrames> pasted = unpackFrames(mime->data(QLatin1String(framesMimeType)));
        if (!pasted) {
            toolkit_.messageBox(windowText("Messages", errorCaption),
                                tr("The frames on the clipboard cannot be read.").toStdString());
            return;
        }
        const QString one = tr("Paste frame");
        const QString many = tr("Paste %1 frames");
        if (fitsAsTheyAre(*pasted, doc_)) {
            insertFrames(pasted->frames, doc_.palette(), one, many);
            return;
        }
        // Frames of another size or coding are brought onto this one as pictures are, without a dither:
        // they were reduced once already.
        const Animation source = animationOf(*pasted);
        std::vector<ArgbPicture> pictures;
        for (int k = 0; k < source.frameCount(); ++k)
            pictures.push_back(convert::frameImage(source, k));
        convert::OntoOptions options;
        options.dither = Dither::None;
        convert::OntoResult onto = convert::codeOnto(doc_, pictures, options);
        insertFrames(std::move(onto.frames), std::move(onto.palette), one, many);
        return;
    }
    if (mime != nullptr && mime->hasImage()) {
        const QImage picture = qvariant_cast<QImage>(mime->imageData());
        if (!picture.isNull()) {
            convert::OntoResult onto = convert::codeOnto(doc_, {argbPicture(picture)});
            insertFrames(std::move(onto.frames), std::move(onto.palette), tr("Paste picture"), tr("Paste picture"));
            return;
        }
    }
    toolkit_.messageBox(windowText("Messages", warningCaption),
                        tr("The clipboard holds no frames and no picture.").toStdString());
}

void MainWindow::duplicateFrames(const std::vector<int>& frames)
{
    // As one frame's copy: an animation that cannot take them all takes none.
    if (doc_.frameCount() + static_cast<int>(frames.size()) > std::min(frameLimit(doc_), maxFrames)) {
        toolkit_.messageBox(windowText("Messages", warningCaption),
                            windowText("Messages", frameLimitText(isFullSize(doc_))));
        return;
    }
    const int first = frames.back() + 1;
    DocumentChange change{first, {}, {}, stateOf(doc_, loop()), {}};
    for (const int k : frames)
        change.inserted.push_back(doc_.frame(k));
    doc_.replaceFrames(first, 0, change.inserted);
    const int added = static_cast<int>(frames.size());
    doc_.setCurrentFrame(first + added - 1);
    change.after = stateOf(doc_, loop());
    record(std::move(change), tr("Duplicate %1 frames").arg(added));
    refresh();
    std::vector<int> selection(frames.size());
    for (int k = 0; k < added; ++k)
        selection[static_cast<std::size_t>(k)] = first + k;
    strip_->setSelection(std::move(selection), doc_.currentFrame());
}

}  // namespace tarvin
