/*
 * Builds SBA and BMP bytes in memory, damages them by cutting them short or overwriting header
 * fields, and wraps them in closures that write to disk only when a test calls make. rows() pairs
 * each closure with the outcome to expect and a piece of the message, so building the table
 * touches no file. The folder given to make must exist already. snapshot() records a folder for
 * comparison; a test takes it once after make has written its file and again after the command has
 * run.
 */
#pragma once

// The broken (and a few awkward but valid) files that the window and the command-line tool are given;
// both test programs run the same table. Each row makes its file in a folder of the test's own.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "support/bmp_bytes.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

namespace tarvin::badinput {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Frames of the animation that pictures are added to, and of the pictures that match it.
inline constexpr int frameSide = 4;

using support::put16;
using support::put32;

// An uncompressed BMP of 24 bits per pixel (or 8 with a full table), pixels a pattern of their own.
inline Bytes bmp(int width, int height, int bits = 24)
{
    // The cast keeps the low byte, so index 9 gives 261 and is stored as 5. As 29 is odd, 256
    // indices in a row give 256 different bytes.
    return support::patternBmp(width, height, bits, [](std::size_t i) { return static_cast<std::uint8_t>(i * 29); });
}

// The frame count stays 1 whatever records follow. goodAnimation() puts two frames under this
// header, and the tests still expect three frames after adding one picture, so the number must
// come from the records.
inline Bytes header(std::uint8_t width = frameSide, std::uint8_t height = frameSide, std::uint8_t loop = 0)
{
    return support::sbaHeader({.width = width, .height = height, .frameCount = 1, .loop = loop});
}

// Appends to the end of file, so the header has to be there first and the records must be added in
// file order. The callers here use type 4 for 8-bit frames, 6 for the palette and 7 for a frame
// coded against the palette.
inline void record(Bytes& file, std::uint8_t type, const Bytes& code)
{
    const Bytes r = support::sbaRecord(type, code);
    file.insert(file.end(), r.begin(), r.end());
}

// A valid 8-bit animation of two 4 x 4 frames, one colour each.
inline Bytes goodAnimation()
{
    Bytes file = header(frameSide, frameSide, 1);
    // The code is one repeat run: 16 pixels, which fills the 4 x 4 frame, then their colour code.
    // With a 4-byte record head each record takes 6 bytes, so the whole file is 18 + 2 * 6 = 30
    // bytes.
    record(file, 4, {16, 0xE0});
    record(file, 4, {16, 0x1F});
    return file;
}

// Each record differs only in its last byte. In the row with 257 records the last k is 256, which
// the cast turns into 0; that row depends on the number of records, not on their colours.
inline Bytes withRecords(std::uint8_t type, int count)
{
    Bytes file = header();
    for (int k = 0; k < count; ++k)
        record(file, type, {16, static_cast<std::uint8_t>(k)});
    return file;
}

// Takes its own copy, so the caller's bytes stay whole for other rows. size must not exceed the
// present length, because resize would then add zero bytes instead of cutting.
inline Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// A frame whose code is far longer than its picture needs: 65535 bytes for 128 x 128 = 16384
// pixels. The noise is not built to decode to exactly that many pixels, yet the table expects the
// file to work.
inline Bytes noiseFrame()
{
    Bytes noise(65535);
    // The start value must not be zero: shifts and exclusive-ors of zero give zero again, and the
    // noise would be all zero bytes.
    std::uint32_t x = 2463534242u;
    for (auto& b : noise) {  // xorshift: the same noise every run
        // x is unsigned and 32 bits wide, so the bits shifted out at the top are simply dropped
        // and the sequence is the same on every platform.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    Bytes file = header(128, 128);
    record(file, 4, noise);
    return file;
}

// A palette record of size bytes, then a frame that uses colour 0. An entry takes two bytes, so
// sizes 0 and 1 leave the palette without one whole entry while the frame still refers to it.
inline Bytes paletteWithSize(std::size_t size)
{
    Bytes file = header();
    record(file, 6, Bytes(size, 0xFF));
    record(file, 7, {16, 0x00});
    return file;
}

// Starts from a valid picture and overwrites one 32-bit field, so nothing else can cause the
// refusal. The rows aim at BMP header offsets: 2 file size, 10 start of the pixels, 14 info header
// size, 34 image size, 46 colour count. value is signed because some rows store -1 or -8.
inline Bytes lying(std::size_t at, std::int64_t value, int bits = 24)
{
    Bytes b = bmp(frameSide, frameSide, bits);
    put32(b, at, value);
    return b;
}

// The 16-bit form, needed for the bit count at offset 28: a 32-bit write there would also
// overwrite the compression field that starts at 30.
inline Bytes lying16(std::size_t at, unsigned value)
{
    Bytes b = bmp(frameSide, frameSide);
    put16(b, at, value);
    return b;
}

using support::readFile;
using support::writeFile;

// Decides how a test uses the file: an animation is the input of the commands, a picture is
// offered to be added to a valid animation.
enum class Kind { Animation, Picture };
enum class Outcome {
    Works,      // a valid file, perhaps with an awkward name
    FileError,  // refused with a message that names the file and the cause
    SizeRule,   // refused by the picture size rule, with its own message
};

// cause is searched for as a part of the message and is not looked at for rows that work, so they
// leave it empty. The pointers are not owned; the text must outlive the table, as string literals
// do.
struct Row {
    const char* label;  // a test name
    Kind kind;
    Outcome outcome;
    const char* cause;  // part of the message: the cause, or the size rule's text
    // Makes the file in folder and gives the name to pass.
    std::function<fs::path(const fs::path& folder)> make;
};

// gtest names a row by its label.
inline void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.label;
}

// The closure owns the name and the bytes, so a row stays usable after rows() has returned and its
// local good is gone. Calling it again writes the same file again.
inline std::function<fs::path(const fs::path&)> file(std::string name, Bytes bytes)
{
    return [name = std::move(name), bytes = std::move(bytes)](const fs::path& folder) {
        const fs::path path = folder / name;
        writeFile(path, bytes);
        return path;
    };
}

// Gives a directory where the program expects a file. Only the last level is created, so folder
// itself must exist.
inline std::function<fs::path(const fs::path&)> directory(std::string name)
{
    return [name = std::move(name)](const fs::path& folder) {
        const fs::path path = folder / name;
        fs::create_directory(path);
        return path;
    };
}

// A name below a plain file cannot be opened by anyone, root included.
inline std::function<fs::path(const fs::path&)> underFile(std::string name, Bytes bytes)
{
    return [name = std::move(name), bytes = std::move(bytes)](const fs::path& folder) {
        // The plain file has to be there: without it the path would just be missing, which is a
        // different error from a parent that is no directory.
        writeFile(folder / name, bytes);
        return folder / name / "x";
    };
}

// A FIFO that nobody writes to: opening it the plain way would wait for ever.
inline std::function<fs::path(const fs::path&)> fifo(std::string name)
{
    // The rows expect the same message as for an empty file, so the tool has to come back from the
    // pipe with no data instead of waiting for a writer.
    return [name = std::move(name)](const fs::path& folder) {
        const fs::path path = folder / name;
        ::mkfifo(path.c_str(), 0644);
        return path;
    };
}

// These texts are searched for in the real messages, so they have to change together with the
// wording in the program.
inline constexpr const char* beyondEnd = "Read beyond end of file";
inline constexpr const char* noFrame = "No frame in the file";
inline constexpr const char* tooManyRecords = "Too many records";
inline constexpr const char* invalidName = "Invalid file name";
inline constexpr const char* badPicture = "Not a readable BMP picture";
inline constexpr const char* wrongSize = "Wrong picture dimensions(WxH)! No frame was added.";
// Blanks, quotes and letters beyond ASCII (UTF-8), all valid in a file name.
inline constexpr const char* oddName = "my 'odd' \"anim\" äö жё";

// The labels become test names, so each must be unique and hold only letters, digits and
// underscores.
inline std::vector<Row> rows()
{
    using K = Kind;
    using O = Outcome;
    // Cut at 19, 20 and 21 bytes, this file keeps 1, 2 and 3 bytes of the first 4-byte record head
    // after the 18-byte header. A single byte is expected to count as no record at all, hence the
    // different cause. Cut to size() - 1 = 29 bytes, the last record lacks its final byte.
    const Bytes good = goodAnimation();
    // For the pictures: a 4 x 4 BMP of 24 bits has 54 header bytes and 4 rows of 12, 102 bytes in
    // all. Cut to 54 + 20 it keeps 20 of its 48 pixel bytes; cut to 40 it lacks part of the
    // headers. An offset of 100000 lies far past the end.
    return {
        {.label = "EmptyFile",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = file("empty.sba", {})},
        {.label = "OneByte",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = file("one.sba", {0x01})},
        {.label = "HeaderOnly18Bytes",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = file("h18.sba", header())},
        {.label = "NoRecord19Bytes",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = noFrame,
         .make = file("h19.sba", cut(good, 19))},
        {.label = "RecordHeadCutAfter2",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = file("head2.sba", cut(good, 20))},
        {.label = "RecordHeadCutAfter3",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = file("head3.sba", cut(good, 21))},
        {.label = "RecordRunsPastEnd",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = file("past.sba", cut(good, good.size() - 1))},
        {.label = "TooManyRecords257",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = tooManyRecords,
         .make = file("many.sba", withRecords(4, 257))},
        {.label = "PaletteOnly",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = noFrame,
         .make = file("palonly.sba", withRecords(6, 1))},
        {.label = "PaletteRecordSize0",
         .kind = K::Animation,
         .outcome = O::Works,
         .cause = "",
         .make = file("pal0.sba", paletteWithSize(0))},
        {.label = "PaletteRecordSize1",
         .kind = K::Animation,
         .outcome = O::Works,
         .cause = "",
         .make = file("pal1.sba", paletteWithSize(1))},
        {.label = "FrameOf65535BytesNoise",
         .kind = K::Animation,
         .outcome = O::Works,
         .cause = "",
         .make = file("noise.sba", noiseFrame())},
        {.label = "AnimationIsDirectory",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = invalidName,
         .make = directory("folder.sba")},
        {.label = "AnimationBelowAFile",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = invalidName,
         .make = underFile("plain.sba", good)},
        {.label = "AnimationIsFifo",
         .kind = K::Animation,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = fifo("fifo.sba")},
        {.label = "AnimationOddName",
         .kind = K::Animation,
         .outcome = O::Works,
         .cause = "",
         .make = file(std::string(oddName) + ".sba", good)},

        {.label = "PictureShorterThan54",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = file("short.bmp", cut(bmp(4, 4), 40))},
        {.label = "PictureFileSizeLies",
         .kind = K::Picture,
         .outcome = O::Works,
         .cause = "",
         .make = file("fsize.bmp", lying(2, 0x7FFFFFFF))},
        {.label = "PicturePixelDataCut",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("cutpix.bmp", cut(bmp(4, 4), 54 + 20))},
        {.label = "PictureImageSizeLies",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("isize.bmp", cut(lying(34, 0x40000000), 54 + 20))},
        {.label = "PictureOffsetPastEnd",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("offset.bmp", lying(10, 100000))},
        {.label = "PictureOffsetNegative",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("offneg.bmp", lying(10, -8))},
        {.label = "PictureBitCount7",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("bits7.bmp", lying16(28, 7))},
        {.label = "PictureBitCount0",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("bits0.bmp", lying16(28, 0))},
        {.label = "PictureColourCountHuge",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("ncol.bmp", lying(46, 0x10000000, 8))},
        {.label = "PictureColourCountNegative",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("ncolneg.bmp", lying(46, -1, 8))},
        {.label = "PictureInfoHeaderSizeLies",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = badPicture,
         .make = file("hsize.bmp", lying(14, 0x7FFFFFFF))},
        {.label = "PictureZeroByZero",
         .kind = K::Picture,
         .outcome = O::SizeRule,
         .cause = wrongSize,
         .make = file("zero.bmp", bmp(0, 0))},
        {.label = "PictureNegativeWidth",
         .kind = K::Picture,
         .outcome = O::SizeRule,
         .cause = wrongSize,
         .make = file("negw.bmp", bmp(-frameSide, frameSide))},
        {.label = "PictureIsDirectory",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = invalidName,
         .make = directory("folder.bmp")},
        {.label = "PictureBelowAFile",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = invalidName,
         .make = underFile("plain.bmp", bmp(4, 4))},
        {.label = "PictureIsFifo",
         .kind = K::Picture,
         .outcome = O::FileError,
         .cause = beyondEnd,
         .make = fifo("fifo.bmp")},
        {.label = "PictureOddName",
         .kind = K::Picture,
         .outcome = O::Works,
         .cause = "",
         .make = file(std::string(oddName) + ".bmp", bmp(frameSide, frameSide))},
    };
}

// Every file below folder with its bytes: what a failed command must leave as it was.
struct Snapshot {
    // Pairs of path and content. Directories and pipes are listed with empty content, so their
    // appearing or vanishing shows as well.
    std::vector<std::pair<std::string, Bytes>> files;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Only regular files are read; opening a FIFO from the table for reading would block the test
// itself.
inline Snapshot snapshot(const fs::path& folder)
{
    Snapshot s;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        s.files.emplace_back(entry.path().string(), entry.is_regular_file() ? readFile(entry.path()) : Bytes{});
    // The directory iterator promises no order, so two snapshots of an unchanged folder could
    // compare unequal without the sort.
    std::sort(s.files.begin(), s.files.end());
    return s;
}

}  // namespace tarvin::badinput
