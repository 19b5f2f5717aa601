#include "share/png_writer.h"

#include <algorithm>
#include <span>

#include "document/file_error.h"
#include "pictures/png_encoder.h"
#include "share/frames.h"

namespace tarvin {

std::vector<std::uint8_t> pngBytes(const Picture& picture, const std::string& nameForErrors,
                                   const WorkProgress* progress, PngCompression compression)
{
    if (picture.isNull())
        throw FileError(FileError::Cause::CannotStore, nameForErrors, "a picture without pixels");
    const auto stride = static_cast<std::size_t>(picture.bytesPerLine());
    if (picture.format() == PixelFormat::Rgb32)
        return encodePng({.width = picture.width(),
                          .height = picture.height(),
                          .colour = PngColour::Rgb32,
                          .pixels = picture.bits(),
                          .palette = {},
                          .stride = stride,
                          .progress = progress},
                         nameForErrors, compression);

    const std::vector<Colour>& table = picture.colourTable();
    std::vector<PngPaletteEntry> palette;
    for (const Colour& c : table)
        palette.push_back({c.red, c.green, c.blue, 255});
    // A table without entries shows every pixel black, as one entry of black does.
    if (palette.empty())
        palette.push_back({0, 0, 0, 255});
    // A PNG index must name an entry of its table: one outside shows as the BMP export stores it.
    const std::span<const std::uint8_t> bits = picture.bits();
    const std::size_t width = static_cast<std::size_t>(picture.width());
    bool outside = false;
    for (int y = 0; y < picture.height() && !outside; ++y) {
        const std::uint8_t* row = picture.scanLine(y);
        outside = std::any_of(row, row + width, [&](std::uint8_t index) { return index >= table.size(); });
    }
    std::vector<std::uint8_t> mapped;
    if (outside) {
        const IndexInTable inTable(table);
        mapped.resize(bits.size());
        std::transform(bits.begin(), bits.end(), mapped.begin(),
                       [&](std::uint8_t index) { return table.empty() ? std::uint8_t{0} : inTable(index); });
    }
    return encodePng({.width = picture.width(),
                      .height = picture.height(),
                      .colour = PngColour::Indexed,
                      .pixels = outside ? std::span<const std::uint8_t>(mapped) : bits,
                      .palette = palette,
                      .stride = stride,
                      .progress = progress},
                     nameForErrors, compression);
}

}  // namespace tarvin
