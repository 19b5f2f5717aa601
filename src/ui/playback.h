#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

#include "document/phone_model.h"

namespace tarvin {

class Animation;
class ToolkitRunner;

// Plays the document's frames on a timer. Each tick shows the current frame and moves on; between two
// ticks the window's event loop runs, so every other command can run while it plays, and the document
// is read afresh at every tick. Each frame comes one pause after the one before, however long showing
// it took.
class Playback : public QObject {
    Q_OBJECT
public:
    // show puts the current frame and its labels on screen; loop reads the "Loop" box, when the last
    // frame has been shown; clock keeps the beat.
    Playback(Animation& doc, const ToolkitRunner& clock, std::function<void()> show, std::function<bool()> loop,
             QObject* parent = nullptr);

    // From the first frame, which is shown at once.
    void start();
    // The frame shown next is the last one; its pause runs out, then playback ends.
    void requestStop() { stopRequested_ = true; }
    // From start() until ended().
    bool isPlaying() const { return playing_; }
    // Cleared by start(); set by requestStop() and once the last frame has been shown: no frame follows.
    bool stopRequested() const { return stopRequested_; }

    std::chrono::milliseconds pause() const { return pause_; }
    void setPause(std::chrono::milliseconds pause) { pause_ = pause; }

signals:
    // A frame and its labels have just been painted.
    void frameShown();
    // Playback has ended: the frame on show is current.
    void ended();

private:
    void tick();
    void end();

    Animation& doc_;
    const ToolkitRunner& clock_;
    std::function<void()> show_;
    std::function<bool()> loop_;
    QTimer timer_;
    std::chrono::milliseconds pause_{framePause};
    bool playing_ = false;
    bool stopRequested_ = false;
    // The frame on show is the last one: the tick after its pause ends playback.
    bool lastShown_ = false;
    // When the frame shown last was due.
    std::chrono::steady_clock::time_point beat_;
};

}  // namespace tarvin
