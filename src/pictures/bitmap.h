#pragma once

// BMP pictures: loading (our own check of the headers against the bytes, then our own decoder, which
// gives the pixels QImage's reader gave), saving (our own writer, which keeps the picture's bits per
// pixel) and the header probe. The standard library only: no Qt.
//
//   file header   0 "BM"   2 file size   6 reserved   10 offset of the pixel data        (14 bytes)
//   info header  14 size  18 width  22 height (negative: top-down)  26 planes  28 bits per pixel
//                30 compression  34 image size  38, 42 resolution  46 colours used  50 important
//   then the bit masks (bitfields), the colour table and, at the offset, the pixel rows,
//   each padded to 4 bytes, bottom row first unless the height is negative.
//
// Every error is a FileError that names the file: opening fails by errno, a picture that is
// truncated or inconsistent gives Cause::BadPicture with a detail.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "coding/picture.h"

namespace tarvin {

// An Rgb32 picture of exactly the file's pixels, or a FileError; never partly read. Read: 1, 4, 8, 16,
// 24 and 32 bpp, RLE8, RLE4, bitfields, top-down, info headers of 40, 108 and 124 bytes. Refused, as
// pictures whose pixels are not all in the file: rows cut short, a pixel index beyond the colour
// table, run-length data that ends early, jumps or leaves a row short. A run past the end of its row
// is cut there. 16-bit channels widen by a shift (31 gives 248); a bit-field channel of n bits is
// multiplied by 256 / 2^n, so one of more than 8 bits reads 0. Alpha is ignored. Refused as QImage's
// reader refused them: a mask of all 32 bits, more than 2^25 pixels. The image-size field plays no part.
Picture loadPicture(const std::string& fileName);
// The same from bytes in memory; nameForErrors names them in errors.
Picture loadPictureFromBytes(std::span<const std::uint8_t> bytes, const std::string& nameForErrors);
// The file's bytes as the loader reads them: at most 64 MiB (a longer file, or a pipe or device that does
// not end, is refused). Opening fails by errno.
std::vector<std::uint8_t> readPictureFile(const std::string& fileName);
// Sets the lowest byte of the image-size field (offset 34) to 0, in bytes long enough to hold it.
void clearImageSizeByte(std::vector<std::uint8_t>& bytes);

// A standard bottom-up BMP with a 40-byte info header: Rgb32 as 32 bpp, Indexed8 as 8 bpp with exactly
// its colour table (an empty one as one black entry; an index outside the table is stored as the
// entry nearest to black, which is what it shows). A picture without pixels has no BMP form:
// FileError (CannotStore) naming nameForErrors.
std::vector<std::uint8_t> bmpBytes(const Picture& picture, const std::string& nameForErrors = {});
// The same bytes into out, whose room is kept for the next picture.
void bmpBytesInto(const Picture& picture, std::vector<std::uint8_t>& out, const std::string& nameForErrors = {});
// Writes bmpBytes through a temporary file, so a failed save leaves an existing file whole.
void savePicture(const Picture& picture, const std::string& fileName);

inline constexpr std::size_t pictureHeaderBytes = 54;

// The header fields the importer decides by, read as they stand.
struct PictureHeader {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bitsPerPixel;
};

// Reads only the first 54 bytes and checks nothing (not even the signature); a shorter file is
// refused (ReadBeyondEnd).
PictureHeader probePicture(const std::string& fileName);
PictureHeader probePictureBytes(std::span<const std::uint8_t> bytes, const std::string& nameForErrors);

}  // namespace tarvin
