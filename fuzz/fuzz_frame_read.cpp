// The thumbnail's one-frame reader on any bytes as a file, each frame it finds decoded as the thumbnail
// decodes it. A file without the animation header's first bytes is refused; a frame it gives is the
// frame the whole reader reads from the file cut right after that frame's record (what lies beyond is
// never read); the frame count it gives past the last frame is the whole reader's.
//
// Input: the file's bytes; the frame asked for is the last byte (mod 8).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coding/decoder.h"
#include "document/file_error.h"
#include "fuzz_check.h"
#include "sba/sba_file.h"

using namespace tarvin;
using fuzz::check;

namespace {

// One file in memory for every run, named through /proc.
const std::string& fileName()
{
    static const std::string name = [] {
        const int fd = ::memfd_create("frame.sba", 0);
        if (fd < 0)
            fuzz::fail("memfd_create");
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return name;
}

void store(const std::uint8_t* data, std::size_t size)
{
    const int fd = std::stoi(fileName().substr(14));
    if (::ftruncate(fd, 0) != 0 || (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        fuzz::fail("writing the file");
}

// The whole reader's document of the bytes, or none when it refuses them.
bool readWhole(const std::uint8_t* data, std::size_t size, Animation& doc)
{
    DocumentListener quiet;
    try {
        readAnimationFromBytes(doc, {data, size}, "whole.sba", quiet);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

// Where the record of frame index ends, walking the heads as the file lays them out.
std::size_t endOfFrame(const std::uint8_t* data, std::size_t size, std::size_t records)
{
    std::size_t p = headerSize;
    for (std::size_t r = 0; r < records && p + recordHeadSize <= size; ++r)
        p += recordHeadSize + static_cast<std::size_t>(data[p + 2] | (data[p + 3] << 8));
    return std::min(p, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t wanted = size > 0 ? data[size - 1] % 8 : 0;
    store(data, size);
    const bool headed = size >= 4 && std::equal(headerSignature.begin(), headerSignature.end(), data);
    AnimationFrame frame;
    try {
        frame = readAnimationFrame(fileName(), wanted);
    } catch (const FileError& error) {
        check(headed || error.cause() == FileError::Cause::NotAnAnimation || size < 4,
              "a file without the header's first bytes is not an animation");
        return 0;
    }
    check(headed, "a frame comes only from a file with the header's first bytes");
    const bool palette = frame.mode == ColourMode::Palette;
    if (!frame.code) {
        // Past the last frame: the whole file was walked, so the whole reader agrees on the count.
        Animation doc;
        if (readWhole(data, size, doc))
            check(frame.frameCount == static_cast<std::size_t>(doc.frameCount()), "the count of frames");
        check(frame.frameCount <= wanted, "no frame given, fewer frames than asked");
        return 0;
    }
    check(frame.frameCount == wanted + 1, "the count of frames up to the one asked");
    const std::size_t end = endOfFrame(data, size, wanted + 1 + (palette ? 1 : 0));
    Animation doc;
    check(readWhole(data, end, doc), "the file cut after the frame reads whole");
    check(doc.frameCount() == static_cast<int>(wanted + 1), "the cut file holds the frames up to it");
    check(frame.width == doc.frameWidth() && frame.height == doc.frameHeight(), "the frame size");
    check(frame.mode == doc.colourMode(), "the colour mode");
    check(frame.palette == doc.palette(), "the colour table");
    const std::span<const std::uint8_t> code = doc.frames().back().code();
    check(std::equal(code.begin(), code.end(), frame.code->begin(), frame.code->end()), "the frame's code");

    Picture picture = framePicture(frame.mode, frame.width, frame.height, frame.palette);
    decodeFrameInto(*frame.code, frame.mode, frame.palette, picture);
    return 0;
}
