#pragma once

// The run-length code of every frame: runs, one after another, each a control byte and units.
//
//   control byte   1nnnnnnn  0x80..0xFF  literal run: 256 - c units follow, one pixel each
//                                        (0xFF: 1 ... 0x81: 127, 0x80: 128)
//                  0nnnnnnn  0x00..0x7F  repeat run: one unit follows, shown c times (0x00: none)
//   unit           1 byte    8-bit code, or palette index
//                  2 bytes   16-bit code, low byte first
//
// Pixels fill the picture row by row from the top left; runs cross row ends, and pixels past the
// picture's last are dropped. A last byte with nothing after it is not a control byte, a run cut
// short by the end stores the whole units that are there, and pixels that no run reaches stay black.

#include <cstdint>
#include <span>

#include "coding/picture.h"
#include "document/animation.h"

namespace tarvin {

// An all-black picture in the format and with the colour table of the mode:
// 16-bit codes give Rgb32; 8-bit codes Indexed8 with colourTable8; palette indices Indexed8 with
// the first 256 palette colours (an empty palette gets a single black entry so that pixels have one).
Picture framePicture(ColourMode mode, int width, int height, std::span<const Colour> palette);

// Decodes code into picture, which framePicture made for the same mode and palette.
void decodeFrameInto(std::span<const std::uint8_t> code, ColourMode mode, std::span<const Colour> palette,
                     Picture& picture);

// The picture of one frame of the document, as the window shows it.
Picture decodeFrame(const Animation& doc, std::span<const std::uint8_t> code);

// The current frame's picture, by the colour mode; the caller guarantees a current frame.
Picture decodeCurrentFrame(const Animation& doc);

}  // namespace tarvin
