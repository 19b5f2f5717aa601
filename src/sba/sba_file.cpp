#include "sba/sba_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "coding/colours.h"
#include "document/file_error.h"
#include "files/input_file.h"
#include "files/write_file.h"

namespace tarvin {
namespace {

using Cause = FileError::Cause;

// No valid file is longer: 256 records of the largest size and one stray byte.
constexpr std::size_t maxFileSize = headerSize + maxFrames * (recordHeadSize + maxFrameSize) + 1;

// The file's bytes, from memory or read from the file as they are needed, so that a frame's bytes
// go straight into the frame.
class ByteReader {
public:
    explicit ByteReader(const std::string& fileName) : fileName_(fileName) { }
    virtual ~ByteReader() = default;
    virtual std::size_t size() const = 0;

    std::uint8_t at(std::size_t offset) const
    {
        std::uint8_t byte = 0;
        read(offset, &byte, 1);
        return byte;
    }
    // The file must hold count bytes from offset.
    void require(std::size_t offset, std::size_t count) const
    {
        if (offset > size() || size() - offset < count)
            throw FileError(Cause::ReadBeyondEnd, fileName_);
    }
    void read(std::size_t offset, std::uint8_t* out, std::size_t count) const
    {
        require(offset, count);
        if (count > 0)
            copy(offset, out, count);
    }

private:
    virtual void copy(std::size_t offset, std::uint8_t* out, std::size_t count) const = 0;
    const std::string& fileName_;
};

class MemoryReader : public ByteReader {
public:
    MemoryReader(std::span<const std::uint8_t> bytes, const std::string& fileName) : ByteReader(fileName), bytes_(bytes)
    { }
    std::size_t size() const override { return bytes_.size(); }

private:
    void copy(std::size_t offset, std::uint8_t* out, std::size_t count) const override
    {
        std::memcpy(out, bytes_.data() + offset, count);
    }
    std::span<const std::uint8_t> bytes_;
};

class FileReader : public ByteReader {
public:
    FileReader(const InputFile& file, const std::string& fileName, std::size_t window)
        : ByteReader(fileName), file_(file), window_(file, window)
    { }
    std::size_t size() const override { return static_cast<std::size_t>(file_.size()); }

private:
    void copy(std::size_t offset, std::uint8_t* out, std::size_t count) const override
    {
        window_.readAt(offset, out, count);
    }
    const InputFile& file_;
    mutable WindowedReader window_;
};

// How much of the file each system call reads ahead: a whole read takes records of a few kilobytes
// many at a time; a walk over the records' heads takes the header and the first head at once, then
// each head alone (copying more than its bytes, say 512, took longer than the call itself).
constexpr std::size_t wholeReadWindow = std::size_t{1} << 16;
constexpr std::size_t headsWindow = 32;

// What the header and the first record's type tell, read at once.
struct Header {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    bool loop = false;
    std::uint8_t firstType = 0;
};

Header readHeader(const ByteReader& file)
{
    return Header{file.at(widthOffset), file.at(heightOffset), file.at(loopFlagOffset) == 0x01, file.at(headerSize)};
}

// Where each record's bytes lie, in order: onRecord(index, offset, size) sees each in turn, and then
// its bytes are checked to be there; nothing of a record is read here but its size. An onRecord that
// gives a bool stops the walk with false, right after it has seen that record.
template <typename OnRecord> void walkRecords(const ByteReader& file, const std::string& fileName, OnRecord onRecord)
{
    std::size_t p = headerSize;
    for (std::size_t index = 0; p + 2 <= file.size(); ++index) {
        if (index >= static_cast<std::size_t>(maxFrames))
            throw FileError(Cause::TooManyRecords, fileName);
        // Both size bytes at once: a head cut after 2 or 3 bytes fails either way.
        std::uint8_t sizeBytes[2];
        file.read(p + 2, sizeBytes, 2);
        const auto size = static_cast<std::size_t>(sizeBytes[0] | (sizeBytes[1] << 8));
        if constexpr (std::is_same_v<decltype(onRecord(index, p, size)), bool>) {
            if (!onRecord(index, p + recordHeadSize, size))
                return;
        } else {
            onRecord(index, p + recordHeadSize, size);
        }
        file.require(p + recordHeadSize, size);
        p += recordHeadSize + size;
    }
}

// The colour mode a fresh document reads from the first record's type: an unknown one leaves 8-bit frames.
ColourMode modeOfFirstType(std::uint8_t type)
{
    return type == recordPalette   ? ColourMode::Palette
           : type == recordFrame16 ? ColourMode::Colour16
                                   : ColourMode::Colour8;
}

std::vector<Colour> paletteOf(std::span<const std::uint8_t> record)
{
    std::vector<Colour> palette;
    for (std::size_t k = 0; 2 * k + 1 < record.size(); ++k)
        palette.push_back(decodePaletteEntry(record[2 * k], record[2 * k + 1]));
    return palette;
}

// With block, file reads block's bytes and each frame keeps its own part of them; without, each frame
// gets a copy of its bytes.
void readRecords(Animation& doc, const ByteReader& file, const std::string& fileName, DocumentListener& listener,
                 const std::shared_ptr<const std::uint8_t>& block = nullptr)
{
    // Each hand-over as soon as its bytes are read: a cut header still hands over what it holds.
    doc.setFrameSize(file.at(widthOffset), file.at(heightOffset));
    listener.dimensionsText(dimensionsLabel(doc.frameWidth(), doc.frameHeight()));
    listener.loopFlag(file.at(loopFlagOffset) == 0x01);

    switch (file.at(headerSize)) {
    case recordFrame8:
        doc.setColourMode(ColourMode::Colour8);
        listener.coloursText("8bit");
        break;
    case recordPalette: doc.setColourMode(ColourMode::Palette); break;
    case recordFrame16:
        doc.setColourMode(ColourMode::Colour16);
        listener.coloursText("16bit");
        break;
    default: break;  // an unknown type keeps the mode as it was
    }
    const bool paletteMode = doc.colourMode() == ColourMode::Palette;

    // Collected apart, so that whatever the document still held is replaced, never added to.
    std::vector<CodedFrame> records;
    walkRecords(file, fileName, [&](std::size_t index, std::size_t offset, std::size_t size) {
        if (index == 0 && paletteMode)
            listener.coloursText(std::to_string(size / 2));
        FrameBytes bytes;
        if (block) {
            file.require(offset, size);
            bytes = FrameBytes(block, block.get() + offset, size);
        } else {
            std::vector<std::uint8_t> copy(size);
            file.read(offset, copy.data(), size);
            bytes = std::move(copy);
        }
        records.push_back(CodedFrame{std::move(bytes), static_cast<std::int32_t>(size)});
    });

    std::vector<Colour> palette;
    if (paletteMode && !records.empty()) {
        palette = paletteOf(records.front().data);
        records.erase(records.begin());
    }
    if (records.empty())
        throw FileError(Cause::NoFrames, fileName);
    doc.loadFrames(std::move(records), std::move(palette), static_cast<std::int32_t>(file.size()));
}

AnimationInfo readInfo(const ByteReader& file, const std::string& fileName)
{
    const Header header = readHeader(file);
    AnimationInfo info;
    info.width = header.width;
    info.height = header.height;
    info.loop = header.loop;
    info.fileSize = file.size();
    info.mode = modeOfFirstType(header.firstType);
    walkRecords(file, fileName, [&](std::size_t index, std::size_t offset, std::size_t size) {
        if (index == 0 && info.mode == ColourMode::Palette) {
            std::vector<std::uint8_t> record(size);
            file.read(offset, record.data(), size);
            info.palette = paletteOf(record);
        } else {
            info.frameSizes.push_back(static_cast<std::int32_t>(size));
        }
    });
    if (info.frameSizes.empty())
        throw FileError(Cause::NoFrames, fileName);
    return info;
}

// Whether the file starts as the writer starts every animation. The readers take any first bytes, but a
// preview must not show a picture renamed .sba as junk: refused, it gets the file manager's own icon.
bool startsAsAnAnimation(const ByteReader& file)
{
    std::array<std::uint8_t, headerSignature.size()> first{};
    file.read(0, first.data(), first.size());
    return first == headerSignature;
}

AnimationFrame readFrame(const ByteReader& file, const std::string& fileName, std::size_t wanted)
{
    if (!startsAsAnAnimation(file))
        throw FileError(Cause::NotAnAnimation, fileName);
    const Header header = readHeader(file);
    AnimationFrame frame;
    frame.width = header.width;
    frame.height = header.height;
    frame.mode = modeOfFirstType(header.firstType);
    const std::size_t first = frame.mode == ColourMode::Palette ? 1 : 0;
    // Records before the frame are read no further than their heads; one cut short fails all the same.
    walkRecords(file, fileName, [&](std::size_t index, std::size_t offset, std::size_t size) {
        if (index < first) {
            std::vector<std::uint8_t> record(size);
            file.read(offset, record.data(), size);
            frame.palette = paletteOf(record);
            return true;
        }
        frame.frameCount = index - first + 1;
        if (index - first != wanted)
            return true;
        frame.code.emplace(size);
        file.read(offset, frame.code->data(), size);
        return false;
    });
    if (frame.frameCount == 0)
        throw FileError(Cause::NoFrames, fileName);
    return frame;
}

// A failed read leaves no half-read frames that a later save could write.
template <typename Read> void readOrEmpty(Animation& doc, Read read)
{
    try {
        read();
    } catch (...) {
        doc.clearAnimation();
        throw;
    }
}

// A file larger than any animation: one that starts as an animation may hold too many records, anything
// else (a disk image, a file of zeros) is not one.
FileError tooLarge(const ByteReader& file, const std::string& fileName)
{
    if (startsAsAnAnimation(file))
        return FileError(Cause::TooManyRecords, fileName);
    return FileError(Cause::NotAnAnimation, fileName, "larger than any animation");
}

// Hands read a reader of the file's bytes: a regular file is read where it is needed, a pipe or a
// device, which tells no size, whole first, as far as any animation goes.
template <typename Read> void withReader(const std::string& fileName, std::size_t window, Read read)
{
    InputFile file(fileName);
    if (file.isRegular()) {
        const FileReader reader(file, fileName, window);
        if (file.size() > maxFileSize)
            throw tooLarge(reader, fileName);
        read(reader);
        return;
    }
    const FileBytes stream = readFileBytes(file, maxFileSize, true);
    if (stream.cut)
        throw tooLarge(MemoryReader(stream.bytes, fileName), fileName);
    read(MemoryReader(stream.bytes, fileName));
}

}  // namespace

void readAnimationFromBytes(Animation& doc, std::span<const std::uint8_t> bytes, const std::string& fileName,
                            DocumentListener& listener)
{
    readOrEmpty(doc, [&] { readRecords(doc, MemoryReader(bytes, fileName), fileName, listener); });
}

void readAnimation(Animation& doc, const std::string& fileName, DocumentListener& listener)
{
    readOrEmpty(doc, [&] {
        InputFile file(fileName);
        if (!file.isRegular()) {
            FileBytes stream = readFileBytes(file, maxFileSize, true);
            if (stream.cut)
                throw tooLarge(MemoryReader(stream.bytes, fileName), fileName);
            // The frames keep their parts of the bytes read.
            const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(stream.bytes));
            readRecords(doc, MemoryReader(*bytes, fileName), fileName, listener,
                        std::shared_ptr<const std::uint8_t>(bytes, bytes->data()));
            return;
        }
        const FileReader reader(file, fileName, wholeReadWindow);
        if (file.size() > maxFileSize)
            throw tooLarge(reader, fileName);
        // In one read, into one block that the frames share.
        std::shared_ptr<const std::uint8_t> block;
        try {
            block = readWholeFile(file);
        } catch (const FileError&) {
            // Record by record, so that it fails where it fails, after what the records before it handed over.
            readRecords(doc, reader, fileName, listener);
            return;
        }
        readRecords(doc, MemoryReader({block.get(), static_cast<std::size_t>(file.size())}, fileName), fileName,
                    listener, block);
    });
}

AnimationInfo readAnimationInfo(const std::string& fileName)
{
    AnimationInfo info;
    withReader(fileName, headsWindow, [&](const ByteReader& file) { info = readInfo(file, fileName); });
    return info;
}

AnimationFrame readAnimationFrame(const std::string& fileName, std::size_t index)
{
    AnimationFrame frame;
    withReader(fileName, headsWindow, [&](const ByteReader& file) { frame = readFrame(file, fileName, index); });
    return frame;
}

namespace {

// A record head holds 16 bits of size: a document that does not fit is refused, never cut.
void checkStorable(const Animation& doc, const std::string& fileName)
{
    if (doc.empty())
        throw FileError(Cause::CannotStore, fileName, "it has no frame");
    const bool paletteMode = doc.colourMode() == ColourMode::Palette;
    if (doc.frames().size() + (paletteMode ? 1 : 0) > static_cast<std::size_t>(maxFrames))
        throw FileError(Cause::TooManyRecords, fileName);
    if (paletteMode && 2 * doc.palette().size() > static_cast<std::size_t>(maxFrameSize))
        throw FileError(Cause::CannotStore, fileName,
                        std::to_string(doc.palette().size()) + " colours, at most " + std::to_string(maxFrameSize / 2)
                            + " fit in a record");
    for (std::size_t k = 0; k < doc.frames().size(); ++k) {
        const CodedFrame& frame = doc.frames()[k];
        const std::string which = "frame " + std::to_string(k + 1);
        if (frame.size < 0 || frame.size > maxFrameSize)
            throw FileError(Cause::CannotStore, fileName,
                            which + " holds " + std::to_string(frame.size) + " bytes, at most "
                                + std::to_string(maxFrameSize) + " fit in a record");
        if (frame.data.size() < static_cast<std::size_t>(frame.size))
            throw FileError(Cause::CannotStore, fileName, which + " holds fewer bytes than its size");
    }
}

}  // namespace

namespace {

// The file's bytes for a storable document, piece by piece: the header, the colour table, then each frame's
// record head and code straight from the frame.
void putAnimation(const Animation& doc, bool loop, const BytesPut& put)
{
    std::array<std::uint8_t, headerSize> header{};
    std::copy(headerSignature.begin(), headerSignature.end(), header.begin());
    std::copy(headerConstant.begin(), headerConstant.end(), header.begin() + headerConstantOffset);
    header[widthOffset] = doc.frameWidth();
    header[heightOffset] = doc.frameHeight();
    header[frameCountOffset] = static_cast<std::uint8_t>(doc.frameCount() % 256);
    header[loopFlagOffset] = loop ? 0x01 : 0x00;
    put(header);
    auto putRecordHead = [&put](std::uint8_t type, std::size_t size) {
        const std::array<std::uint8_t, recordHeadSize> head{type, 0x00, static_cast<std::uint8_t>(size % 256),
                                                            static_cast<std::uint8_t>((size / 256) % 256)};
        put(head);
    };
    const ColourMode mode = doc.colourMode();
    if (mode == ColourMode::Palette) {
        putRecordHead(recordPalette, 2 * doc.palette().size());
        std::vector<std::uint8_t> table;
        for (const Colour& colour : doc.palette()) {
            const std::uint16_t entry = encodePaletteEntry(colour);
            table.push_back(static_cast<std::uint8_t>(entry & 0xFF));
            table.push_back(static_cast<std::uint8_t>(entry >> 8));
        }
        put(table);
    }
    const std::uint8_t type = mode == ColourMode::Palette    ? recordFramePalette
                              : mode == ColourMode::Colour16 ? recordFrame16
                                                             : recordFrame8;
    for (const CodedFrame& frame : doc.frames()) {
        putRecordHead(type, static_cast<std::size_t>(frame.size));
        put(frame.code());
    }
}

}  // namespace

std::vector<std::uint8_t> animationBytes(const Animation& doc, bool loop, const std::string& fileName)
{
    checkStorable(doc, fileName);
    std::vector<std::uint8_t> out;
    putAnimation(doc, loop,
                 [&out](std::span<const std::uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); });
    return out;
}

void writeAnimation(const Animation& doc, const std::string& fileName, bool loop)
{
    checkStorable(doc, fileName);
    // Streamed from the frames: the file is never held a second time.
    writeFileAtomically(fileName, [&](const BytesPut& put) { putAnimation(doc, loop, put); });
}

}  // namespace tarvin
