/*
 * Replays a recorded change in either direction through one splice: redo takes out the removed
 * frames and puts in the inserted ones, undo runs the same splice with the lists swapped.
 */
#include "ui/document_change.h"

namespace tarvin {
namespace {

void replace(Animation& doc, int first, std::size_t count, const std::vector<img>& with, const DocumentState& state)
{
    const auto at = doc.frames.begin() + first;
    doc.frames.erase(at, at + static_cast<std::ptrdiff_t>(count));
    // The position is computed afresh because erase invalidated the iterator; first still fits,
    // since at least that many frames remain.
    doc.frames.insert(doc.frames.begin() + first, with.begin(), with.end());
    doc.currentFrame = state.currentFrame;
    doc.lastFrame = state.lastFrame;
    doc.totalSize = state.totalSize;
    doc.palette = state.palette;
}

}  // namespace

DocumentState stateOf(const Animation& doc, bool loop)
{
    return {doc.currentFrame, doc.lastFrame, doc.totalSize, doc.palette, loop};
}

std::vector<img> framesOf(const Animation& doc, int first, int count)
{
    const auto from = doc.frames.begin() + first;
    return {from, from + count};
}

void redoChange(Animation& doc, const DocumentChange& change)
{
    replace(doc, change.first, change.removed.size(), change.inserted, change.after);
}

void undoChange(Animation& doc, const DocumentChange& change)
{
    replace(doc, change.first, change.inserted.size(), change.removed, change.before);
}

}  // namespace tarvin
