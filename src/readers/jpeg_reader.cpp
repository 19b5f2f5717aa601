#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <span>

#include "readers/frame_reader.h"
#include "readers/still_reader.h"

namespace tarvin::readers {
namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps back to the call that
// failed, in a function holding only plain values, with the message kept for the exception.
struct ErrorManager {
    jpeg_error_mgr manager{};
    std::jmp_buf back{};
    char message[JMSG_LENGTH_MAX] = {};
};

void onError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->back, 1);
}

void onMessage(j_common_ptr, int) { }

bool readHeader(jpeg_decompress_struct* info, ErrorManager* errors)
{
    if (setjmp(errors->back))
        return false;
    jpeg_read_header(info, TRUE);
    return true;
}

bool startDecoding(jpeg_decompress_struct* info, ErrorManager* errors, unsigned denominator)
{
    if (setjmp(errors->back))
        return false;
    info->scale_num = 1;
    info->scale_denom = denominator;
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    return true;
}

bool readRows(jpeg_decompress_struct* info, ErrorManager* errors, std::uint32_t* pixels)
{
    if (setjmp(errors->back))
        return false;
    const JDIMENSION width = info->output_width;
    while (info->output_scanline < info->output_height) {
        auto* row = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info->output_scanline) * width);
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// Frees the decompressor also when the reader's constructor throws.
struct Destroyer {
    jpeg_decompress_struct* info = nullptr;
    Destroyer() = default;
    Destroyer(const Destroyer&) = delete;
    Destroyer& operator=(const Destroyer&) = delete;
    ~Destroyer()
    {
        if (info != nullptr)
            jpeg_destroy_decompress(info);
    }
};

class JpegReader : public StillReader {
public:
    JpegReader(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted) : bytes_(std::move(bytes))
    {
        const std::vector<std::uint8_t>& all = bytes_->all();
        // jpeg_mem_src fails on no bytes before any jump back is set.
        if (all.empty())
            throw ReadError("an empty file");
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = onError;
        errors_.manager.emit_message = onMessage;
        jpeg_create_decompress(&info_);
        decompress_.info = &info_;
        jpeg_mem_src(&info_, all.data(), static_cast<unsigned long>(all.size()));
        if (!readHeader(&info_, &errors_))
            throw ReadError(errors_.message);
        const std::uint64_t storedWidth = info_.image_width;
        const std::uint64_t storedHeight = info_.image_height;
        if (storedWidth == 0 || storedHeight == 0 || storedWidth > static_cast<std::uint64_t>(limits.maxSide) * 8
            || storedHeight > static_cast<std::uint64_t>(limits.maxSide) * 8)
            checkCanvas(storedWidth, storedHeight, limits);
        // The DCT decodes at 1/2, 1/4 or 1/8 for little more than the cost of the smaller picture: the
        // smallest that still holds what the output needs in both directions.
        unsigned denominator = 1;
        while (denominator < 8 && wanted.width > 0 && wanted.height > 0
               && (storedWidth + denominator * 2 - 1) / (denominator * 2) >= static_cast<std::uint64_t>(wanted.width)
               && (storedHeight + denominator * 2 - 1) / (denominator * 2) >= static_cast<std::uint64_t>(wanted.height))
            denominator *= 2;
        // Refused on the size it would have decoded, before any pixel is.
        const std::uint64_t width = (storedWidth + denominator - 1) / denominator;
        const std::uint64_t height = (storedHeight + denominator - 1) / denominator;
        checkCanvas(width, height, limits);
        if (!startDecoding(&info_, &errors_, denominator))
            throw ReadError(errors_.message);
        checkCanvas(info_.output_width, info_.output_height, limits);
        setSize(static_cast<int>(info_.output_width), static_cast<int>(info_.output_height));
    }

private:
    void decode(std::uint32_t* pixels) override
    {
        if (!readRows(&info_, &errors_, pixels))
            throw ReadError(errors_.message);
        if (info_.out_color_space == JCS_CMYK) {
            // Stored inverted, as the common writers do.
            for (std::uint32_t& p :
                 std::span(pixels, static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()))) {
                const std::uint32_t c = p & 0xFF, m = (p >> 8) & 0xFF, y = (p >> 16) & 0xFF, k = p >> 24;
                p = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
            }
        }
    }

    std::unique_ptr<Bytes> bytes_;
    ErrorManager errors_;
    jpeg_decompress_struct info_{};
    Destroyer decompress_;
};

}  // namespace

std::unique_ptr<FrameReader> openJpeg(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted)
{
    return std::make_unique<JpegReader>(std::move(bytes), limits, wanted);
}

}  // namespace tarvin::readers
