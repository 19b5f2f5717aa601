#include "convert/sources.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "convert/sheets.h"
#include "convert/timeline.h"
#include "document/file_error.h"
#include "files/input_file.h"
#include "readers/frame_reader.h"

namespace tarvin::convert {
namespace {

[[noreturn]] void badPicture(const std::string& fileName, const std::string& why)
{
    throw PictureError(fileName, why);
}

// JPEGs are decoded at the smallest scale that still holds the largest output any options ask for, so
// that the window's dialog and the command line start from the same pixels.
constexpr readers::Wanted largestOutput{128, 128};

// One input's frames in order, from our readers or from Qt's.
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual bool animated() const = 0;
    virtual bool repeats() const = 0;
    // The next frame, valid until the next call; false after the last. Throws readers::ReadError for a
    // damaged one.
    virtual bool next(ArgbView& image, int& delay) = 0;
    // Whether a frame follows the last one read.
    virtual bool more() = 0;
    // How many frames there are; 0 when unknown.
    virtual int count() const = 0;
    // Every frame's delay (ms as stored) without decoding any, when the reader can tell.
    virtual std::optional<std::vector<int>> delays() { return std::nullopt; }
    // Back to the first frame (only where delays() tells nothing).
    virtual void rewind() { }
    // Past count frames without decoding them all, where the reader can (a video seeks); false otherwise.
    virtual bool skip(int count)
    {
        (void)count;
        return false;
    }
};

class OwnDecoder : public Decoder {
public:
    explicit OwnDecoder(std::unique_ptr<readers::FrameReader> reader) : reader_(std::move(reader))
    {
        if (const auto delays = reader_->delays())
            count_ = static_cast<int>(delays->size());
    }
    bool animated() const override { return reader_->animated(); }
    bool repeats() const override { return reader_->repeats(); }
    bool next(ArgbView& image, int& delay) override
    {
        readers::Frame frame;
        if (!reader_->next(frame))
            return false;
        ++read_;
        // The reader's canvas, not copied: whoever keeps it copies or shrinks it.
        image = ArgbView{frame.pixels, frame.width, frame.height};
        delay = frame.delay;
        return true;
    }
    bool more() override { return reader_->animated() && (count_ == 0 || read_ < count_); }
    int count() const override { return count_; }
    std::optional<std::vector<int>> delays() override { return reader_->delays(); }
    bool skip(int count) override
    {
        if (!reader_->skip(static_cast<std::size_t>(count)))
            return false;
        read_ += count;
        return true;
    }

private:
    std::unique_ptr<readers::FrameReader> reader_;
    int count_ = 0;
    int read_ = 0;
};

std::mutex fallbackMutex;
FallbackOpener& fallbackOpener()
{
    static FallbackOpener opener;
    return opener;
}

// The rare formats, through the fallback reader.
class RareDecoder : public Decoder {
public:
    explicit RareDecoder(std::unique_ptr<FallbackDecoder> decoder) : decoder_(std::move(decoder)) { }
    bool animated() const override { return decoder_->animated(); }
    bool repeats() const override { return decoder_->repeats(); }
    bool next(ArgbView& image, int& delay) override
    {
        std::string error;
        if (decoder_->next(image, delay, error))
            return true;
        if (!error.empty())
            throw readers::ReadError(error);
        return false;
    }
    bool more() override { return decoder_->more(); }
    int count() const override { return decoder_->count(); }
    void rewind() override { decoder_->rewind(); }

private:
    std::unique_ptr<FallbackDecoder> decoder_;
};

std::unique_ptr<Decoder> openRare(std::unique_ptr<readers::Bytes> bytes, const std::string& fileName)
{
    FallbackOpener opener;
    {
        const std::lock_guard<std::mutex> lock(fallbackMutex);
        opener = fallbackOpener();
    }
    if (!opener)
        badPicture(fileName, "not a picture that can be read");
    // Read here, so that the fallback, which throws nothing, is given bytes that need no more reading.
    (void)bytes->all();
    std::string error;
    std::unique_ptr<FallbackDecoder> decoder = opener(std::move(bytes), error);
    if (!decoder)
        badPicture(fileName, error);
    return std::make_unique<RareDecoder>(std::move(decoder));
}

// A decoder for the file, refusing what cannot be a picture before anything is decoded.
// wanted: what a JPEG may be decoded down to; a sheet's cells are in its stored pixels, so a sheet asks for
// the whole size (none).
std::unique_ptr<Decoder> openPicture(const std::string& fileName, const std::function<void()>& onWait,
                                     readers::Wanted wanted = largestOutput)
{
    std::error_code error;
    if (fileName != "-" && std::filesystem::is_directory(fileName, error))
        badPicture(fileName, "a folder, not a picture");
    try {
        std::unique_ptr<readers::Bytes> bytes = readers::openBytes(fileName, readers::Limits{}, onWait);
        // A pipe's writer closing wakes the wait without a check: a reading stopped meanwhile must not go on
        // to decode what came (through Qt's readers, on a job the closed dialog no longer waits for).
        if (onWait)
            onWait();
        if (auto reader = readers::openFrameReader(bytes, readers::Limits{}, wanted))
            return std::make_unique<OwnDecoder>(std::move(reader));
        return openRare(std::move(bytes), fileName);
    } catch (const readers::ReadError& e) {
        badPicture(fileName, e.what());
    }
}

// The pictures of a folder (in the order of their names), or of a numbered pattern such as
// frame%03d.png (from 0 or 1 on, up to the first number missing).
std::vector<std::string> sequenceFiles(const std::string& name)
{
    std::vector<std::string> files;
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(name, error))
            if (entry.is_regular_file(error) && entry.path().filename().string().front() != '.')
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
    } else {
        static const std::regex pattern("^(.*)%(0[1-9])?d(.*)$");
        std::smatch m;
        if (std::regex_match(name, m, pattern)) {
            const int width = m[2].matched ? m[2].str()[1] - '0' : 0;
            const auto numbered = [&](int n) {
                std::string digits = std::to_string(n);
                if (static_cast<int>(digits.size()) < width)
                    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
                return m[1].str() + digits + m[3].str();
            };
            int n = std::filesystem::exists(numbered(0), error) ? 0 : 1;
            for (; std::filesystem::exists(numbered(n), error) && files.size() < readers::Limits{}.maxFrames; ++n)
                files.push_back(numbered(n));
        }
    }
    if (files.empty())
        throw FileError(FileError::Cause::FileNotFound, name);
    return files;
}

// The first picture of each file of a sequence, one frame each, each shown for the frame time.
class SequenceDecoder : public Decoder {
public:
    SequenceDecoder(std::vector<std::string> files, int frameTime, std::function<void()> onWait)
        : files_(std::move(files)), frameTime_(frameTime), onWait_(std::move(onWait))
    {
        // Every file is checked to be a picture before any is decoded; a stop is heard between them.
        for (const std::string& file : files_) {
            if (onWait_)
                onWait_();
            (void)openPicture(file, onWait_);
        }
    }
    bool animated() const override { return files_.size() > 1; }
    bool repeats() const override { return true; }
    bool next(ArgbView& image, int& delay) override
    {
        if (index_ >= files_.size())
            return false;
        current_ = openPicture(files_[index_++], onWait_);
        int ignored = 0;
        if (!current_->next(image, ignored))
            throw readers::ReadError("a picture without pixels");
        delay = animated() ? frameTime_ : 0;
        return true;
    }
    bool more() override { return index_ < files_.size(); }
    int count() const override { return static_cast<int>(files_.size()); }
    std::optional<std::vector<int>> delays() override
    {
        return std::vector<int>(files_.size(), animated() ? frameTime_ : 0);
    }

private:
    std::vector<std::string> files_;
    int frameTime_;
    std::function<void()> onWait_;
    std::size_t index_ = 0;
    std::unique_ptr<Decoder> current_;  // the picture last given stays valid until the next
};

// The frames of a sprite sheet: its picture read once, each cell cut from it in turn.
class SheetDecoder : public Decoder {
public:
    SheetDecoder(std::unique_ptr<Decoder> picture, const std::string& fileName, std::optional<SheetGrid> grid,
                 SheetCut cut, int frameTime)
        : cut_(std::move(cut))
    {
        ArgbView image;
        int ignored = 0;
        if (!picture->next(image, ignored))
            throw readers::ReadError("a picture without pixels");
        // The reader's canvas goes with it: a copy is kept.
        sheet_ = ArgbPicture(image);
        const Size size{sheet_.width(), sheet_.height()};
        if (grid) {
            cut_.cells = gridCells(size, *grid, fileName);
            cut_.delays.assign(cut_.cells.size(), frameTime);
        }
        checkCells(size, cut_.cells, fileName);
    }
    bool animated() const override { return cut_.cells.size() > 1; }
    bool repeats() const override { return cut_.repeats; }
    bool next(ArgbView& image, int& delay) override
    {
        if (index_ >= cut_.cells.size())
            return false;
        cell_ = sheet_.copy(cut_.cells[index_]);
        image = cell_;
        delay = animated() ? cut_.delays[index_] : 0;
        ++index_;
        return true;
    }
    bool more() override { return index_ < cut_.cells.size(); }
    int count() const override { return static_cast<int>(cut_.cells.size()); }
    std::optional<std::vector<int>> delays() override
    {
        return animated() ? cut_.delays : std::vector<int>(cut_.cells.size(), 0);
    }

private:
    SheetCut cut_;
    ArgbPicture sheet_;
    ArgbPicture cell_;
    std::size_t index_ = 0;
};

// onWait runs while a pipe keeps the reading waiting, and between the pictures of a folder; it may throw
// Cancelled.
std::unique_ptr<Decoder> openDecoder(const std::string& fileName, const LoadOptions& options,
                                     const std::function<void()>& onWait)
{
    const std::optional<int> frameTime = options.frameTimeMs;
    if (fileName != "-" && isSheetJson(fileName)) {
        SheetCut cut = readSheetJson(fileName);
        const std::string picture = cut.picture;
        return std::make_unique<SheetDecoder>(openPicture(picture, onWait, readers::Wanted{}), picture, std::nullopt,
                                              std::move(cut), framePauseMs);
    }
    std::error_code error;
    // A picture whose name holds a % is that picture, not a pattern.
    if (frameTime && fileName != "-"
        && (std::filesystem::is_directory(fileName, error)
            || (fileName.find('%') != std::string::npos && !std::filesystem::exists(fileName, error))))
        return std::make_unique<SequenceDecoder>(sequenceFiles(fileName), *frameTime, onWait);
    std::unique_ptr<Decoder> picture = openPicture(fileName, onWait, options.sheet ? readers::Wanted{} : largestOutput);
    if (options.sheet && !picture->animated())
        return std::make_unique<SheetDecoder>(std::move(picture), fileName, options.sheet, SheetCut{},
                                              frameTime.value_or(framePauseMs));
    return picture;
}

}  // namespace

void setFallbackReader(FallbackOpener opener)
{
    const std::lock_guard<std::mutex> lock(fallbackMutex);
    fallbackOpener() = std::move(opener);
}

Sources loadSources(const std::vector<std::string>& fileNames, std::size_t maxFrames, const Progress& progress)
{
    return loadSources(fileNames, LoadOptions{.maxFrames = maxFrames}, progress);
}

namespace {

// A frame kept: shrunk or copied now, as the decoder draws the next frame over this one.
SourceFrame keepFrame(ArgbView image, const LoadOptions& options, std::size_t input, int number, int delay)
{
    SourceFrame frame;
    frame.image = options.shrink ? options.shrink(image) : ArgbPicture(image);
    frame.input = input;
    frame.number = number;
    frame.delay = delay;
    return frame;
}

void report(const Progress& progress, double done)
{
    if (progress && !progress(done))
        throw Cancelled();
}

// Every input's timeline first (from the readers, without decoding), then the frames that the choice
// shows, and only those, decoded.
Sources loadChosen(const std::vector<std::string>& fileNames, const LoadOptions& options, const Progress& progress)
{
    Sources sources;
    // The whole timeline: (input, frame number) of each output frame.
    std::vector<std::pair<std::size_t, int>> timeline;
    std::vector<std::vector<int>> delays(fileNames.size());
    std::vector<bool> animated(fileNames.size()), repeats(fileNames.size());
    // Standard input cannot be opened twice: its decoder is kept from the first pass.
    std::map<std::size_t, std::unique_ptr<Decoder>> open;
    double at = 0;
    const std::function<void()> waiting = [&] { report(progress, at); };
    for (std::size_t input = 0; input < fileNames.size(); ++input) {
        at = 0.1 * double(input) / double(fileNames.size());
        report(progress, at);
        std::unique_ptr<Decoder> decoder = openDecoder(fileNames[input], options, waiting);
        std::optional<std::vector<int>> stored = decoder->delays();
        if (!stored) {
            // Qt's readers tell no timeline: their frames are counted by decoding them, then read again.
            stored.emplace();
            ArgbView image;
            int delay = 0;
            try {
                while (decoder->next(image, delay)) {
                    report(progress, at);
                    stored->push_back(delay);
                    if (!decoder->more())
                        break;
                }
            } catch (const readers::ReadError& e) {
                if (stored->empty())
                    badPicture(fileNames[input], e.what());
            }
            decoder->rewind();
        }
        animated[input] = stored->size() > 1;
        repeats[input] = animated[input] && decoder->repeats();
        for (const int d : *stored)
            delays[input].push_back(shownDelay(d));
        if (animated[input]) {
            for (const std::size_t number : retime(delays[input]))
                timeline.emplace_back(input, static_cast<int>(number));
        } else {
            timeline.emplace_back(input, 0);
        }
        if (fileNames[input] == "-")
            open[input] = std::move(decoder);
    }
    std::vector<std::set<int>> wanted(fileNames.size());
    for (const std::size_t k : chooseFrames(timeline.size(), options.maxFrames, options.timing))
        wanted[timeline[k].first].insert(timeline[k].second);

    for (std::size_t input = 0; input < fileNames.size(); ++input) {
        SourceInput in;
        in.fileName = fileNames[input];
        in.animated = animated[input];
        in.repeats = repeats[input];
        in.delays = delays[input];
        in.timelineFrames = animated[input] ? retime(delays[input]).size() : 1;
        in.firstFrame = sources.frames.size();
        if (!wanted[input].empty()) {
            std::unique_ptr<Decoder> decoder =
                open.count(input) ? std::move(open[input]) : openDecoder(in.fileName, options, waiting);
            const int last = *wanted[input].rbegin();
            // A range that starts late in a video starts at the key frame before it.
            const int first = *wanted[input].begin();
            const int start = first > 0 && decoder->skip(first) ? first : 0;
            ArgbView image;
            int stored = 0;
            for (int number = start; number <= last; ++number) {
                try {
                    if (!decoder->next(image, stored))
                        break;
                } catch (const readers::ReadError& e) {
                    if (number == start)
                        badPicture(in.fileName, e.what());
                    break;
                }
                if (number == start) {
                    in.width = image.width;
                    in.height = image.height;
                }
                if (wanted[input].count(number))
                    sources.frames.push_back(
                        keepFrame(image, options, input, number, in.animated ? shownDelay(stored) : 0));
                in.framesRead = number + 1;
                at = 0.1 + 0.9 * (double(input) + double(number + 1) / double(last + 1)) / double(fileNames.size());
                report(progress, at);
                if (!decoder->more())
                    break;
            }
        }
        in.keptFrames = sources.frames.size() - in.firstFrame;
        sources.inputs.push_back(in);
    }
    report(progress, 1.0);
    return sources;
}

// An input opened, with its first frame read and kept.
struct Opened {
    std::unique_ptr<Decoder> decoder;
    std::optional<std::vector<int>> delays;
    int count = 0;
    bool first = false;  // whether it has a frame
    bool more = false;   // whether a frame follows the first (without one, decoder is released)
    int stored = 0;      // the first frame's delay as stored
    int width = 0;       // the first frame's canvas, before any shrinking
    int height = 0;
    std::optional<SourceFrame> kept;
    std::optional<std::string> damaged;  // why the first frame could not be read
};

// The first frame of o, read and kept; a still's decoder (and its canvas) is released then.
void readFirst(Opened& o, const LoadOptions& options, std::size_t input)
{
    try {
        ArgbView image;
        o.first = o.decoder->next(image, o.stored);
        if (o.first) {
            o.width = image.width;
            o.height = image.height;
            o.kept = keepFrame(image, options, input, 0, shownDelay(o.stored));
            o.more = o.decoder->more();
        }
    } catch (const readers::ReadError& e) {
        o.damaged = e.what();
    }
    if (!o.more)
        o.decoder.reset();
}

// onWait: see openDecoder; on the read-ahead threads only a check that ends the wait once the reading
// stops, as they must not report.
Opened openWithFirst(const std::string& fileName, const LoadOptions& options, std::size_t input, bool wanted,
                     const std::function<void()>& onWait = {})
{
    Opened o;
    o.decoder = openDecoder(fileName, options, onWait);
    o.delays = o.decoder->delays();
    o.count = o.decoder->count();
    if (wanted)
        readFirst(o, options, input);
    return o;
}

// Many pictures given one by one (a folder's frames on the command line): each is opened and its first frame
// decoded and fitted a few inputs ahead, on a few threads, so that the decoding is not one picture at a time.
// The inputs are taken in order; an error is raised when its input is taken, as if it were read then.
class ReadAhead {
public:
    ReadAhead(const std::vector<std::string>& fileNames, const LoadOptions& options)
        : fileNames_(fileNames), options_(options), slots_(fileNames.size())
    {
        if (fileNames.size() < 4)
            return;
        const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
        window_ = 2 * threads;
        for (std::size_t t = 0; t < threads; ++t)
            workers_.emplace_back([this] { work(); });
    }
    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& w : workers_)
            w.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Input's decoder and first frame (wanted: the frame is wanted; otherwise only the decoder is).
    Opened take(std::size_t input, bool wanted, const std::function<void()>& onWait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        taken_ = input + 1;
        readFirst_ = wanted;
        changed_.notify_all();
        Slot& slot = slots_[input];
        if (!slot.claimed) {
            // Not read ahead: standard input, a few inputs, or a worker has not come to it.
            slot.claimed = true;
            lock.unlock();
            return openWithFirst(fileNames_[input], options_, input, wanted, onWait);
        }
        // A worker's pipe may keep it waiting: the caller's check runs meanwhile, as if it read the pipe.
        while (!changed_.wait_for(lock, waitSlice, [&] { return slot.done; }))
            if (onWait) {
                lock.unlock();
                onWait();
                lock.lock();
            }
        if (slot.failure)
            std::rethrow_exception(slot.failure);
        Opened o = std::move(slot.opened);
        lock.unlock();
        // Read ahead without its frame, which is wanted after all: the decoder is still at its start.
        if (wanted && !slot.readFirst)
            readFirst(o, options_, input);
        return o;
    }

private:
    struct Slot {
        bool claimed = false;
        bool done = false;
        bool readFirst = true;
        Opened opened;
        std::exception_ptr failure;
    };

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || (next_ < slots_.size() && next_ < taken_ + window_); });
            if (stop_)
                return;
            const std::size_t input = next_++;
            Slot& slot = slots_[input];
            if (slot.claimed || fileNames_[input] == "-")
                continue;
            slot.claimed = true;
            slot.readFirst = readFirst_;
            lock.unlock();
            Opened opened;
            std::exception_ptr failure;
            try {
                opened = openWithFirst(fileNames_[input], options_, input, slot.readFirst, stopped_);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            slot.opened = std::move(opened);
            slot.failure = failure;
            slot.done = true;
            changed_.notify_all();
        }
    }

    const std::vector<std::string>& fileNames_;
    const LoadOptions& options_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;   // the next input a worker takes
    std::size_t taken_ = 0;  // inputs the loop has taken
    std::size_t window_ = 0;
    bool readFirst_ = true;  // false once the frames wanted are all read
    // Set under the mutex, read without it too: a pipe that stalls a worker keeps it no longer than a
    // wait slice once the loop has ended (failed or cancelled).
    std::atomic<bool> stop_{false};
    const std::function<void()> stopped_ = [this] {
        if (stop_)
            throw Cancelled();
    };
};

}  // namespace

Sources loadSources(const std::vector<std::string>& fileNames, const LoadOptions& options, const Progress& progress)
{
    if (!options.timing.isPlain())
        return loadChosen(fileNames, options, progress);
    const std::size_t maxFrames = options.maxFrames;
    Sources sources;
    std::size_t covered = 0;  // output frames that the inputs read so far fill
    ReadAhead ahead(fileNames, options);
    double at = 0;
    const std::function<void()> waiting = [&] { report(progress, at); };
    for (std::size_t input = 0; input < fileNames.size(); ++input) {
        const std::string& fileName = fileNames[input];
        at = double(input) / double(fileNames.size());
        report(progress, at);
        Opened opened = ahead.take(input, covered < maxFrames, waiting);
        // Null for a still once its frame is read.
        const std::unique_ptr<Decoder> decoder = std::move(opened.decoder);
        SourceInput in;
        in.fileName = fileName;
        if (const std::optional<std::vector<int>>& all = opened.delays)
            in.timelineFrames = all->size() > 1 ? retime(*all).size() : 1;
        if (covered >= maxFrames) {
            in.complete = false;
            in.firstFrame = sources.frames.size();
            sources.inputs.push_back(in);
            continue;
        }
        const int count = opened.count;  // 0 when the reader cannot tell
        const std::size_t budget = maxFrames - covered;
        const bool bounded = budget < SIZE_MAX / framePauseMs;
        const std::int64_t needed = bounded ? static_cast<std::int64_t>(budget) * framePauseMs : 0;
        std::int64_t shownFor = 0;  // ms of this input read so far
        in.firstFrame = sources.frames.size();
        for (int number = 0;; ++number) {
            ArgbView image;
            int stored = 0;
            if (number == 0) {
                // The first frame was read with the decoder, and is always kept (nothing is on show before it).
                if (opened.damaged)
                    badPicture(fileName, *opened.damaged);
                if (!opened.first)
                    break;
                stored = opened.stored;
            } else {
                try {
                    if (!decoder->next(image, stored))
                        break;
                } catch (const readers::ReadError&) {
                    // A damaged frame after good ones: the frames before it stand, as viewers show them.
                    break;
                }
            }
            if (number == 0) {
                in.width = opened.width;
                in.height = opened.height;
            }
            const int delay = shownDelay(stored);
            // Kept when an output instant (a multiple of the pause) falls while it is on show.
            const std::int64_t firstInstant = (shownFor + framePauseMs - 1) / framePauseMs * framePauseMs;
            if (number == 0)
                sources.frames.push_back(std::move(*opened.kept));
            else if (firstInstant < shownFor + delay)
                sources.frames.push_back(keepFrame(image, options, input, number, delay));
            in.delays.push_back(delay);
            shownFor += delay;
            if (number == 0 ? !opened.more : !decoder->more())
                break;
            in.animated = true;
            // The frames from here on start after the last output frame that will be shown.
            if (bounded && shownFor >= needed) {
                in.complete = false;
                break;
            }
            if (progress) {
                double done = bounded ? double(shownFor) / double(needed) : 0;
                if (count > 0)
                    done = std::max(done, double(number + 1) / count);
                at = (double(input) + std::min(done, 1.0)) / double(fileNames.size());
                report(progress, at);
            }
        }
        in.framesRead = static_cast<int>(in.delays.size());
        in.keptFrames = sources.frames.size() - in.firstFrame;
        if (in.framesRead == 1 && in.complete)
            in.animated = false;
        if (in.animated) {
            in.repeats = decoder->repeats();
            covered += retime(in.delays).size();
        } else {
            sources.frames.back().delay = 0;
            covered += 1;
        }
        sources.inputs.push_back(in);
    }
    if (progress && !progress(1.0))
        throw Cancelled();
    return sources;
}

}  // namespace tarvin::convert
