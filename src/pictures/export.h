#pragma once

// Writing frames out as BMP pictures, named after the animation: "logo.sba" gives "logo[1].bmp", ...

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "coding/picture.h"
#include "document/animation.h"
#include "document/work_progress.h"
#include "texts/translate.h"

namespace tarvin {

class FileBatch;

// openName without its last 4 characters (whatever they are; a shorter name gives an empty base),
// then "[index + 1].bmp". index is 0-based.
std::string exportName(const std::string& openName, int index);

class ExportHost {
public:
    virtual ~ExportHost() = default;
    // Shows the document's current frame; it is then the picture on show.
    virtual void showCurrentFrame() = 0;
    // Writes the picture on show to fileName, replacing a file there. Throws FileError.
    virtual void savePictureOnShow(const std::string& fileName) = 0;
};

// Every frame in turn: currentFrame = k, shown, saved under its export name. Returns the "Exported as:"
// text, each name followed by "\n\r". A failed save ends it there (FileError passes through) with the
// failing frame current and on show. The document holds frames.
std::string exportFrames(Animation& doc, const std::string& openName, ExportHost& host);

// Every frame's picture as exportFrames saves it, added to batch under names[k] for frame k (one name
// a frame), made and written by several threads; progress, if any, counts a step a frame. The frames
// have a size. Throws what FileBatch::addAll throws, WorkCancelled on a cancel; the batch is then as
// it was.
void addFramePictures(const Animation& doc, const std::vector<std::string>& names, FileBatch& batch,
                      WorkProgress* progress = nullptr);

inline constexpr const char* exportedCaption = TARVIN_TEXT("Messages", "Exported as:");

// Decodes the current frame and writes it as the window would show it: 32 bpp for 16-bit frames,
// 8 bpp with its colour table otherwise. Throws FileError.
void saveCurrentFrame(const Animation& doc, const std::string& fileName);
// The bytes saveCurrentFrame writes, for a caller that writes them itself (all pictures or none).
std::vector<std::uint8_t> currentFramePicture(const Animation& doc, const std::string& nameForErrors);

// The same bytes for frame after frame of one document, made in buffers kept from one to the next; one
// maker for each thread, the document unchanged meanwhile.
class FramePictureMaker {
public:
    explicit FramePictureMaker(const Animation& doc);
    // The picture of frame index, valid until the next call. Throws FileError.
    std::span<const std::uint8_t> bytes(std::size_t index, const std::string& nameForErrors);

private:
    const Animation& doc_;
    Picture picture_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tarvin
