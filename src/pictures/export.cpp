#include "pictures/export.h"

#include <algorithm>
#include <memory>

#include "coding/decoder.h"
#include "document/file_error.h"
#include "files/file_batch.h"
#include "pictures/bitmap.h"

namespace tarvin {

std::string exportName(const std::string& openName, int index)
{
    // Four characters, whatever they are; a UTF-8 character is never cut in half.
    std::size_t end = openName.size();
    for (int cut = 0; cut < 4 && end > 0; ++cut) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(openName[end]) & 0xC0) == 0x80)
            --end;
    }
    const std::string base = openName.substr(0, end);
    return base + "[" + std::to_string(index + 1) + "].bmp";
}

std::string exportFrames(Animation& doc, const std::string& openName, ExportHost& host)
{
    std::string list;
    if (doc.empty())
        return list;
    for (int k = 0; k < doc.frameCount(); ++k) {
        doc.setCurrentFrame(k);
        host.showCurrentFrame();
        const std::string name = exportName(openName, k);
        host.savePictureOnShow(name);
        list += shownName(name) + "\n\r";
    }
    return list;
}

void addFramePictures(const Animation& doc, const std::vector<std::string>& names, FileBatch& batch,
                      WorkProgress* progress)
{
    if (progress != nullptr)
        progress->addSteps(names.size());
    batch.addAll(names, [&]() -> IndexedBytesWriter {
        auto maker = std::make_shared<FramePictureMaker>(doc);
        return [maker, &names, progress](std::size_t index, const BytesPut& put) {
            checkProgress(progress);
            put(maker->bytes(index, names[index]));
            stepProgress(progress);
        };
    });
}

void saveCurrentFrame(const Animation& doc, const std::string& fileName)
{
    savePicture(decodeFrame(doc, doc.current().code()), fileName);
}

std::vector<std::uint8_t> currentFramePicture(const Animation& doc, const std::string& nameForErrors)
{
    return bmpBytes(decodeFrame(doc, doc.current().code()), nameForErrors);
}

FramePictureMaker::FramePictureMaker(const Animation& doc)
    : doc_(doc), picture_(framePicture(doc.colourMode(), doc.frameWidth(), doc.frameHeight(), doc.palette()))
{ }

std::span<const std::uint8_t> FramePictureMaker::bytes(std::size_t index, const std::string& nameForErrors)
{
    // The decoder leaves pixels that no run reaches as they were: they start as a new picture's again,
    // black words or index 0. Filled rather than copied from a blank picture: half the memory traffic.
    std::vector<std::uint8_t>& bits = picture_.bits();
    if (picture_.format() == PixelFormat::Rgb32)
        std::fill_n(reinterpret_cast<std::uint32_t*>(bits.data()), bits.size() / 4, packRgb32(Colour{}));
    else
        std::fill(bits.begin(), bits.end(), std::uint8_t{0});
    decodeFrameInto(doc_.frames().at(index).code(), doc_.colourMode(), doc_.palette(), picture_);
    bmpBytesInto(picture_, bytes_, nameForErrors);
    return bytes_;
}

}  // namespace tarvin
