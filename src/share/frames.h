#pragma once

// The frames of an animation as the export shows them: decoded exactly as the BMP export writes them
// (Rgb32 for 16-bit codes, Indexed8 with the mode's colour table otherwise), enlarged by a whole factor.

#include <cstdint>
#include <vector>

#include "coding/picture.h"
#include "document/animation.h"
#include "document/phone_model.h"
#include "share/share_format.h"

namespace tarvin {

// Frame index (0-based) of the document, decoded as the window shows it.
Picture decodedFrame(const Animation& doc, int index);

// Every pixel becomes a scale x scale square (nearest neighbour); format and colour table are kept.
Picture scaledPicture(const Picture& picture, int scale);

// The index an indexed pixel is written with: itself when the table has it, else the entry nearest to
// black, which is what the BMP export stores for it.
class IndexInTable {
public:
    explicit IndexInTable(const std::vector<Colour>& table);
    std::uint8_t operator()(std::uint8_t index) const { return index < size_ ? index : outside_; }

private:
    std::size_t size_;
    std::uint8_t outside_;
};

// A part of a frame, in pixels.
struct Rectangle {
    int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel of frame that differs from canvas (both width x height
// Rgb32 words, row by row); 1 x 1 when none does.
Rectangle changedRectangle(const std::vector<std::uint32_t>& frame, const std::vector<std::uint32_t>& canvas, int width,
                           int height);

// Every pixel's colour as the BMP export shows it, as Rgb32 words (0xffRRGGBB), row by row, no padding.
std::vector<std::uint32_t> shownColours(const Picture& picture);

}  // namespace tarvin
