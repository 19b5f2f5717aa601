#include "pictures/qt_picture.h"

#include <cstring>

namespace tarvin {

QImage toQImage(const Picture& picture)
{
    if (picture.isNull())
        return {};
    const bool indexed = picture.format() == PixelFormat::Indexed8;
    QImage image(picture.width(), picture.height(), indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (indexed) {
        QList<QRgb> table;
        table.reserve(static_cast<qsizetype>(picture.colourTable().size()));
        for (const Colour& c : picture.colourTable())
            table.push_back(qRgb(c.red, c.green, c.blue));
        image.setColorTable(table);
    }
    // Only the pixels' own bytes: QImage pads each row to a multiple of 4, so an indexed row 101
    // wide takes 104 bytes there, and one copy of the whole block would skew the rows.
    const auto rowBytes = static_cast<std::size_t>(indexed ? picture.width() : 4 * picture.width());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(image.scanLine(y), picture.scanLine(y), rowBytes);
    return image;
}

QImage imageOver(ArgbView pixels)
{
    if (pixels.isNull())
        return {};
    return QImage(reinterpret_cast<const uchar*>(pixels.pixels), pixels.width, pixels.height,
                  static_cast<qsizetype>(pixels.width) * 4, QImage::Format_ARGB32);
}

QImage toQImage(const ArgbPicture& picture)
{
    return imageOver(picture).copy();
}

ArgbPicture argbPicture(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    ArgbPicture picture(argb.width(), argb.height());
    const auto rowBytes = static_cast<std::size_t>(argb.width()) * 4;
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(picture.row(y), argb.constScanLine(y), rowBytes);
    return picture;
}

QImage imageOfColours(std::span<const Colour> colours, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised, and the early return below hands them out.
    image.fill(Qt::black);
    // Also keeps the unchecked index i within colours.
    if (colours.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return image;
    // Runs on across rows: at width 101, pixel x = 2 of row y = 1 takes colour 103.
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = packRgb32(colours[i++]);
    }
    return image;
}

std::vector<Colour> coloursOfImage(const QImage& image)
{
    std::vector<Colour> out;
    out.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // pixel() looks indexed pixels up in the colour table, so any format works without
            // converting first.
            const QRgb v = image.pixel(x, y);
            out.push_back(Colour{static_cast<std::uint8_t>(qRed(v)), static_cast<std::uint8_t>(qGreen(v)),
                                 static_cast<std::uint8_t>(qBlue(v))});
        }
    return out;
}

}  // namespace tarvin
