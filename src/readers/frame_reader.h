#pragma once

// Our own readers of the picture and animation formats people bring (GIF, WebP, PNG, JPEG and video),
// on the file layer: names are bytes, pipes and FIFOs are waited for within InputFile's bounds, and a
// file whose pictures would be too large is refused before anything is decoded. No Qt.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvin::readers {

// The file is of a format the reader knows but is damaged, or is beyond the limits: the cause in words.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a file may ask of memory and time before it is refused.
struct Limits {
    int maxSide = 16384;                      // pixels across or down, of the picture as decoded
    std::uint64_t maxPixels = 64ull << 20;    // width x height as decoded (64 megapixels)
    std::size_t maxFrames = 100000;           // frames of one animation
    std::uint64_t maxFileBytes = 1ull << 30;  // a file the reader holds whole (WebP, a pipe's bytes)
};

// A frame as a viewer shows it: the whole canvas, straight (not premultiplied) alpha, 0xAARRGGBB in
// rows from the top.
struct Frame {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;  // valid until the next call of next()
    int delay = 0;                          // ms as stored (0 for a still)
};

class FrameReader {
public:
    virtual ~FrameReader() = default;
    // The canvas as decoded (a JPEG may be decoded smaller than it is stored, see open()).
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool animated() const = 0;
    // Whether the animation plays more than once.
    virtual bool repeats() const = 0;
    // Every frame's delay (ms as stored), without decoding any: none when the format cannot tell cheaply.
    virtual std::optional<std::vector<int>> delays() = 0;
    // The next frame; false after the last one. Throws ReadError for a damaged frame.
    virtual bool next(Frame& frame) = 0;
    // Moves on by count frames without decoding them all, where the format allows it (a video seeks to the
    // key frame before); false, having moved nowhere, where it does not, and next() must be called instead.
    virtual bool skip(std::size_t count)
    {
        (void)count;
        return false;
    }
};

// The bytes of a file: a regular file read where asked, anything else (a pipe, standard input) read
// whole up to Limits::maxFileBytes, so that every reader may seek. Throws FileError.
class Bytes {
public:
    virtual ~Bytes() = default;
    virtual std::uint64_t size() const = 0;
    // At most count bytes from offset; fewer only at the end.
    virtual std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) = 0;
    // The whole file (read into memory the first time).
    virtual const std::vector<std::uint8_t>& all() = 0;
};

// "-" is standard input. onWait is InputFile's check while a pipe keeps the reading waiting.
std::unique_ptr<Bytes> openBytes(const std::string& fileName, const Limits& limits = {},
                                 std::function<void()> onWait = {});

// The least the picture must keep for the output: a JPEG larger than it in both directions is decoded
// at 1/2, 1/4 or 1/8 of its size, never below it.
struct Wanted {
    int width = 0;
    int height = 0;
};

// A reader for the bytes when they are of a format we read, from their first bytes (taking them); none
// for the others, leaving bytes to the caller's fallback. Throws FileError, ReadError.
std::unique_ptr<FrameReader> openFrameReader(std::unique_ptr<Bytes>& bytes, const Limits& limits = {},
                                             Wanted wanted = {});

// Each reader on bytes already open; used by openFrameReader and the fuzzers.
std::unique_ptr<FrameReader> openGif(std::unique_ptr<Bytes> bytes, const Limits& limits);
std::unique_ptr<FrameReader> openWebp(std::unique_ptr<Bytes> bytes, const Limits& limits);
std::unique_ptr<FrameReader> openPng(std::unique_ptr<Bytes> bytes, const Limits& limits);
std::unique_ptr<FrameReader> openJpeg(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted);
std::unique_ptr<Bytes> memoryBytes(std::vector<std::uint8_t> bytes);

// Refuses a canvas beyond the limits, with the cause in words.
void checkCanvas(std::uint64_t width, std::uint64_t height, const Limits& limits);

}  // namespace tarvin::readers
