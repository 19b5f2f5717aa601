// The .sba reader on any bytes, then every frame of what it gave decoded in all three modes.
// A file that reads must also write back to bytes that read to the same document.

#include "coding/decoder.h"
#include "document/file_error.h"
#include "fuzz_check.h"
#include "sba/sba_file.h"

using namespace tarvin;
using fuzz::check;

namespace {

struct Loop : DocumentListener {
    bool loop = false;
    void loopFlag(bool value) override { loop = value; }
};

void checkConsistent(const Animation& doc)
{
    check(!doc.frames().empty(), "a read document has a frame");
    check(doc.frames().size() <= static_cast<std::size_t>(maxFrames), "at most 256 frames");
    check(doc.currentFrame() == 0, "reading starts at frame 0");
    for (const CodedFrame& frame : doc.frames())
        check(frame.size >= 0 && static_cast<std::size_t>(frame.size) == frame.data.size(), "frame size is its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Animation doc;
    Loop listener;
    try {
        readAnimationFromBytes(doc, {data, size}, "fuzz.sba", listener);
    } catch (const FileError&) {
        check(doc.frames().empty() && doc.palette().empty(), "a failed read leaves no frames");
        return 0;
    }
    checkConsistent(doc);
    check(doc.totalSize() == static_cast<std::int32_t>(size), "totalSize is the file size");

    for (const CodedFrame& frame : doc.frames()) {
        for (ColourMode mode : {ColourMode::Colour8, ColourMode::Colour16, ColourMode::Palette}) {
            Picture picture = framePicture(mode, doc.frameWidth(), doc.frameHeight(), doc.palette());
            decodeFrameInto(frame.data, mode, doc.palette(), picture);
        }
    }

    // Written back and read again, the document is the same (the palette as its entries decode).
    const std::vector<std::uint8_t> bytes = animationBytes(doc, listener.loop, "fuzz.sba");
    Animation again;
    Loop listenerAgain;
    readAnimationFromBytes(again, bytes, "again.sba", listenerAgain);
    checkConsistent(again);
    check(listenerAgain.loop == listener.loop, "loop flag survives");
    check(again.frameWidth() == doc.frameWidth() && again.frameHeight() == doc.frameHeight(), "size survives");
    check(again.colourMode() == doc.colourMode(), "colour mode survives");
    check(again.palette() == doc.palette(), "palette survives");
    check(again.frames().size() == doc.frames().size(), "frame count survives");
    for (std::size_t k = 0; k < doc.frames().size(); ++k)
        check(again.frames()[k].data == doc.frames()[k].data, "frame bytes survive");
    return 0;
}
