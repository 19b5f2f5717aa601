#pragma once

// Building frames from BMP pictures: the rules of "New CF62", "New MC60" and "Add frame after current",
// shared by the window and the command-line tool. Callers bring the dialogs; the host shows the
// message boxes and the labels.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "coding/picture.h"
#include "document/animation.h"
#include "document/phone_model.h"
#include "pictures/bitmap.h"

namespace tarvin {

inline constexpr const char* errorCaption = "Error:";
inline constexpr const char* warningCaption = "Warning:";
inline constexpr const char* tooLargeText = "Wrong picture dimensions(WxH)!.";
inline constexpr const char* wrongSizeText = "Wrong picture dimensions(WxH)! No frame was added.";
inline constexpr const char* fullSizeLimitText = "Frame limit exceed:\n\rFor fullscreen animations there must "
                                                 "be\n\rless than 9 frames.\n\rSome frame(s) was not added";
inline constexpr const char* smallSizeLimitText = "Frame limit exceed:\n\rFor non-fullscreen animations\n\rthere must "
                                                  "beless than 6 frames.\n\rSome frame(s) was not added";
// A frame record holds at most 65535 bytes; an animation read from a file can be large enough to exceed it.
std::string frameTooLargeText(std::int32_t size);

class ImportHost : public DocumentListener {  // dimensionsText / coloursText come from DocumentListener
public:
    // "Error:" / "Warning:" boxes with one OK button; "\n\r" line breaks.
    virtual void message(const std::string& caption, const std::string& text) = 0;
    // A picture was coded into the current frame: the window shows it, updates the labels and enabling.
    virtual void frameAdded() { }
    // The picture the "Error:" box just refused, with the size its header states.
    virtual void pictureRefused(const std::string& fileName, int width, int height)
    {
        (void)fileName;
        (void)width;
        (void)height;
    }
};

// Limited: a frame-limit warning was shown (and no error). Refused: an "Error:" box was shown.
enum class ImportStatus { Done, Limited, Refused };

// Empties palette and the frames and sets the phone's coding, as both New commands do before their dialog.
void startNewAnimation(Animation& doc, const PhoneModel& phone);

// The steps of a new animation after its dialog: the caller has started it (startNewAnimation). pictures in the
// dialog's order. FileError from probing or loading passes through; the frames coded before stay.
ImportStatus buildAnimation(Animation& doc, const std::vector<std::string>& pictures, ImportHost& host);
// Inserts the pictures after the current frame (the document holds frames). Errors as buildAnimation.
ImportStatus addFrames(Animation& doc, const std::vector<std::string>& pictures, ImportHost& host);
// Codes the picture into a new frame after the current one (the first of an empty animation), made
// current, then calls host.frameAdded(). When the loader fails (FileError, rethrown) or the frame codes
// to more than a record holds ("Error:" box, false returned), no frame is added and the palette keeps
// none of the picture's colours.
bool addPicture(Animation& doc, const std::string& fileName, ImportHost& host);

// Turns a picture file's bytes into a picture: loadPictureFromBytes, or in tests one that watches.
using PictureDecoder = std::function<Picture(std::span<const std::uint8_t> bytes, const std::string& fileName)>;

// The encoder of the document's colour mode, given the picture's file: reads it, hands its bytes to decode
// (for 128 x 128 frames a copy whose image-size byte at offset 34 is cleared; the file is only read) and
// codes the picture, in palette mode adding its new colours to palette. FileError from reading or
// decoding passes through.
std::vector<std::uint8_t> encodePictureFile(const std::string& fileName, const Animation& doc,
                                            std::vector<Colour>& palette, DocumentListener& listener,
                                            const PictureDecoder& decode = loadPictureFromBytes);

}  // namespace tarvin
