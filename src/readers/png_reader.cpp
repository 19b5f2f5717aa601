#include <png.h>

#include <csetjmp>
#include <cstring>

#include "readers/frame_reader.h"
#include "readers/still_reader.h"

namespace tarvin::readers {
namespace {

// libpng reports errors by longjmp: the calls that may fail run in functions that hold only plain values,
// and the message is kept here for the exception thrown once back in C++.
struct Context {
    Bytes* bytes = nullptr;
    std::uint64_t at = 0;
    char message[200] = {};
};

void onError(png_structp png, png_const_charp text)
{
    auto* context = static_cast<Context*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

void readData(png_structp png, png_bytep out, png_size_t count)
{
    auto* context = static_cast<Context*>(png_get_io_ptr(png));
    std::size_t got = 0;
    try {
        got = context->bytes->readAt(context->at, out, count);
    } catch (const std::exception& e) {
        std::snprintf(context->message, sizeof context->message, "%s", e.what());
        png_longjmp(png, 1);
    }
    context->at += got;
    if (got < count)
        png_error(png, "cut short");
}

bool readHeader(png_structp png, png_infop info, const Limits& limits, png_uint_32& width, png_uint_32& height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Our own check below names the limit; libpng's own (a million across) would refuse first.
    png_set_user_limits(png, 0x7fffffffu, 0x7fffffffu);
    (void)limits;
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    return true;
}

bool readPixels(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Every kind of PNG to 8-bit blue, green, red, alpha bytes: 0xAARRGGBB words on a little-endian machine.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// libpng's two structures, freed also when the reader's constructor throws.
struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngHandles() = default;
    PngHandles(const PngHandles&) = delete;
    PngHandles& operator=(const PngHandles&) = delete;
    ~PngHandles() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

class PngReader : public StillReader {
public:
    PngReader(std::unique_ptr<Bytes> bytes, const Limits& limits) : bytes_(std::move(bytes)), limits_(limits)
    {
        context_.bytes = bytes_.get();
        handles_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context_, onError, onWarning);
        if (handles_.png == nullptr || (handles_.info = png_create_info_struct(handles_.png)) == nullptr)
            throw std::bad_alloc();
        png_ = handles_.png;
        info_ = handles_.info;
        png_set_read_fn(png_, &context_, readData);
        png_uint_32 width = 0, height = 0;
        if (!readHeader(png_, info_, limits_, width, height))
            throw ReadError(context_.message);
        checkCanvas(width, height, limits_);
        setSize(static_cast<int>(width), static_cast<int>(height));
    }

private:
    void decode(std::uint32_t* pixels) override
    {
        std::vector<png_bytep> rows(static_cast<std::size_t>(height()));
        for (int y = 0; y < height(); ++y)
            rows[static_cast<std::size_t>(y)] =
                reinterpret_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width()));
        if (!readPixels(png_, info_, rows.data()))
            throw ReadError(context_.message);
    }

    std::unique_ptr<Bytes> bytes_;
    Limits limits_;
    Context context_;
    PngHandles handles_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

std::unique_ptr<FrameReader> openPng(std::unique_ptr<Bytes> bytes, const Limits& limits)
{
    return std::make_unique<PngReader>(std::move(bytes), limits);
}

}  // namespace tarvin::readers
