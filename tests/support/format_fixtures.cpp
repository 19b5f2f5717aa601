#include "support/format_fixtures.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <stdexcept>

namespace tarvin::fixtures {
namespace {

int putBytes(GifFileType* gif, const GifByteType* bytes, int count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

ColorMapObject* colourMap(const std::vector<std::uint32_t>& colours)
{
    int size = 2;
    while (size < static_cast<int>(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                                  static_cast<GifByteType>(colours[i])};
    return GifMakeMapObject(size, entries.data());
}

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("fixture: ") + what);
}

}  // namespace

std::vector<std::uint8_t> gifBytes(const GifFile& file)
{
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, putBytes, &error);
    check(gif != nullptr, "EGifOpen");
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = file.colours.empty() ? nullptr : colourMap(file.colours);
    check(EGifPutScreenDesc(gif, file.width, file.height, 8, 0, global) != GIF_ERROR, "screen");
    GifFreeMapObject(global);
    if (file.loops >= 0) {
        const GifByteType loop[] = {1, static_cast<GifByteType>(file.loops), static_cast<GifByteType>(file.loops >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrame& f : file.frames) {
        GraphicsControlBlock control{};
        control.DisposalMode = f.disposal;
        control.DelayTime = f.delay;
        control.TransparentColor = f.transparent < 0 ? NO_TRANSPARENT_COLOR : f.transparent;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR,
              "control");
        ColorMapObject* local = f.localColours.empty() ? nullptr : colourMap(f.localColours);
        check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local) != GIF_ERROR, "image");
        GifFreeMapObject(local);
        std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
            for (int y = f.interlaced ? starts[pass] : 0; y < f.height; y += f.interlaced ? steps[pass] : 1) {
                std::memcpy(line.data(), f.indices.data() + static_cast<std::size_t>(y * f.width), line.size());
                check(EGifPutLine(gif, line.data(), f.width) != GIF_ERROR, "line");
            }
    }
    check(EGifCloseFile(gif, &error) != GIF_ERROR, "close");
    return out;
}

std::vector<std::uint8_t> webpBytes(int width, int height, const std::vector<PictureFrame>& frames, int loops)
{
    WebPAnimEncoderOptions options;
    check(WebPAnimEncoderOptionsInit(&options) != 0, "anim options");
    options.anim_params.loop_count = loops;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    check(encoder != nullptr, "anim encoder");
    WebPConfig config;
    check(WebPConfigInit(&config) != 0, "config");
    config.lossless = 1;
    config.exact = 1;
    int at = 0;
    for (const PictureFrame& f : frames) {
        WebPPicture picture;
        check(WebPPictureInit(&picture) != 0, "picture");
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        check(WebPPictureAlloc(&picture) != 0, "alloc");
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.argb + y * picture.argb_stride, f.pixels.data() + static_cast<std::size_t>(y * width),
                        static_cast<std::size_t>(width) * 4);
        check(WebPAnimEncoderAdd(encoder, &picture, at, &config) != 0, "add");
        WebPPictureFree(&picture);
        at += f.delay;
    }
    WebPAnimEncoderAdd(encoder, nullptr, at, nullptr);
    WebPData data;
    WebPDataInit(&data);
    check(WebPAnimEncoderAssemble(encoder, &data) != 0, "assemble");
    std::vector<std::uint8_t> out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

namespace {

void pngWrite(png_structp png, png_bytep bytes, png_size_t count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}

}  // namespace

std::vector<std::uint8_t> pngBytes(int width, int height, const std::vector<std::uint32_t>& pixels, PngKind kind)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("fixture: png");
    png_set_write_fn(png, &out, pngWrite, nullptr);
    const int type = kind == PngKind::Rgba8   ? PNG_COLOR_TYPE_RGBA
                     : kind == PngKind::Rgb16 ? PNG_COLOR_TYPE_RGB
                     : kind == PngKind::Grey8 ? PNG_COLOR_TYPE_GRAY
                                              : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 kind == PngKind::Rgb16 ? 16 : 8, type, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<std::uint32_t> palette;
    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t>& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            const auto a = static_cast<std::uint8_t>(p >> 24), r = static_cast<std::uint8_t>(p >> 16),
                       g = static_cast<std::uint8_t>(p >> 8), b = static_cast<std::uint8_t>(p);
            switch (kind) {
            case PngKind::Rgba8: row.insert(row.end(), {r, g, b, a}); break;
            case PngKind::Rgb16: row.insert(row.end(), {r, r, g, g, b, b}); break;
            case PngKind::Grey8: row.push_back(g); break;
            case PngKind::PaletteWithAlpha: {
                std::size_t i = 0;
                while (i < palette.size() && palette[i] != p)
                    ++i;
                if (i == palette.size())
                    palette.push_back(p);
                row.push_back(static_cast<std::uint8_t>(i));
                break;
            }
            }
        }
    }
    if (kind == PngKind::PaletteWithAlpha) {
        std::vector<png_color> entries;
        std::vector<png_byte> alpha;
        for (const std::uint32_t p : palette) {
            entries.push_back(
                png_color{static_cast<png_byte>(p >> 16), static_cast<png_byte>(p >> 8), static_cast<png_byte>(p)});
            alpha.push_back(static_cast<png_byte>(p >> 24));
        }
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> jpegBytes(int width, int height, const std::vector<std::uint32_t>& pixels, int quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p =
                pixels[static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(width)
                       + static_cast<std::size_t>(x)];
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(p);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}

std::vector<std::uint32_t> card(int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    static constexpr std::uint32_t bands[] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                              0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                bands[(x * 8 / width + (y * 2 / height) * 3) % 8];
    return pixels;
}

}  // namespace tarvin::fixtures
