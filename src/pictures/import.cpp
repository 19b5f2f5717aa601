#include "pictures/import.h"

#include <algorithm>
#include <utility>

#include "coding/encoder.h"
#include "pictures/bitmap.h"
#include "sba/sba_file.h"

namespace tarvin {
namespace {

// Width and height must equal the animation's; a picture without pixels never makes a frame.
bool matchesFrames(const PictureHeader& header, const Animation& doc)
{
    return header.width > 0 && header.height > 0 && header.width == doc.frameWidth()
           && header.height == doc.frameHeight();
}

void warnLimit(const Animation& doc, ImportHost& host)
{
    host.notice({.problem = ImportProblem::FrameLimit, .fullSize = isFullSize(doc)});
}

// A picture that made no frame: what its colours did is told, then that the palette keeps none of them.
void dropColours(const Animation& doc, const std::vector<Colour>& palette, PaletteChange change, ImportHost& host)
{
    if (change != PaletteChange::None)
        host.paletteChanged(change, palette.size());
    if (palette.size() > doc.palette().size())
        host.paletteChanged(PaletteChange::Grew, doc.palette().size());
}

}  // namespace

void startNewAnimation(Animation& doc, const PhoneModel& phone)
{
    doc.clearAnimation();
    // A CF62 animation's coding is its first picture's.
    doc.setColourMode(phone.paletteCoding ? ColourMode::Palette : ColourMode::Colour8);
}

ImportStatus buildAnimation(Animation& doc, const std::vector<std::string>& pictures, ImportHost& host)
{
    if (pictures.empty())
        return ImportStatus::Done;
    const PictureHeader first = probePicture(pictures.front());
    const bool paletteMode = doc.colourMode() == ColourMode::Palette;
    const PhoneModel& largest = phoneFor(paletteMode);
    if (first.width == 0 || first.height == 0) {
        host.notice({.problem = ImportProblem::WrongSize});
        host.pictureRefused(pictures.front(), first.width, first.height);
        return ImportStatus::Refused;
    }
    // Compared as signed numbers: a top-down picture (negative height) passes here and is refused below.
    if (first.width > largest.width || first.height > largest.height) {
        host.notice({.problem = ImportProblem::PictureTooLarge});
        host.pictureRefused(pictures.front(), first.width, first.height);
        return ImportStatus::Refused;
    }
    const ColourMode mode = paletteMode              ? ColourMode::Palette
                            : first.bitsPerPixel > 8 ? ColourMode::Colour16
                                                     : ColourMode::Colour8;
    doc.startAnimation(static_cast<std::uint8_t>(first.width), static_cast<std::uint8_t>(first.height), mode);
    host.dimensionsText(dimensionsLabel(doc.frameWidth(), doc.frameHeight()));
    // In palette mode the colours label is the palette builder's.
    if (!paletteMode)
        host.coloursText(mode == ColourMode::Colour16 ? "16bit" : "8bit");

    ImportStatus status = ImportStatus::Done;
    std::size_t n = pictures.size();
    const auto limit = static_cast<std::size_t>(frameLimit(doc));
    if (n > limit) {
        warnLimit(doc, host);
        n = limit;
        status = ImportStatus::Limited;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Each picture's header is read once.
        const PictureHeader header = i == 0 ? first : probePicture(pictures[i]);
        if (!matchesFrames(header, doc)) {
            host.notice({.problem = ImportProblem::WrongSize});
            host.pictureRefused(pictures[i], header.width, header.height);
            return ImportStatus::Refused;
        }
        if (!addPicture(doc, pictures[i], host))
            return ImportStatus::Refused;
    }
    return status;
}

ImportStatus addFrames(Animation& doc, const std::vector<std::string>& pictures, ImportHost& host)
{
    if (doc.empty() || pictures.empty())
        return ImportStatus::Done;
    // Signed: an animation read from a file may hold more frames than the limit.
    const long long room = frameLimit(doc) - static_cast<long long>(doc.frameCount());
    auto n = static_cast<long long>(pictures.size());
    ImportStatus status = ImportStatus::Done;
    if (n > room) {
        warnLimit(doc, host);
        n = std::max(room, 0LL);
        status = ImportStatus::Limited;
    }
    for (long long i = 0; i < n; ++i) {
        const std::string& picture = pictures[static_cast<std::size_t>(i)];
        const PictureHeader header = probePicture(picture);
        if (!matchesFrames(header, doc)) {
            host.notice({.problem = ImportProblem::WrongSize});
            host.pictureRefused(picture, header.width, header.height);
            return ImportStatus::Refused;
        }
        if (!addPicture(doc, picture, host))
            return ImportStatus::Refused;
    }
    return status;
}

bool addPicture(Animation& doc, const std::string& fileName, ImportHost& host)
{
    // The picture's new colours go into a copy, kept only with the frame.
    std::vector<Colour> palette = doc.palette();
    PaletteChange change = PaletteChange::None;
    std::vector<std::uint8_t> code;
    try {
        code = encodePictureFile(fileName, doc, palette, &change);
    } catch (...) {
        dropColours(doc, palette, change, host);
        throw;
    }
    const auto size = static_cast<std::int32_t>(code.size());
    // Only an animation read from a file can be this large; a record could not carry the frame.
    if (size > maxFrameSize) {
        dropColours(doc, palette, change, host);
        host.notice({.problem = ImportProblem::FrameTooLarge, .codedSize = size});
        host.pictureRefused(fileName, doc.frameWidth(), doc.frameHeight());
        return false;
    }
    if (doc.empty())
        doc.appendFrame(CodedFrame::of(std::move(code)));
    else
        doc.insertFrameAfterCurrent(CodedFrame::of(std::move(code)));
    doc.setPalette(std::move(palette));
    if (change != PaletteChange::None)
        host.paletteChanged(change, doc.palette().size());
    host.frameAdded();
    return true;
}

std::vector<std::uint8_t> encodePictureFile(const std::string& fileName, const Animation& doc,
                                            std::vector<Colour>& palette, PaletteChange* change,
                                            const PictureDecoder& decode)
{
    std::vector<std::uint8_t> bytes = readPictureFile(fileName);
    // 128 x 128 pictures come from a copy whose image-size byte is cleared, so that a header stating
    // 49154 bytes is read like one stating 49152.
    if (doc.frameWidth() == cf62.width && doc.frameHeight() == cf62.height)
        clearImageSizeByte(bytes);
    return encodeFrame(decode(bytes, fileName), doc.colourMode(), palette, change);
}

}  // namespace tarvin
