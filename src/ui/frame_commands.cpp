// The frame commands that act on the strip's selection as one block of frames.

#include <QScrollArea>
#include <algorithm>

#include "ui/main_window.h"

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

}  // namespace tarvin
