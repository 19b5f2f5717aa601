#pragma once

// What the BMP loading tests share.

#include "pictures/bitmap.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "pictures/qt_picture.h"
#include "support/bmp_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace bitmap_load_test {

using support::bmpBytes;
using support::Bytes;
using support::colourTable;
using support::maskBytes;
using support::with16;
using support::with32;
using support::words16;
namespace field = support::bmpField;
using Cause = FileError::Cause;

inline std::string show(Colour c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

inline Bytes qtBmp(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw std::runtime_error("QImage could not write the fixture");
    return Bytes(data.begin(), data.end());
}

// A QImage fixture with its colours in a pattern, and its pixels as expected.
struct QtFixture {
    Bytes bytes;
    std::vector<Colour> pixels;
};

inline QtFixture qtFixture(QImage::Format format, int width, int height, int colours)
{
    QImage image(width, height, format);
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < colours; ++i)
            table.push_back(qRgb(7 * i + 10, 255 - 5 * i, (40 * i) % 256));
        image.setColorTable(table);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, static_cast<uint>((x + 3 * y) % colours));
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(40 * x + 1, 60 * y + 2, (x * y * 13) % 256));
    }
    return {qtBmp(image), coloursOfImage(image)};
}

inline const Colour c0{10, 20, 30};
inline const Colour c1{200, 0, 0};
inline const Colour c2{0, 200, 0};
inline const Colour c3{0, 0, 200};

// Six pixels 3 x 2 at 24 bpp, top row first; rows are stored in the file order the caller wants.
inline const std::vector<Colour> sixColours{{1, 2, 3},   {40, 50, 60}, {255, 254, 253},
                                            {0, 255, 0}, {9, 8, 7},    {128, 0, 255}};

inline Bytes rows24(bool topDown)
{
    Bytes out;
    for (int row = 0; row < 2; ++row) {
        const int y = topDown ? row : 1 - row;
        for (int x = 0; x < 3; ++x) {
            const Colour& c = sixColours[static_cast<std::size_t>(3 * y + x)];
            out.insert(out.end(), {c.blue, c.green, c.red});
        }
        out.insert(out.end(), {0, 0, 0});  // 9 bytes padded to 12
    }
    return out;
}

inline Bytes runLength8(const Bytes& data, std::int32_t width = 2, std::int32_t height = 2)
{
    return bmpBytes({.width = width, .height = height, .bitsPerPixel = 8, .compression = 1, .coloursUsed = 2},
                    colourTable({c0, c1}), data);
}

// Rows 255 pixels wide, top first: all index 0; index 1 from 250 on; index 1 from 10 to 20.
constexpr int wideSide = 255;

inline Bytes wideRow(int y)
{
    Bytes row(wideSide, 0);
    for (int x = 0; x < wideSide; ++x)
        row[static_cast<std::size_t>(x)] = (y == 1 && x >= 250) || (y == 2 && x >= 10 && x <= 20) ? 1 : 0;
    return row;
}

inline std::vector<Colour> widePixels()
{
    std::vector<Colour> out;
    for (int y = 0; y < 3; ++y)
        for (std::uint8_t index : wideRow(y))
            out.push_back(index == 0 ? c0 : c1);
    return out;
}

}  // namespace bitmap_load_test
}  // namespace tarvin
