#pragma once

#include <QUndoStack>
#include <memory>

namespace tarvin {

// The document's changes since it was opened or made, for undo and redo, and what they mean for saving.
// Unsaved is whatever differs from the file last opened or saved. "Save as" is offered from the first
// change on and stays offered after a save or an undo back to the file; an open offers it only when
// reading the file changed the "Loop" box.
class EditHistory {
public:
    QUndoStack& stack() { return stack_; }
    const QUndoStack& stack() const { return stack_; }

    // A document opened, or none: nothing to undo, nothing unsaved, "Save as" not offered.
    void clear()
    {
        stack_.clear();
        // An empty stack's clear keeps a reset clean state: a new animation's unsaved mark would stay.
        stack_.setClean();
        offersSaveAs_ = false;
    }
    // The document changed (also by undo or redo).
    void changed() { offersSaveAs_ = true; }
    // A change made now, kept for undo and redo.
    void record(std::unique_ptr<QUndoCommand> command)
    {
        changed();
        stack_.push(command.release());
    }
    // A new animation: unsaved until it is saved.
    void startUnsaved()
    {
        changed();
        stack_.resetClean();
    }
    void saved() { stack_.setClean(); }

    bool offersSaveAs() const { return offersSaveAs_; }
    bool hasUnsavedChanges() const { return !stack_.isClean(); }

private:
    QUndoStack stack_;
    bool offersSaveAs_ = false;
};

}  // namespace tarvin
