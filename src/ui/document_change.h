#pragma once

// One change of the document as undo and redo replay it: the frames it took out and put in at one
// place, and what it left of the rest. Only the frames a change touches are kept, never the whole
// animation.

#include <cstdint>
#include <vector>

#include "document/animation.h"

namespace tarvin {

// The document but its frames (whose count and sizes give the rest), with the state of the "Loop" box.
struct DocumentState {
    std::uint8_t currentFrame = 0;
    std::vector<Colour> palette;
    bool loop = false;

    friend bool operator==(const DocumentState&, const DocumentState&) = default;
};

DocumentState stateOf(const Animation& doc, bool loop);

// From frame `first` on, `removed` became `inserted`; before and after are the rest of the document.
struct DocumentChange {
    int first = 0;
    std::vector<CodedFrame> removed;
    std::vector<CodedFrame> inserted;
    DocumentState before;
    DocumentState after;
};

// The frames [first, first + count) of doc.
std::vector<CodedFrame> framesOf(const Animation& doc, int first, int count);

// Puts the document where the change left it (redo) or where it found it (undo); the loop of the state
// reached is the caller's to show.
void redoChange(Animation& doc, const DocumentChange& change);
void undoChange(Animation& doc, const DocumentChange& change);

}  // namespace tarvin
