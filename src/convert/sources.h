#pragma once

// The pictures a conversion starts from: GIF, WebP, PNG and JPEG through our own readers (readers/),
// animated GIF and WebP frame by frame with their delays as a viewer shows them, the rarer formats (BMP,
// TIFF...) through the fallback reader the program gives (Qt's), and any number of stills in the order
// given. "-" is standard input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/timeline.h"
#include "document/argb_picture.h"
#include "readers/frame_reader.h"

namespace tarvin::convert {

// Called now and then with how far the work is (0..1); false cancels it (Cancelled is thrown).
using Progress = std::function<bool(double done)>;

class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") { }
};

// A source that is not a picture the readers know, or is damaged: "Cannot read the picture (cause): name".
class PictureError : public std::runtime_error {
public:
    PictureError(const std::string& fileName, const std::string& cause)
        : std::runtime_error("Cannot read the picture (" + cause + "): " + fileName), fileName_(fileName)
    { }
    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
};

// A frame that the timeline shows. Frames of an animation that no output frame shows (shorter than the
// pause, between two of its instants) are decoded, since later frames are drawn over them, but not kept.
struct SourceFrame {
    ArgbPicture image;      // the whole canvas as a viewer shows it at this frame
    int delay = 0;          // ms as shown (see timeline.h); 0 for a still
    std::size_t input = 0;  // which input file
    int number = 0;         // the frame's number in its file, from 0
};

struct SourceInput {
    std::string fileName;
    // The canvas as decoded, before any shrinking (0 x 0 when nothing of it was decoded).
    int width = 0;
    int height = 0;
    bool animated = false;
    // Whether the animation repeats (its loop count is not "once").
    bool repeats = false;
    // Frames read; fewer than the file holds when the rest would never be shown (complete is false then).
    int framesRead = 0;
    bool complete = true;
    // The delay of every frame read (ms as shown), kept or not: the input's timeline.
    std::vector<int> delays = {};
    // Its kept frames are Sources::frames[firstFrame] on, keptFrames of them.
    std::size_t firstFrame = 0;
    std::size_t keptFrames = 0;
    // How many output frames (one per pause) its whole timeline gives, when the reader tells it without
    // decoding (0 when unknown): what "how much was kept" counts against when reading stopped early.
    std::size_t timelineFrames = 0;
};

struct Sources {
    std::vector<SourceInput> inputs;
    std::vector<SourceFrame> frames;  // all inputs' frames in order
};

// A picture of frames in a grid, filled row by row from the top left: columns x rows of it, or cells of a
// size.
struct SheetGrid {
    int columns = 0, rows = 0;
    int cellWidth = 0, cellHeight = 0;
    bool operator==(const SheetGrid&) const = default;
};

struct LoadOptions {
    std::size_t maxFrames = SIZE_MAX;
    // Which part of the inputs' time is kept (convert() must be given the same): anything but the first
    // frames reads every input's timeline first and then decodes only the frames chosen.
    TimeChoice timing = {};
    // With a frame time (ms), an input that is a folder or a numbered pattern (frame%03d.png) is one
    // animation of its pictures, each shown for that time.
    std::optional<int> frameTimeMs = std::nullopt;
    // Every input that is one still picture is a sheet of frames in this grid, each shown for the frame
    // time (150 ms without one). A sheet's JSON (name.json, as the sheet export writes it) is always one,
    // its frames where it says and for its durations.
    std::optional<SheetGrid> sheet = std::nullopt;
    // Given each kept frame as it is decoded, the picture to keep instead (the command line fits it to
    // the output size), so that no full-size frame outlives its decoding.
    std::function<ArgbPicture(ArgbView)> shrink = {};
};

// The reader of the formats ours do not read (BMP, TIFF...), which the code that has Qt gives. It throws
// nothing: it may live in a module of its own.
class FallbackDecoder {
public:
    virtual ~FallbackDecoder() = default;
    virtual bool animated() const = 0;
    virtual bool repeats() const = 0;
    // The next frame, valid until the next call. False after the last, or for a damaged frame with error
    // saying why.
    virtual bool next(ArgbView& image, int& delay, std::string& error) = 0;
    // Whether a frame follows the last one read.
    virtual bool more() = 0;
    // How many frames there are; 0 when unknown.
    virtual int count() const = 0;
    // Back to the first frame.
    virtual void rewind() = 0;
};

// bytes are the whole file, read already (Bytes::all()). None, with error saying why, for bytes that are no
// picture it reads.
using FallbackOpener =
    std::function<std::unique_ptr<FallbackDecoder>(std::unique_ptr<readers::Bytes> bytes, std::string& error)>;

// Given once, before any loading; without it the rarer formats are refused as no picture that can be read.
void setFallbackReader(FallbackOpener opener);

// Reads the inputs in order. Once maxFrames output frames are covered (a still gives one, an animation
// one per 150 ms), nothing more is decoded: later frames of that animation and later inputs are only checked
// to be readable. Throws FileError (not found, access denied) or PictureError (not a picture the readers
// know, damaged), each naming the file and the cause, or Cancelled.
Sources loadSources(const std::vector<std::string>& fileNames, std::size_t maxFrames = SIZE_MAX,
                    const Progress& progress = {});
Sources loadSources(const std::vector<std::string>& fileNames, const LoadOptions& options,
                    const Progress& progress = {});

}  // namespace tarvin::convert
