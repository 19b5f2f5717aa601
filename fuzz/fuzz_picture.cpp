// The picture header probe and the BMP loader on any bytes, then the loaded picture encoded in all
// three codings (the palette builder included). A picture that loads has the size its header gives,
// and each coding of it reads back to exactly one unit per pixel.

#include <cstdlib>

#include "coding/encoder.h"
#include "document/file_error.h"
#include "fuzz_check.h"
#include "pictures/bitmap.h"
#include "support/reference_decoder.h"

using namespace tarvin;
using fuzz::check;

namespace {

// Pictures reach the encoder only after the size checks, which allow at most 255 x 255.
constexpr long maxEncodedPixels = 255L * 255L;

void checkCoding(const std::vector<std::uint8_t>& code, ColourMode mode, std::size_t pixels)
{
    check(code.size() <= frameCapacity(mode, pixels), "code fits the capacity");
    const support::ReferenceRuns runs = support::referenceDecode(code, mode == ColourMode::Colour16 ? 2 : 1);
    check(runs.units.size() == pixels, "one unit per pixel");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // QImage needs no application object; keep Qt from looking for a display or plugins it will not use.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    PictureHeader header{};
    try {
        header = probePictureBytes(bytes, "fuzz.bmp");
    } catch (const FileError&) {
        check(size < pictureHeaderBytes, "only a short file fails the probe");
        return 0;
    }
    Picture picture;
    try {
        picture = loadPictureFromBytes(bytes, "fuzz.bmp");
    } catch (const FileError&) {
        return 0;
    }
    check(picture.format() == PixelFormat::Rgb32, "a loaded picture is Rgb32");
    check(picture.width() == header.width, "loaded width is the header's");
    check(picture.height() == std::labs(header.height), "loaded height is the header's");

    const long pixels = static_cast<long>(picture.width()) * picture.height();
    if (pixels > maxEncodedPixels)
        return 0;
    const auto n = static_cast<std::size_t>(pixels);
    checkCoding(encodeFrame8(picture), ColourMode::Colour8, n);
    checkCoding(encodeFrame16(picture), ColourMode::Colour16, n);
    std::vector<Colour> palette;
    checkCoding(encodeFramePalette(picture, palette), ColourMode::Palette, n);
    check(palette.size() <= 256, "the palette holds at most 256 colours");
    return 0;
}
