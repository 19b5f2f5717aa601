#include "pictures/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "document/file_error.h"

namespace tarvin {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG's limit on a width, a height and a chunk's length.
constexpr std::uint32_t pngLimit = 0x7FFFFFFFu;

// Bytes a pixel in the file.
std::size_t bytesPerPixel(PngColour colour)
{
    switch (colour) {
    case PngColour::Indexed: return 1;
    case PngColour::Rgb: return 3;
    case PngColour::Rgba: return 4;
    case PngColour::Rgb32: return 3;
    }
    return 0;
}

// Bytes a pixel in the picture handed over.
std::size_t inputBytesPerPixel(PngColour colour)
{
    return colour == PngColour::Rgb32 ? 4 : bytesPerPixel(colour);
}

std::uint8_t colourType(PngColour colour)
{
    switch (colour) {
    case PngColour::Indexed: return 3;
    case PngColour::Rgb: return 2;
    case PngColour::Rgba: return 6;
    case PngColour::Rgb32: return 2;
    }
    return 0;
}

void putBigEndian(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length, the type, the data, and the CRC of type and data.
void putChunk(Bytes& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), out.data() + typeAt, out.size() - typeAt);
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

// A Rgb32 row (0xffRRGGBB words in the machine's order) as RGB bytes.
void rgbOfWords(const std::uint8_t* words, std::size_t width, std::uint8_t* out)
{
    for (std::size_t x = 0; x < width; ++x, words += 4, out += 3) {
        std::uint32_t word = 0;
        std::memcpy(&word, words, 4);
        out[0] = static_cast<std::uint8_t>(word >> 16);
        out[1] = static_cast<std::uint8_t>(word >> 8);
        out[2] = static_cast<std::uint8_t>(word);
    }
}

// PNG's filter types, by their numbers in the file.
enum Filter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

int paethPredictor(int left, int above, int aboveLeft)
{
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft)
        return left;
    return toAbove <= toAboveLeft ? above : aboveLeft;
}

// The row filtered by type into out; above is the row before it (zeros for the first).
void filterRow(Filter type, const std::uint8_t* row, const std::uint8_t* above, std::size_t rowBytes,
               std::size_t pixelBytes, std::uint8_t* out)
{
    const std::size_t lead = std::min(pixelBytes, rowBytes);  // the first pixel has nothing on its left
    switch (type) {
    case none: std::memcpy(out, row, rowBytes); return;
    case sub:
        std::memcpy(out, row, lead);
        for (std::size_t k = lead; k < rowBytes; ++k)
            out[k] = static_cast<std::uint8_t>(row[k] - row[k - pixelBytes]);
        return;
    case up:
        for (std::size_t k = 0; k < rowBytes; ++k)
            out[k] = static_cast<std::uint8_t>(row[k] - above[k]);
        return;
    case average:
        for (std::size_t k = 0; k < lead; ++k)
            out[k] = static_cast<std::uint8_t>(row[k] - above[k] / 2);
        for (std::size_t k = lead; k < rowBytes; ++k)
            out[k] = static_cast<std::uint8_t>(row[k] - (row[k - pixelBytes] + above[k]) / 2);
        return;
    case paeth:
        for (std::size_t k = 0; k < lead; ++k)
            out[k] = static_cast<std::uint8_t>(row[k] - above[k]);
        for (std::size_t k = lead; k < rowBytes; ++k)
            out[k] = static_cast<std::uint8_t>(row[k]
                                               - paethPredictor(row[k - pixelBytes], above[k], above[k - pixelBytes]));
        return;
    }
}

// How well a filtered row will compress, as PNG writers usually guess it: the sum of its bytes' sizes
// taken as signed numbers, smaller being better.
std::uint64_t spread(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < count; ++k)
        sum += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(bytes[k]))));
    return sum;
}

// zlib fed piece by piece, its output growing in out.
class Deflater {
public:
    // zlib's own parameters; the output grows by at least minimumRoom bytes at a time.
    Deflater(Bytes& out, int level, int windowBits, int memoryLevel, int strategy, std::size_t minimumRoom,
             const std::string& nameForErrors)
        : out_(out), nameForErrors_(nameForErrors), minimumRoom_(minimumRoom)
    {
        if (deflateInit2(&stream_, level, Z_DEFLATED, windowBits, memoryLevel, strategy) != Z_OK)
            throw FileError(FileError::Cause::CannotStore, nameForErrors, "zlib could not start");
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() { deflateEnd(&stream_); }

    // The pieces in order; the last one ends the stream.
    void put(const std::uint8_t* bytes, std::size_t count, bool last)
    {
        stream_.next_in = const_cast<Bytef*>(bytes);  // zlib's interface is not const-correct
        stream_.avail_in = static_cast<uInt>(count);
        for (;;) {
            if (out_.size() - written_ < minimumRoom_)
                out_.resize(std::max(out_.size() + out_.size() / 2, written_ + minimumRoom_));
            const std::size_t room = std::min<std::size_t>(out_.size() - written_, std::numeric_limits<uInt>::max());
            stream_.next_out = out_.data() + written_;
            stream_.avail_out = static_cast<uInt>(room);
            const int status = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            written_ += room - stream_.avail_out;
            if (status == Z_STREAM_END)
                return;
            if (status != Z_OK && status != Z_BUF_ERROR)
                throw FileError(FileError::Cause::CannotStore, nameForErrors_, "zlib could not compress the pixels");
            // Without the last piece zlib may keep what it took; it is done once it has room left over.
            if (!last && stream_.avail_in == 0 && stream_.avail_out > 0)
                return;
        }
    }
    std::size_t written() const { return written_; }

private:
    Bytes& out_;
    const std::string& nameForErrors_;
    std::size_t minimumRoom_;
    z_stream stream_{};
    std::size_t written_ = 0;
};

// The rows after their filter-type bytes, compressed. A row equal to the one above goes as "Up" (all
// zeros): enlarged frames and thumbnails repeat each row. Other rows of palette indices go unfiltered,
// since differences of indices mean nothing; other rows of colours take the filter whose bytes spread
// least. Row by row, so that a large picture is never held a second time.
Bytes compressedRows(const PngPicture& picture, PngCompression compression, const std::string& nameForErrors)
{
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    const std::size_t sourceBytes = inputBytesPerPixel(picture.colour) * width;
    const std::size_t stride = picture.stride != 0 ? picture.stride : sourceBytes;
    const std::size_t pixelBytes = bytesPerPixel(picture.colour);
    const std::size_t rowBytes = pixelBytes * width;
    const bool words = picture.colour == PngColour::Rgb32;
    const bool indexed = picture.colour == PngColour::Indexed;

    Bytes compressed;
    // Measured on thumbnails and on enlarged frames: level 6 writes them a third to a half smaller than
    // level 1, in three times the time. zlib's run-only strategy made the sheets larger.
    const bool fast = compression == PngCompression::Fast;
    // A thumbnail is made in a process of its own, in which every page of memory first touched costs a
    // fault. A small picture made fast gets a 16 KiB window and memory level 5 (80 KiB of zlib's
    // memory instead of 256 KiB) and buffers the size of its few kilobytes: at 256 x 256 the same file
    // sizes within a few bytes, but 1.4 times as large for a frame whose neighbours all differ.
    const bool small = fast && height * (rowBytes + 1) <= (std::size_t{1} << 18);
    Deflater deflater(compressed, fast ? 1 : 6, small ? 14 : 15, small ? 5 : 8,
                      compression == PngCompression::Runs ? Z_RLE : Z_DEFAULT_STRATEGY,
                      small ? std::size_t{1} << 12 : std::size_t{1} << 16, nameForErrors);
    // Rows gathered into pieces of a useful size for zlib.
    const std::size_t pieceSize = small ? std::size_t{1} << 14 : std::size_t{1} << 16;
    Bytes pending;
    pending.reserve(pieceSize + rowBytes + 1);
    Bytes converted(words ? rowBytes : 0);
    Bytes above(indexed ? 0 : rowBytes, 0);  // the colours of the row before
    Bytes candidate(indexed ? 0 : rowBytes);
    Bytes best(indexed ? 0 : rowBytes);
    const std::uint8_t* sourceAbove = nullptr;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* source = picture.pixels.data() + y * stride;
        if (sourceAbove != nullptr && std::equal(source, source + sourceBytes, sourceAbove)) {
            pending.push_back(up);
            pending.insert(pending.end(), rowBytes, 0);
        } else if (indexed) {
            pending.push_back(none);
            pending.insert(pending.end(), source, source + rowBytes);
        } else {
            const std::uint8_t* row = source;
            if (words) {
                rgbOfWords(source, width, converted.data());
                row = converted.data();
            }
            Filter chosen = none;
            std::copy(row, row + rowBytes, best.begin());
            std::uint64_t least = spread(best.data(), rowBytes);
            for (const Filter type : {sub, up, average, paeth}) {
                filterRow(type, row, above.data(), rowBytes, pixelBytes, candidate.data());
                const std::uint64_t cost = spread(candidate.data(), rowBytes);
                if (cost < least) {
                    least = cost;
                    chosen = type;
                    best.swap(candidate);
                }
            }
            pending.push_back(chosen);
            pending.insert(pending.end(), best.begin(), best.end());
            std::copy(row, row + rowBytes, above.begin());
        }
        sourceAbove = source;
        if (pending.size() >= pieceSize) {
            checkProgress(picture.progress);
            deflater.put(pending.data(), pending.size(), false);
            pending.clear();
        }
    }
    deflater.put(pending.data(), pending.size(), true);
    compressed.resize(deflater.written());
    return compressed;
}

void check(const PngPicture& picture, const std::string& nameForErrors)
{
    const auto refuse = [&](const std::string& why) {
        throw FileError(FileError::Cause::CannotStore, nameForErrors, why);
    };
    if (picture.width <= 0 || picture.height <= 0)
        refuse("the picture has no pixels");
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    const std::size_t sourceBytes = width * inputBytesPerPixel(picture.colour);
    // The filtered rows stay under 2 GiB, so that their compressed bytes surely fit one chunk.
    if (width > pngLimit || height > pngLimit || (width * bytesPerPixel(picture.colour) + 1) > pngLimit / height)
        refuse("the picture is too large");
    const std::size_t stride = picture.stride != 0 ? picture.stride : sourceBytes;
    if (stride < sourceBytes || picture.pixels.size() != stride * height)
        refuse("the pixels do not fill the picture");
    if (picture.colour == PngColour::Indexed) {
        if (picture.palette.empty() || picture.palette.size() > 256)
            refuse("a palette holds 1 to 256 colours");
        // A plain reduction, which vectorises at -O3 (max_element does not).
        std::uint8_t highest = 0;
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* row = picture.pixels.data() + y * stride;
            for (std::size_t x = 0; x < width; ++x)
                highest = std::max(highest, row[x]);
        }
        if (highest >= picture.palette.size())
            refuse("a pixel is beyond the palette");
    }
}

}  // namespace

std::vector<std::uint8_t> encodePng(const PngPicture& picture, const std::string& nameForErrors,
                                    PngCompression compression)
{
    check(picture, nameForErrors);
    const Bytes data = compressedRows(picture, compression, nameForErrors);
    if (data.size() > pngLimit)
        throw FileError(FileError::Cause::CannotStore, nameForErrors, "the picture is too large");

    Bytes out(signature.begin(), signature.end());
    out.reserve(signature.size() + 3 * 12 + 13 + 4 * 256 + data.size() + 12);
    Bytes header;
    putBigEndian(header, static_cast<std::uint32_t>(picture.width));
    putBigEndian(header, static_cast<std::uint32_t>(picture.height));
    // 8 bits a sample, the colour type, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, colourType(picture.colour), 0, 0, 0});
    putChunk(out, "IHDR", header);
    if (picture.colour == PngColour::Indexed) {
        Bytes colours;
        Bytes alphas;
        for (const PngPaletteEntry& entry : picture.palette) {
            colours.insert(colours.end(), {entry.red, entry.green, entry.blue});
            alphas.push_back(entry.alpha);
        }
        putChunk(out, "PLTE", colours);
        // Entries after the last see-through one are opaque without being listed.
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
        if (!alphas.empty())
            putChunk(out, "tRNS", alphas);
    }
    putChunk(out, "IDAT", data);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace tarvin
