#pragma once

// The .sba file: an 18-byte header, then records to the end of the file; numbers little-endian.
//
//   header   01 00 06 00  W 00  H 00  N 00  02 00 04 00 FA 00  L 00
//            W, H: frame width and height; N: frame count mod 256 (not read); L: 01 = loop
//   record   type 00 sizeLow sizeHigh, then size coded bytes
//            type 4: 8-bit frame, 6: palette (first record only), 7: palette frame, 9: 16-bit frame
//
// Only the first record's type is read; it gives the colour mode.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/animation.h"

namespace tarvin {

// The layout's numbers, here and nowhere else (but headerSize and recordHeadSize, in document/animation.h:
// the document counts its file's size with them).
inline constexpr std::array<std::uint8_t, 4> headerSignature{0x01, 0x00, 0x06, 0x00};
inline constexpr std::size_t widthOffset = 4;
inline constexpr std::size_t heightOffset = 6;
inline constexpr std::size_t frameCountOffset = 8;
inline constexpr std::size_t headerConstantOffset = 10;
inline constexpr std::array<std::uint8_t, 6> headerConstant{0x02, 0x00, 0x04, 0x00, 0xFA, 0x00};
inline constexpr std::size_t loopFlagOffset = 16;

enum RecordType : std::uint8_t {
    recordFrame8 = 4,
    recordPalette = 6,
    recordFramePalette = 7,
    recordFrame16 = 9,
};

// Reads the file into doc, which the caller has just emptied. Hands the listener, in this order, the
// dimensions text, the loop flag and the colours text. Throws FileError; after a failure the
// document holds no frame and no palette, while what was handed over stays. A file larger than any
// animation is refused as TooManyRecords when it starts with headerSignature, else as NotAnAnimation.
void readAnimation(Animation& doc, const std::string& fileName, DocumentListener& listener);

// What a file holds, as tarvin-cli info tells it: the whole file is checked as readAnimation checks
// it, but only the colour table's bytes are read, not the frames'.
struct AnimationInfo {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    ColourMode mode = ColourMode::Colour8;
    bool loop = false;
    std::uint64_t fileSize = 0;
    std::vector<std::int32_t> frameSizes;
    std::vector<Colour> palette;  // palette mode only
};
// Throws FileError as readAnimation does.
AnimationInfo readAnimationInfo(const std::string& fileName);
// One frame for a preview, reading only what it needs: the header, the colour table of a palette
// animation and the record of frame index (from 0); the records before it are passed over by their heads,
// and the rest of the file is neither read nor checked.
struct AnimationFrame {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    ColourMode mode = ColourMode::Colour8;
    std::vector<Colour> palette;                    // palette mode only
    std::optional<std::vector<std::uint8_t>> code;  // none when the file ends before the frame
    std::size_t frameCount = 0;  // the frames passed up to and with this one, or all when it is not there
};
// Throws FileError as readAnimation does for what it reads: a file with no frame at all is refused, and so is
// one that does not start with headerSignature (NotAnAnimation), which readAnimation takes.
AnimationFrame readAnimationFrame(const std::string& fileName, std::size_t index);
// The same as readAnimation from bytes in memory; fileName only names them in errors.
void readAnimationFromBytes(Animation& doc, std::span<const std::uint8_t> bytes, const std::string& fileName,
                            DocumentListener& listener);

// The file's bytes for the document; changes nothing. Throws FileError naming fileName for a
// document that the format cannot hold (no frame, too many records, a record over 65535 bytes).
std::vector<std::uint8_t> animationBytes(const Animation& doc, bool loop, const std::string& fileName = {});
// Writes the document under fileName. The bytes go to a temporary file beside it that replaces it
// only once complete, so a failed save leaves an existing file whole. Throws FileError.
void writeAnimation(const Animation& doc, const std::string& fileName, bool loop);

}  // namespace tarvin
