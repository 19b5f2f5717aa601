#include "ui/document_change.h"

namespace tarvin {
namespace {

void replace(Animation& doc, int first, std::size_t count, const std::vector<CodedFrame>& with,
             const DocumentState& state)
{
    doc.replaceFrames(first, static_cast<int>(count), with);
    doc.setCurrentFrame(state.currentFrame);
    doc.setPalette(state.palette);
}

}  // namespace

DocumentState stateOf(const Animation& doc, bool loop)
{
    return {doc.currentFrame(), doc.palette(), loop};
}

std::vector<CodedFrame> framesOf(const Animation& doc, int first, int count)
{
    const auto from = doc.frames().begin() + first;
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
