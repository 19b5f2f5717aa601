#include "ui/frame_clipboard.h"

#include <algorithm>

#include "document/phone_model.h"

namespace tarvin {
namespace {

constexpr char magic[] = {'T', 'V', 'F', 'R'};
constexpr std::uint8_t version = 1;

void putNumber(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.append(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// Reads little-endian numbers and byte runs, failing once past the end.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) { }
    bool number(std::uint32_t& value, int bytes)
    {
        if (bytes_.size() - at_ < bytes)
            return false;
        value = 0;
        for (int k = 0; k < bytes; ++k)
            value |= std::uint32_t{static_cast<std::uint8_t>(bytes_[at_ + k])} << (8 * k);
        at_ += bytes;
        return true;
    }
    bool run(std::vector<std::uint8_t>& out, std::uint32_t count)
    {
        if (static_cast<std::uint64_t>(bytes_.size() - at_) < count)
            return false;
        const auto* first = reinterpret_cast<const std::uint8_t*>(bytes_.constData()) + at_;
        out.assign(first, first + count);
        at_ += static_cast<qsizetype>(count);
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

}  // namespace

ClipboardFrames clipboardFrames(const Animation& doc, const std::vector<int>& indices)
{
    ClipboardFrames out{doc.frameWidth(), doc.frameHeight(), doc.colourMode(), doc.palette(), {}};
    for (const int k : indices) {
        const std::span<const std::uint8_t> code = doc.frame(k).code();
        out.frames.push_back(CodedFrame::of(std::vector<std::uint8_t>(code.begin(), code.end())));
    }
    return out;
}

//   "TVFR", version, mode (0 8-bit, 1 16-bit, 2 palette), width, height,
//   palette entries (2 bytes) and each entry's red, green, blue,
//   frames (2 bytes) and each frame's code size (4 bytes) and code. Numbers low byte first.
QByteArray packFrames(const ClipboardFrames& frames)
{
    QByteArray out(magic, sizeof magic);
    putNumber(out, version, 1);
    putNumber(out, static_cast<std::uint32_t>(frames.mode), 1);
    putNumber(out, frames.width, 1);
    putNumber(out, frames.height, 1);
    putNumber(out, static_cast<std::uint32_t>(frames.palette.size()), 2);
    for (const Colour c : frames.palette) {
        putNumber(out, c.red, 1);
        putNumber(out, c.green, 1);
        putNumber(out, c.blue, 1);
    }
    putNumber(out, static_cast<std::uint32_t>(frames.frames.size()), 2);
    for (const CodedFrame& frame : frames.frames) {
        const std::span<const std::uint8_t> code = frame.code();
        putNumber(out, static_cast<std::uint32_t>(code.size()), 4);
        out.append(reinterpret_cast<const char*>(code.data()), static_cast<qsizetype>(code.size()));
    }
    return out;
}

std::optional<ClipboardFrames> unpackFrames(const QByteArray& bytes)
{
    if (!bytes.startsWith(QByteArray(magic, sizeof magic)))
        return std::nullopt;
    Reader in(bytes);
    std::uint32_t skip = 0, format = 0, mode = 0, width = 0, height = 0, entries = 0, count = 0;
    if (!in.number(skip, 4) || !in.number(format, 1) || format != version || !in.number(mode, 1) || mode > 2
        || !in.number(width, 1) || !in.number(height, 1) || !in.number(entries, 2))
        return std::nullopt;
    if (width == 0 || height == 0 || width > largestPictureSide || height > largestPictureSide)
        return std::nullopt;
    ClipboardFrames out;
    out.width = static_cast<std::uint8_t>(width);
    out.height = static_cast<std::uint8_t>(height);
    out.mode = static_cast<ColourMode>(mode);
    std::vector<std::uint8_t> rgb;
    if (!in.run(rgb, 3 * entries))
        return std::nullopt;
    for (std::size_t k = 0; k < rgb.size(); k += 3)
        out.palette.push_back(Colour{rgb[k], rgb[k + 1], rgb[k + 2]});
    if (!in.number(count, 2) || count == 0 || count > maxFrames)
        return std::nullopt;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t size = 0;
        std::vector<std::uint8_t> code;
        if (!in.number(size, 4) || size > static_cast<std::uint32_t>(maxFrameSize) || !in.run(code, size))
            return std::nullopt;
        out.frames.push_back(CodedFrame::of(std::move(code)));
    }
    if (!in.atEnd())
        return std::nullopt;
    return out;
}

Animation animationOf(const ClipboardFrames& frames)
{
    Animation doc;
    doc.startAnimation(frames.width, frames.height, frames.mode);
    doc.setPalette(frames.palette);
    for (const CodedFrame& frame : frames.frames)
        doc.appendFrame(frame);
    return doc;
}

bool fitsAsTheyAre(const ClipboardFrames& frames, const Animation& doc)
{
    if (frames.width != doc.frameWidth() || frames.height != doc.frameHeight() || frames.mode != doc.colourMode())
        return false;
    if (frames.mode != ColourMode::Palette)
        return true;
    const std::vector<Colour>& palette = doc.palette();
    return frames.palette.size() <= palette.size()
           && std::equal(frames.palette.begin(), frames.palette.end(), palette.begin());
}

}  // namespace tarvin
