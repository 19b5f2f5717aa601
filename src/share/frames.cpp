#include "share/frames.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "coding/decoder.h"

namespace tarvin {

Picture decodedFrame(const Animation& doc, int index)
{
    return decodeFrame(doc, doc.frame(index).code());
}

Picture scaledPicture(const Picture& picture, int scale)
{
    if (scale <= 1 || picture.isNull())
        return picture;
    Picture scaled(picture.width() * scale, picture.height() * scale, picture.format(), picture.colourTable());
    const std::size_t unit = picture.format() == PixelFormat::Rgb32 ? 4 : 1;
    const std::size_t rowBytes = unit * static_cast<std::size_t>(scaled.width());
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* from = picture.scanLine(y);
        std::uint8_t* first = scaled.scanLine(y * scale);
        // With scale 3 a row of pixels A B becomes A A A B B B, built once here and copied to the
        // two rows below.
        std::uint8_t* to = first;
        for (int x = 0; x < picture.width(); ++x, from += unit)
            for (int k = 0; k < scale; ++k, to += unit)
                std::memcpy(to, from, unit);
        // The other rows of the square are copies of the first.
        for (int k = 1; k < scale; ++k)
            std::memcpy(scaled.scanLine(y * scale + k), first, rowBytes);
    }
    return scaled;
}

IndexInTable::IndexInTable(const std::vector<Colour>& table)
    : size_(table.size()), outside_(nearestEntry(table, Colour{}))
{ }

std::vector<std::uint32_t> shownColours(const Picture& picture)
{
    const auto width = static_cast<std::size_t>(std::max(picture.width(), 0));
    std::vector<std::uint32_t> words(width * static_cast<std::size_t>(std::max(picture.height(), 0)));
    if (picture.format() == PixelFormat::Rgb32) {
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(words.data() + static_cast<std::size_t>(y) * width, picture.scanLine(y), 4 * width);
        return words;
    }
    const std::vector<Colour>& table = picture.colourTable();
    std::array<std::uint32_t, 256> shown{};
    const IndexInTable inTable(table);
    // Each of the 256 possible index values is resolved once, so the pixel loop needs no range
    // check. With a 16-entry table, 200 takes the entry nearest to black; an empty table gives
    // black for every index.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::uint8_t index = inTable(static_cast<std::uint8_t>(i));
        shown[i] = index < table.size() ? packRgb32(table[index]) : packRgb32(Colour{});
    }
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.scanLine(y);
        std::uint32_t* out = words.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x)
            out[x] = shown[row[x]];
    }
    return words;
}

Rectangle changedRectangle(const std::vector<std::uint32_t>& frame, const std::vector<std::uint32_t>& canvas, int width,
                           int height)
{
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const std::uint32_t* a = frame.data() + row;
        const std::uint32_t* b = canvas.data() + row;
        int first = 0;
        while (first < width && a[first] == b[first])
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (a[last] == b[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (bottom < 0)
        return Rectangle{0, 0, 1, 1};
    return Rectangle{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace tarvin
