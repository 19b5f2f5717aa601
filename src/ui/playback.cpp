#include "ui/playback.h"

#include <algorithm>
#include <utility>

#include "document/animation.h"
#include "ui/object_names.h"
#include "ui/toolkit.h"

namespace tarvin {

Playback::Playback(Animation& doc, const ToolkitRunner& clock, std::function<void()> show, std::function<bool()> loop,
                   QObject* parent)
    : QObject(parent), doc_(doc), clock_(clock), show_(std::move(show)), loop_(std::move(loop)), timer_(this)
{
    setObjectName(QStringLiteral("Playback"));
    timer_.setObjectName(QLatin1String(objectName::playbackTimer));
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Playback::tick);
}

void Playback::start()
{
    stopRequested_ = false;
    lastShown_ = false;
    playing_ = true;
    doc_.setCurrentFrame(0);
    beat_ = clock_.now();
    tick();
}

void Playback::tick()
{
    // The last frame's pause has run out; or a command run since the last frame has left no frame:
    // nothing is left to show.
    if (lastShown_ || doc_.empty()) {
        end();
        return;
    }
    const auto workStart = clock_.now();
    show_();
    emit frameShown();
    const int onShow = doc_.currentFrame();
    bool last = false;
    if (onShow < doc_.lastFrame())
        doc_.setCurrentFrame(onShow + 1);
    else if (loop_())
        doc_.setCurrentFrame(0);
    else
        last = true;
    // A stop asked for while this frame was due still lets it show, for its full pause.
    if (last || stopRequested_) {
        lastShown_ = true;
        stopRequested_ = true;
        doc_.setCurrentFrame(onShow);
    }
    // Each frame is due one pause after the one before, so that the work of showing one does not add to
    // the pause. A frame that came late (a command ran before it) starts the beat again from itself.
    const auto now = clock_.now();
    auto next = beat_ + pause_;
    if (next < now)
        next = workStart + pause_;
    beat_ = next;
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, decltype(next - now)::zero())));
}

void Playback::end()
{
    timer_.stop();
    playing_ = false;
    stopRequested_ = true;
    emit ended();
}

}  // namespace tarvin
