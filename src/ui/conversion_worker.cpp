#include "ui/conversion_worker.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "coding/colour_metrics.h"
#include "coding/picture.h"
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

}  // namespace

convert::Sources mergeSources(const std::vector<SourceEntry>& entries)
{
    convert::Sources merged;
    for (const SourceEntry& entry : entries) {
        if (!entry.loaded || !entry.loaded->usable())
            continue;
        const convert::Sources& one = entry.loaded->sources;
        const std::size_t offset = merged.inputs.size();
        for (convert::SourceInput input : one.inputs) {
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

ConversionJob::ConversionJob(std::vector<SourceEntry> entries, convert::Options options, std::uint64_t generation)
    : entries_(std::move(entries)), options_(std::move(options)), generation_(generation)
{ }

ConversionOutcome ConversionJob::run()
{
    ConversionOutcome outcome;
    outcome.generation = generation_;
    const auto report = [this](double done, const std::string& what) {
        if (onProgress)
            onProgress(done, what);
    };
    try {
        for (SourceEntry& entry : entries_) {
            if (entry.loaded)
                continue;
            const std::string reading =
                fill(jobText(QT_TRANSLATE_NOOP("tarvin::ConversionJob", "Reading %1")), {baseName(entry.fileName)});
            report(0, reading);
            auto loaded = std::make_shared<LoadedSource>();
            try {
                // Enough for any options, so that a change of them never reads the file again.
                loaded->sources = convert::loadSources({entry.fileName}, convert::mostFrames, [&](double done) {
                    report(done, reading);
                    return keepReading();
                });
            } catch (const convert::Cancelled&) {
                outcome.state = ConversionOutcome::State::Cancelled;
                return outcome;
            } catch (const std::exception& error) {
                loaded->error = error.what();
            }
            entry.loaded = loaded;
            outcome.read.emplace_back(entry.id, std::move(loaded));
        }
        if (!keepConverting()) {
            outcome.state = cancelled_ ? ConversionOutcome::State::Cancelled : ConversionOutcome::State::Superseded;
            return outcome;
        }

        const convert::Sources sources = mergeSources(entries_);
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

ConversionRunner::ConversionRunner(QObject* parent) : QObject(parent)
{
    connect(&watcher_, &QFutureWatcher<ConversionOutcome>::finished, this, &ConversionRunner::jobEnded);
}

ConversionRunner::~ConversionRunner()
{
    cancel();
    wait();
}

void ConversionRunner::start(std::vector<SourceEntry> entries, const convert::Options& options,
                             std::uint64_t generation)
{
    if (busy())
        return;
    job_ = std::make_shared<ConversionJob>(std::move(entries), options, generation);
    // Reports are posted to this thread; an unchanged share is not posted again.
    job_->onProgress = [this, generation, last = -1.0, lastWhat = std::string()](double done,
                                                                                 const std::string& what) mutable {
        const double rounded = std::round(done * 100) / 100;
        if (rounded == last && what == lastWhat)
            return;
        last = rounded;
        lastWhat = what;
        const QString text = QString::fromStdString(what);
        QMetaObject::invokeMethod(
            this, [this, generation, rounded, text] { emit progressed(generation, rounded, text); },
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
    job_.reset();
    emit finished(std::move(outcome));
}

}  // namespace tarvin
