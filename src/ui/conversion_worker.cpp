#include "ui/conversion_worker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "coding/colour_metrics.h"
#include "coding/picture.h"
#include "convert/qt_fallback.h"
#include "pictures/qt_picture.h"
#include "sba/sba_file.h"
#include "texts/translate.h"
#include "ui/translations.h"

namespace tarvin {
namespace {

// The PSNR of all frames together: of their mean squared error, as the frames are all the same size.
double overallPsnr(const std::vector<convert::OutputFrame>& frames)
{
    if (frames.empty())
        return 0;
    // Decibels cannot be averaged, so each PSNR is turned back into its mean squared error: 20 dB
    // gives 65025 / 100 = 650.25. A frame whose PSNR is infinite has no error; it adds nothing to
    // the sum but still counts in the division. Together those two frames have an error of
    // 325.125, about 23 dB.
    double sum = 0;
    for (const convert::OutputFrame& frame : frames)
        if (std::isfinite(frame.psnr))
            sum += 255.0 * 255.0 / std::pow(10.0, frame.psnr / 10.0);
    return psnrOf(sum / static_cast<double>(frames.size()));
}

// Translated on the worker's thread, which Qt's translation allows.
std::string jobText(const char* text)
{
    return windowText("tarvin::ConversionJob", text);
}

// The name is held as bytes in the system's file name encoding, so it is decoded for QFileInfo and
// encoded again afterwards.
std::string baseName(const std::string& fileName)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(QByteArray::fromStdString(fileName))).fileName())
        .toStdString();
}

std::string describe(const convert::Sources& sources, std::size_t frame)
{
    const convert::SourceFrame& source = sources.frames[frame];
    const convert::SourceInput& input = sources.inputs[source.input];
    std::string name = baseName(input.fileName);
    if (input.animated)
        name = fill(jobText(QT_TRANSLATE_NOOP("tarvin::ConversionJob", "%1 frame %2")),
                    {name, std::to_string(source.number + 1)});
    return name;
}

std::int64_t pixels(int width, int height)
{
    return std::int64_t{width} * height;
}

// A frame no larger than the output is kept as it is, fitted when converting: that holds no more than
// a fitted one, and stays right for any fit, resampling or background.
convert::LoadOptions loadOptions(const ReadKey& key, const convert::Options& options)
{
    // The rarer formats through Qt's readers, as the window has them anyway.
    convert::useQtFallback();
    return convert::LoadOptions{.maxFrames = key.maxFrames,
                                .timing = key.timing,
                                .frameTimeMs = key.frameTimeMs,
                                .sheet = key.sheet,
                                .shrink = [options, out = key.size](ArgbView image) {
                                    return pixels(image.width, image.height) > pixels(out.width, out.height)
                                               ? convert::fittedPicture(image, options)
                                               : ArgbPicture(image);
                                }};
}

// Whether an entry read for one key holds what another asks for.
bool holds(const LoadedSource& loaded, const ReadKey& key)
{
    if (loaded.key == key)
        return true;
    const ReadKey& was = loaded.key;
    if (was.timing != key.timing || was.maxFrames != key.maxFrames || was.frameTimeMs != key.frameTimeMs
        || was.sheet != key.sheet)
        return false;
    const convert::SourceInput& input = loaded.sources.inputs.front();
    const auto canvas = pixels(input.width, input.height);
    return canvas <= pixels(was.size.width, was.size.height) && canvas <= pixels(key.size.width, key.size.height);
}

}  // namespace

ReadKey entryKey(const convert::Options& options, std::optional<int> frameTimeMs,
                 std::optional<convert::SheetGrid> sheet)
{
    // Enough for any options, so that a change of the frame limit never reads the file again.
    return ReadKey{convert::outputSize(options),
                   options.fit,
                   options.resample,
                   options.background,
                   {},
                   convert::mostFrames,
                   frameTimeMs,
                   sheet};
}

ReadKey combinedKey(const convert::Options& options, std::optional<int> frameTimeMs,
                    std::optional<convert::SheetGrid> sheet)
{
    ReadKey key = entryKey(options, frameTimeMs, sheet);
    key.timing = options.timing;
    key.maxFrames = convert::frameLimit(options);
    return key;
}

// Joins the loaded, usable entries in their order. Indices inside an entry count from its own
// first input and frame, so they are shifted by what was merged before. After 1 input and 10
// frames, the next entry's firstFrame 0 becomes 10 and its frames' input 0 becomes 1.
convert::Sources mergeSources(const std::vector<SourceEntry>& entries)
{
    convert::Sources merged;
    for (const SourceEntry& entry : entries) {
        if (!entry.loaded || !entry.loaded->usable())
            continue;
        const convert::Sources& one = entry.loaded->sources;
        // Taken before this entry's inputs are added; taken later, it would point its frames past
        // their inputs.
        const std::size_t offset = merged.inputs.size();
        for (convert::SourceInput input : one.inputs) {
            // merged.frames does not grow until the next loop, so every input of this entry is
            // shifted by the same amount.
            input.firstFrame += merged.frames.size();
            merged.inputs.push_back(std::move(input));
        }
        for (convert::SourceFrame frame : one.frames) {
            frame.input += offset;
            merged.frames.push_back(std::move(frame));
        }
    }
    return merged;
}

ConversionJob::ConversionJob(std::vector<SourceEntry> entries, convert::Options options, std::uint64_t generation,
                             std::optional<int> frameTimeMs, std::shared_ptr<const CombinedRead> combined,
                             std::optional<convert::SheetGrid> sheet)
    : entries_(std::move(entries)), options_(std::move(options)), generation_(generation), frameTimeMs_(frameTimeMs),
      sheet_(sheet), combined_(std::move(combined))
{ }

bool ConversionJob::readEntries(ConversionOutcome& outcome)
{
    const ReadKey key = entryKey(options_, frameTimeMs_, sheet_);
    for (SourceEntry& entry : entries_) {
        const bool stale = entry.loaded && entry.loaded->usable() && !holds(*entry.loaded, key);
        // A job made stale by newer options still reads what was never read, for the list; it reads
        // nothing again for options that are no longer asked for.
        if ((entry.loaded && !stale) || (stale && !keepConverting()))
            continue;
        const std::string reading =
            fill(jobText(QT_TRANSLATE_NOOP("tarvin::ConversionJob", "Reading %1")), {baseName(entry.fileName)});
        if (onProgress)
            onProgress(0, reading);
        auto loaded = std::make_shared<LoadedSource>();
        loaded->key = key;
        try {
            loaded->sources = convert::loadSources({entry.fileName}, loadOptions(key, options_), [&](double done) {
                if (onProgress)
                    onProgress(done, reading);
                return stale ? keepConverting() : keepReading();
            });
        } catch (const convert::Cancelled&) {
            return false;
        } catch (const std::exception& error) {
            loaded->error = error.what();
        }
        entry.loaded = loaded;
        outcome.read.emplace_back(entry.id, std::move(loaded));
    }
    return true;
}

convert::Sources ConversionJob::combine(ConversionOutcome& outcome)
{
    if (options_.timing.isPlain())
        return mergeSources(entries_);
    const ReadKey key = combinedKey(options_, frameTimeMs_, sheet_);
    std::vector<int> ids;
    std::vector<std::string> files;
    for (const SourceEntry& entry : entries_)
        if (entry.loaded && entry.loaded->usable()) {
            ids.push_back(entry.id);
            files.push_back(entry.fileName);
        }
    if (files.empty())
        return {};
    if (!combined_ || !(combined_->key == key) || combined_->ids != ids) {
        const std::string reading = jobText(QT_TRANSLATE_NOOP("tarvin::ConversionJob", "Reading the chosen time"));
        auto read = std::make_shared<CombinedRead>();
        read->key = key;
        read->ids = ids;
        read->sources = convert::loadSources(files, loadOptions(key, options_), [&](double done) {
            if (onProgress)
                onProgress(done, reading);
            return keepConverting();
        });
        combined_ = std::move(read);
    }
    outcome.combined = combined_;
    return combined_->sources;
}

ConversionOutcome ConversionJob::run()
{
    ConversionOutcome outcome;
    outcome.generation = generation_;
    const auto report = [this](double done, const std::string& what) {
        if (onProgress)
            onProgress(done, what);
    };
    try {
        if (!readEntries(outcome) || !keepConverting()) {
            outcome.state = cancelled_ ? ConversionOutcome::State::Cancelled : ConversionOutcome::State::Superseded;
            return outcome;
        }

        const convert::Sources sources = combine(outcome);
        if (sources.frames.empty()) {
            outcome.failure = jobText(
                QT_TRANSLATE_NOOP("tarvin::ConversionJob", "No picture to convert: add a picture that can be read."));
            return outcome;
        }
        const std::string converting = jobText(QT_TRANSLATE_NOOP("tarvin::ConversionJob", "Converting"));
        report(0, converting);
        convert::Result result = convert::convert(sources, options_, [&](double done) {
            report(done, converting);
            return keepConverting();
        });
        outcome.preview.reserve(result.frames.size());
        for (std::size_t k = 0; k < result.frames.size(); ++k) {
            if (!keepConverting())
                throw convert::Cancelled();
            const convert::FittedFrame fitted = convert::fitSource(sources.frames[result.frames[k].source], options_);
            outcome.preview.push_back(PreviewFrame{
                imageOfColours(convert::fittedColours(fitted), fitted.size.width, fitted.size.height),
                imageOfColours(convert::shownColours(result.document, k), result.size.width, result.size.height),
                describe(sources, result.frames[k].source)});
        }
        outcome.fileSize = animationBytes(result.document, result.loop).size();
        outcome.overallPsnr = overallPsnr(result.frames);
        const std::string comparing = jobText(QT_TRANSLATE_NOOP("tarvin::ConversionJob", "Comparing dithers"));
        report(0, comparing);
        outcome.dithers = convert::eachDither(sources, options_, result, [&](double done) {
            report(done, comparing);
            return keepConverting();
        });
        outcome.result = std::move(result);
        outcome.state = ConversionOutcome::State::Done;
    } catch (const convert::Cancelled&) {
        outcome.state = cancelled_ ? ConversionOutcome::State::Cancelled : ConversionOutcome::State::Superseded;
    } catch (const std::exception& error) {
        outcome.state = ConversionOutcome::State::Failed;
        outcome.failure = error.what();
    } catch (...) {
        outcome.state = ConversionOutcome::State::Failed;
        outcome.failure = jobText(QT_TRANSLATE_NOOP("tarvin::ConversionJob", "The conversion failed."));
    }
    return outcome;
}

ConversionRunner::ConversionRunner(QObject* parent) : QObject(parent), link_(std::make_shared<Link>())
{
    link_->runner = this;
    connect(&watcher_, &QFutureWatcher<ConversionOutcome>::finished, this, &ConversionRunner::jobEnded);
}

ConversionRunner::~ConversionRunner()
{
    cancel();
    // Reports posted before this are dropped with the runner's events.
    const std::lock_guard lock(link_->mutex);
    link_->runner = nullptr;
}

void ConversionRunner::start(std::vector<SourceEntry> entries, const convert::Options& options,
                             std::uint64_t generation, std::optional<int> frameTimeMs,
                             std::shared_ptr<const CombinedRead> combined, std::optional<convert::SheetGrid> sheet)
{
    if (busy())
        return;
    job_ = std::make_shared<ConversionJob>(std::move(entries), options, generation, frameTimeMs, std::move(combined),
                                           sheet);
    // Reports are posted to this thread; an unchanged share is not posted again.
    job_->onProgress = [link = link_, generation, last = -1.0,
                        lastWhat = std::string()](double done, const std::string& what) mutable {
        const double rounded = std::round(done * 100) / 100;
        if (rounded == last && what == lastWhat)
            return;
        last = rounded;
        lastWhat = what;
        const QString text = QString::fromStdString(what);
        const std::lock_guard lock(link->mutex);
        if (ConversionRunner* runner = link->runner)
            QMetaObject::invokeMethod(
                runner, [runner, generation, rounded, text] { emit runner->progressed(generation, rounded, text); },
                Qt::QueuedConnection);
    };
    std::shared_ptr<ConversionJob> job = job_;
    watcher_.setFuture(QtConcurrent::run([job] { return job->run(); }));
}

void ConversionRunner::supersede()
{
    if (job_)
        job_->supersede();
}

void ConversionRunner::cancel()
{
    if (job_)
        job_->cancel();
}

void ConversionRunner::wait()
{
    // Blocks until run() has returned. jobEnded() is still called from the event loop afterwards,
    // so job_ stays set until then.
    watcher_.waitForFinished();
}

void ConversionRunner::jobEnded()
{
    if (!job_)
        return;
    auto outcome = std::make_shared<ConversionOutcome>(watcher_.result());
    // A job cancelled after it had done its work still counts as cancelled: the user asked before
    // seeing its result.
    if (job_->cancelled())
        outcome->state = ConversionOutcome::State::Cancelled;
    // Cleared after cancelled() has been read and before the signal, so that its receivers find
    // the runner without a job.
    job_.reset();
    emit finished(std::move(outcome));
}

}  // namespace tarvin
