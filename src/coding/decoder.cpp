#include "coding/decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "coding/colours.h"
#if TARVIN_SIMD
#include "coding/simd/decode_kernels.h"
#include "coding/simd/fill.h"
#endif

namespace tarvin {
namespace {

constexpr unsigned literalRun = 0x80;  // 1nnnnnnn; below it 0nnnnnnn, a repeat run

template <typename Pixel> void fillRun(Pixel* out, std::size_t count, Pixel value)
{
#if TARVIN_SIMD
    simd::fillRun(out, count, value);
#else
    std::fill_n(out, count, value);
#endif
}

// Reads the runs of code into out[0, pixels); the pixels that no run reaches hold untouched, which
// they held before. Units says how many bytes a unit takes and gives the pixel of one unit (pixel), of
// a literal run's units (literal) and, with the fast paths, the runs that fit whole (bulk).
template <typename Units, typename Pixel>
void decodeRuns(std::span<const std::uint8_t> code, const Units& units, Pixel* out, std::size_t pixels, Pixel untouched)
{
    constexpr std::size_t unitBytes = Units::bytes;
    const std::size_t end = code.size();
    std::size_t p = 0;  // the next byte of the code
    std::size_t n = 0;  // the next pixel
#if TARVIN_SIMD
    const simd::BulkDecoded bulk = units.bulk(code, out, pixels);
    p = bulk.codeUsed;
    n = bulk.pixels;
#endif
    while (p + 1 < end && n < pixels) {
        const unsigned c = code[p++];
        if (c >= literalRun) {
            // Cut short by the end of the code, or by the end of the picture.
            const std::size_t count = std::min({std::size_t{256 - c}, (end - p) / unitBytes, pixels - n});
            units.literal(code.data() + p, out + n, count);
            n += count;
            p += count * unitBytes;
        } else {
            if (end - p < unitBytes)
                break;
            const std::size_t count = std::min(std::size_t{c}, pixels - n);
            fillRun(out + n, count, units.pixel(code.data() + p));
            n += count;
            p += unitBytes;
        }
    }
#if TARVIN_SIMD
    // What the bulk pieces stored past the last run is no pixel of the frame.
    if (n < bulk.written)
        std::fill(out + n, out + bulk.written, untouched);
#else
    (void)untouched;
#endif
}

// 16-bit codes to Rgb32 words.
struct Colour16Units {
    static constexpr std::size_t bytes = 2;

    static std::uint32_t pixel(const std::uint8_t* at)
    {
        return packRgb32(decodeColour16(static_cast<std::uint16_t>(at[0] | at[1] << 8)));
    }
    static void literal(const std::uint8_t* at, std::uint32_t* out, std::size_t count)
    {
        std::size_t i = 0;
#if TARVIN_SIMD
        i = simd::decodeColours16(at, out, count);
#endif
        for (; i < count; ++i)
            out[i] = pixel(at + 2 * i);
    }
#if TARVIN_SIMD
    static simd::BulkDecoded bulk(std::span<const std::uint8_t> code, std::uint32_t* out, std::size_t pixels)
    {
        return simd::decodeBulkColours16(code, out, pixels);
    }
#endif
};

// One-byte units (8-bit codes, palette indices) to table entries, through the frame's map.
class ByteUnits {
public:
    static constexpr std::size_t bytes = 1;

    explicit ByteUnits(const std::array<std::uint8_t, 256>& map)
        : map_(map)
#if TARVIN_SIMD
          ,
          near_(simd::nearIdentityOf(map))
#endif
    { }
    std::uint8_t pixel(const std::uint8_t* at) const
    {
        return map_[*at];
    }
    void literal(const std::uint8_t* at, std::uint8_t* out, std::size_t count) const
    {
        std::size_t i = 0;
#if TARVIN_SIMD
        if (near_ && count >= 16)
            i = simd::mapNearIdentity(at, out, count, *near_);
#endif
        for (; i < count; ++i)
            out[i] = map_[at[i]];
    }
#if TARVIN_SIMD
    simd::BulkDecoded bulk(std::span<const std::uint8_t> code, std::uint8_t* out, std::size_t pixels) const
    {
        return simd::decodeBulkBytes(code, map_, near_, out, pixels);
    }
#endif

private:
    const std::array<std::uint8_t, 256>& map_;
#if TARVIN_SIMD
    std::optional<simd::NearIdentity> near_;
#endif
};

// Decodes one-byte units into an indexed picture; pixels that no run reaches hold black.
void decodeIndexed(std::span<const std::uint8_t> code, const ByteUnits& units, std::uint8_t black, Picture& picture)
{
    const int width = picture.width();
    const int height = picture.height();
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (picture.bytesPerLine() == width) {
        if (black != 0)  // a new picture holds index 0
            std::fill_n(picture.bits().data(), pixels, black);
        decodeRuns(code, units, picture.bits().data(), pixels, black);
        return;
    }
    // Rows with padding: decoded in one run of pixels, then copied row by row.
    std::vector<std::uint8_t> buffer(pixels, black);
    decodeRuns(code, units, buffer.data(), pixels, black);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), buffer.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    static_cast<std::size_t>(width));
}

// Every 8-bit code keeps the table entry of its own value, but for the transparency code.
std::array<std::uint8_t, 256> colour8Map()
{
    std::array<std::uint8_t, 256> map{};
    for (std::size_t v = 0; v < 256; ++v)
        map[v] = static_cast<std::uint8_t>(v);
    map[transparencyCode8] = nearestEntry(colourTable8, transparencyColour);
    return map;
}

// Exact colours to their first index, for one table of at most 256 entries: a hash table, as the
// nearest entry of a colour that is in the table is its first one.
class FirstIndex {
public:
    explicit FirstIndex(std::span<const Colour> table)
    {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::size_t slot = slotOf(keyOf(table[i]));
            if (keys_[slot] == 0) {
                keys_[slot] = keyOf(table[i]);
                index_[slot] = static_cast<std::uint8_t>(i);
            }
        }
    }
    FirstIndex() = default;
    std::optional<std::uint8_t> find(Colour c) const
    {
        const std::size_t slot = slotOf(keyOf(c));
        if (keys_[slot] == 0)
            return std::nullopt;
        return index_[slot];
    }
    // For a table built entry by entry: the first index of c, taking i if c was not there yet.
    std::uint8_t findOrAdd(Colour c, std::uint8_t i)
    {
        const std::uint32_t key = keyOf(c);
        const std::size_t slot = slotOf(key);
        if (keys_[slot] == 0) {
            keys_[slot] = key;
            index_[slot] = i;
        }
        return index_[slot];
    }

private:
    static constexpr std::size_t slots = 1024;
    static std::uint32_t keyOf(Colour c) { return packRgb32(c); }  // never 0: the top byte is set
    // The slot of the key, or the free slot where it would go.
    std::size_t slotOf(std::uint32_t key) const
    {
        std::size_t slot = (key * 0x9E3779B1u) >> 22;
        while (keys_[slot] != 0 && keys_[slot] != key)
            slot = (slot + 1) & (slots - 1);
        return slot;
    }

    std::array<std::uint32_t, slots> keys_{};
    std::array<std::uint8_t, slots> index_{};
};

// Each palette index to the table entry nearest to the colour it is shown in, the lowest on a tie.
// A colour that is in the table is nearest to its first entry; black shows past the palette.
std::array<std::uint8_t, 256> paletteMap(std::span<const Colour> palette, std::span<const Colour> table,
                                         std::uint8_t& black)
{
    const std::size_t shown = std::min<std::size_t>(palette.size(), 256);
    std::array<std::uint8_t, 256> map{};
    std::optional<std::uint8_t> transparent;
    auto transparentEntry = [&] {
        if (!transparent)
            transparent = nearestEntry(table, transparencyColour);
        return *transparent;
    };
    // The picture's table is the palette's first entries (as framePicture makes it) nearly always: then
    // the first index of each colour is found while the index is built, in one pass.
    static_assert(std::has_unique_object_representations_v<Colour>);
    const bool ownTable =
        shown > 0 && table.size() == shown && std::memcmp(table.data(), palette.data(), shown * sizeof(Colour)) == 0;
    FirstIndex first;
    if (ownTable) {
        for (std::size_t i = 0; i < shown; ++i) {
            const std::uint8_t firstOfColour = first.findOrAdd(palette[i], static_cast<std::uint8_t>(i));
            map[i] = palette[i] == shownTransparent ? transparentEntry() : firstOfColour;
        }
    } else {
        first = FirstIndex(table);
        for (std::size_t i = 0; i < shown; ++i) {
            if (palette[i] == shownTransparent)
                map[i] = transparentEntry();
            else if (const auto exact = first.find(palette[i]))
                map[i] = *exact;
            else
                map[i] = nearestEntry(table, palette[i]);  // only for a table that is not the palette's
        }
    }
    // Black is nearest to its first entry when the table has it.
    const std::optional<std::uint8_t> exactBlack = first.find(Colour{});
    black = exactBlack ? *exactBlack : nearestEntry(table, Colour{});
    std::fill(map.begin() + static_cast<std::ptrdiff_t>(shown), map.end(), black);
    return map;
}

Picture decodeFrameAs(ColourMode mode, const Animation& doc, std::span<const std::uint8_t> code)
{
    Picture picture = framePicture(mode, doc.frameWidth(), doc.frameHeight(), doc.palette());
    decodeFrameInto(code, mode, doc.palette(), picture);
    return picture;
}

}  // namespace

Picture framePicture(ColourMode mode, int width, int height, std::span<const Colour> palette)
{
    switch (mode) {
    case ColourMode::Colour16: return Picture(width, height, PixelFormat::Rgb32);
    case ColourMode::Colour8:
        return Picture(width, height, PixelFormat::Indexed8,
                       std::vector<Colour>(colourTable8.begin(), colourTable8.end()));
    case ColourMode::Palette: break;
    }
    std::vector<Colour> table(
        palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256)));
    if (table.empty())
        table.push_back(Colour{});
    return Picture(width, height, PixelFormat::Indexed8, std::move(table));
}

void decodeFrameInto(std::span<const std::uint8_t> code, ColourMode mode, std::span<const Colour> palette,
                     Picture& picture)
{
    switch (mode) {
    case ColourMode::Colour16: {
        // Rgb32 rows have no padding: the picture is one run of words, already black.
        const std::size_t pixels =
            static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
        decodeRuns(code, Colour16Units{}, reinterpret_cast<std::uint32_t*>(picture.bits().data()), pixels,
                   packRgb32(Colour{}));
        return;
    }
    case ColourMode::Colour8: {
        static const std::array<std::uint8_t, 256> map = colour8Map();
        static const ByteUnits units(map);
        static const std::uint8_t black = nearestEntry(colourTable8, Colour{});
        decodeIndexed(code, units, black, picture);
        return;
    }
    case ColourMode::Palette: break;
    }
    std::uint8_t black = 0;
    const std::array<std::uint8_t, 256> map = paletteMap(palette, picture.colourTable(), black);
    decodeIndexed(code, ByteUnits(map), black, picture);
}

Picture decodeFrame(const Animation& doc, std::span<const std::uint8_t> code)
{
    return decodeFrameAs(doc.colourMode(), doc, code);
}

Picture decodeCurrentFrame(const Animation& doc)
{
    return decodeFrame(doc, doc.current().code());
}

}  // namespace tarvin
