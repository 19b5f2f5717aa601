/*
 * Copies the frame into a QImage, lets Qt scale it smoothly in premultiplied form, and lays the
 * result centred on a zero-filled, hence fully transparent, square of size x size words.
 */
#include "cli/thumbnail_reduce.h"

#include <QImage>

#include <algorithm>

namespace tarvin::cli {

std::vector<std::uint32_t> reduceThumbnail(std::span<const std::uint32_t> pixels, int width, int height, int size)
{
    QImage whole(width, height, QImage::Format_ARGB32);
    // The caller must supply width x height pixels, as the copy trusts both numbers.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    reinterpret_cast<QRgb*>(whole.scanLine(y)));
    // Premultiplied while averaging, so that a transparent pixel's colour does not bleed into its neighbours.
    const QImage reduced = whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    const auto side = static_cast<std::size_t>(size);
    std::vector<std::uint32_t> square(side * side, 0);
    // Only one dimension need fill the square: 200 x 100 into 128 becomes 128 x 64, so left is 0
    // and top 32. An odd remainder puts the extra line at the right or bottom.
    const int left = (size - reduced.width()) / 2;
    const int top = (size - reduced.height()) / 2;
    for (int y = 0; y < reduced.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(reduced.constScanLine(y)), reduced.width(),
                    square.begin()
                        + static_cast<std::ptrdiff_t>(side * static_cast<std::size_t>(top + y)
                                                      + static_cast<std::size_t>(left)));
    return square;
}

}  // namespace tarvin::cli
