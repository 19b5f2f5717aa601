#pragma once

// Building frames from BMP pictures: the rules of "New CF62", "New MC60" and "Add frame after current",
// shared by the window and the command-line tool. Callers bring the dialogs; the host shows the
// message boxes and the labels.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "coding/palette_change.h"
#include "coding/picture.h"
#include "document/animation.h"
#include "document/phone_model.h"
#include "pictures/bitmap.h"

namespace tarvin {

// What an import runs into; the window shows each in a message box (texts/messages.h words them).
enum class ImportProblem {
    PictureTooLarge,  // the first picture is larger than the phone's largest: nothing is added
    WrongSize,        // a picture without pixels, or not of the animation's size: it and the rest are not added
    FrameLimit,       // more pictures than the frame limit: those beyond it are not added (a warning)
    FrameTooLarge,    // the picture codes to more than a record holds (only a file brings such a size)
};

struct ImportNotice {
    ImportProblem problem;
    bool fullSize = false;       // FrameLimit: the full-size animations' limit, else the smaller ones'
    std::int32_t codedSize = 0;  // FrameTooLarge: what the picture coded to
};

class ImportHost : public DocumentListener {  // dimensionsText / coloursText come from DocumentListener
public:
    // One message box each.
    virtual void notice(const ImportNotice& notice) = 0;
    // What a picture's colours did to the palette, which now holds colours entries; for a picture that
    // made no frame, what they did and then the palette as it was before.
    virtual void paletteChanged(PaletteChange change, std::size_t colours)
    {
        (void)change;
        (void)colours;
    }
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

// Limited: the frame limit was told (and no error). Refused: a problem other than the frame limit was told.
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
// to more than a record holds (FrameTooLarge told, false returned), no frame is added and the palette
// keeps none of the picture's colours.
bool addPicture(Animation& doc, const std::string& fileName, ImportHost& host);

// Turns a picture file's bytes into a picture: loadPictureFromBytes, or in tests one that watches.
using PictureDecoder = std::function<Picture(std::span<const std::uint8_t> bytes, const std::string& fileName)>;

// The encoder of the document's colour mode, given the picture's file: reads it, hands its bytes to decode
// (for 128 x 128 frames a copy whose image-size byte at offset 34 is cleared; the file is only read) and
// codes the picture, in palette mode adding its new colours to palette (change, if given, takes in what
// they did). FileError from reading or decoding passes through.
std::vector<std::uint8_t> encodePictureFile(const std::string& fileName, const Animation& doc,
                                            std::vector<Colour>& palette, PaletteChange* change = nullptr,
                                            const PictureDecoder& decode = loadPictureFromBytes);

}  // namespace tarvin
