#pragma once

// The convert dialog's work off the window's thread: reading the pictures it has not read yet, converting
// them with the dialog's options and making the preview's pictures. One job runs at a time; a job that an
// option change made stale stops converting at its next progress call and its result is never shown.
// Frames are kept fitted to the output as they are decoded, as the command line keeps them, so that memory
// stays bounded whatever the pictures' size: a change of the size, fit, resampling, background or time
// reads the pictures again.

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"

namespace tarvin {

// What the frames of a reading depend on.
struct ReadKey {
    convert::Size size;
    convert::Fit fit = convert::Fit::Cover;
    convert::Resample resample = convert::Resample::Smooth;
    Colour background;
    convert::TimeChoice timing;
    std::size_t maxFrames = 0;
    std::optional<int> frameTimeMs;
    std::optional<convert::SheetGrid> sheet;
    bool operator==(const ReadKey&) const = default;
};
// Each picture alone, as many first frames as any options may show: for the list, and for converting
// when the first frames are kept. Throws convert::OptionError.
ReadKey entryKey(const convert::Options& options, std::optional<int> frameTimeMs,
                 std::optional<convert::SheetGrid> sheet = std::nullopt);
// All the usable pictures together, for any other choice of time: which frames are chosen depends on the
// whole timeline.
ReadKey combinedKey(const convert::Options& options, std::optional<int> frameTimeMs,
                    std::optional<convert::SheetGrid> sheet = std::nullopt);

// One picture file of the dialog's list, read for key.
struct LoadedSource {
    convert::Sources sources;  // this file alone, when it can be read
    std::string error;         // why it cannot be used; empty when it can
    ReadKey key;
    bool usable() const { return error.empty(); }
};

// The usable entries read together for a choice of time.
struct CombinedRead {
    ReadKey key;
    std::vector<int> ids;  // the entries read, in order
    convert::Sources sources;
};

// An entry of the list: read already, or still to read.
struct SourceEntry {
    int id = 0;  // stays with the entry when the list is reordered
    std::string fileName;
    std::shared_ptr<const LoadedSource> loaded;  // null: not read yet
};

// The sources of the usable entries as one list, in the entries' order, as a conversion reads them.
convert::Sources mergeSources(const std::vector<SourceEntry>& entries);

// What the preview shows of one output frame.
struct PreviewFrame {
    QImage source;     // the fitted source frame that the frame came from
    QImage result;     // the frame as the saved file shows it
    std::string from;  // which picture and frame of it: "walk.gif frame 7"
};

struct ConversionOutcome {
    enum class State {
        Done,        // result and preview are there
        Failed,      // no result: failure says why
        Cancelled,   // stopped by the user
        Superseded,  // stopped because the options changed; reading was finished first
    };

    std::uint64_t generation = 0;
    State state = State::Failed;
    // The entries this job read, by id.
    std::vector<std::pair<int, std::shared_ptr<const LoadedSource>>> read;
    // The reading for a choice of time, when one was converted.
    std::shared_ptr<const CombinedRead> combined;
    std::optional<convert::Result> result;
    std::vector<PreviewFrame> preview;
    std::size_t fileSize = 0;  // bytes of the .sba file the result makes
    double overallPsnr = 0;    // of all frames together; infinity when every frame is exact
    // The file size and quality with each dither (dithering breaks runs, so files grow).
    std::vector<convert::DitherFigures> dithers;
    std::string failure;
};

// Runs one job, on whichever thread calls it. Never throws: every failure ends in the outcome.
class ConversionJob {
public:
    // frameTimeMs: how long each picture of a folder or numbered pattern shows; sheet: the grid every
    // still is split by. combined: an earlier
    // reading for a choice of time, used again if it is still what the options ask for.
    ConversionJob(std::vector<SourceEntry> entries, convert::Options options, std::uint64_t generation,
                  std::optional<int> frameTimeMs = std::nullopt, std::shared_ptr<const CombinedRead> combined = nullptr,
                  std::optional<convert::SheetGrid> sheet = std::nullopt);

    // Stops everything at the next progress call; entries read so far are kept.
    void cancel() { cancelled_ = true; }
    // Stops converting (reading goes on, so that nothing read is lost).
    void supersede() { superseded_ = true; }
    bool cancelled() const { return cancelled_; }
    std::uint64_t generation() const { return generation_; }

    // Reported from the running thread: the share done (0..1) of what is being done ("Reading walk.gif",
    // "Converting").
    std::function<void(double done, const std::string& what)> onProgress;

    ConversionOutcome run();

private:
    bool keepReading() const { return !cancelled_; }
    bool keepConverting() const { return !cancelled_ && !superseded_; }
    // Reads the entries not read yet, and again those read for other options; false when stopped.
    bool readEntries(ConversionOutcome& outcome);
    convert::Sources combine(ConversionOutcome& outcome);

    std::vector<SourceEntry> entries_;
    convert::Options options_;
    std::uint64_t generation_;
    std::optional<int> frameTimeMs_;
    std::optional<convert::SheetGrid> sheet_;
    std::shared_ptr<const CombinedRead> combined_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> superseded_{false};
};

// The dialog's side of the jobs: starts one on Qt's thread pool and hands its outcome back on the
// thread the runner lives on. Destroying the runner cancels the job without waiting for it: a job that
// waits on a pipe ends at its next check, and reports to nothing.
class ConversionRunner : public QObject {
    Q_OBJECT
public:
    explicit ConversionRunner(QObject* parent = nullptr);
    ~ConversionRunner() override;

    bool busy() const { return job_ != nullptr; }
    // Only when not busy.
    void start(std::vector<SourceEntry> entries, const convert::Options& options, std::uint64_t generation,
               std::optional<int> frameTimeMs = std::nullopt, std::shared_ptr<const CombinedRead> combined = nullptr,
               std::optional<convert::SheetGrid> sheet = std::nullopt);
    void supersede();
    void cancel();
    // Blocks until the running job has ended; its outcome is still delivered by the event loop.
    void wait();

signals:
    void progressed(std::uint64_t generation, double done, const QString& what);
    void finished(std::shared_ptr<const ConversionOutcome> outcome);

private:
    void jobEnded();

    // What a running job reports through; cut when the runner goes.
    struct Link {
        std::mutex mutex;
        ConversionRunner* runner = nullptr;
    };
    std::shared_ptr<Link> link_;
    std::shared_ptr<ConversionJob> job_;
    QFutureWatcher<ConversionOutcome> watcher_;
};

}  // namespace tarvin
