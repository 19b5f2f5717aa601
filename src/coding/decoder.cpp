#include "coding/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "coding/colours.h"
#if TARVIN_SIMD
#include "coding/simd/decode_kernels.h"
#include "coding/simd/fill.h"
#endif
#include "coding/simd/table_kernels.h"  // the hash slots of colours, also without the fast paths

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

// Reads the runs of code into out[0, pixels) and returns how many pixels the runs reached; the
// pixels past them hold what they held before, which is untouched. Units says how many bytes a unit takes and gives the
// pixel of one unit (pixel), of a literal run's units (literal) and, with the fast paths, the runs that fit whole
// (bulk).
template <typename Units, typename Pixel>
std::size_t decodeRuns(std::span<const std::uint8_t> code, const Units& units, Pixel* out, std::size_t pixels,
                       Pixel untouched)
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
    return n;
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
        // A new picture holds index 0: black goes only where no run reached.
        std::uint8_t* out = picture.bits().data();
        const std::size_t reached = decodeRuns(code, units, out, pixels, std::uint8_t{0});
        if (black != 0)
            std::fill(out + reached, out + pixels, black);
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

// A colour as a word, 0xRRGGBB: what the first-index table and the nearest search work on.
std::uint32_t colourKey(Colour c)
{
    return packRgb32(c) & 0x00FFFFFFu;
}

// The colours of table[0, n) as words.
void colourKeys(std::span<const Colour> table, std::size_t n, std::uint32_t* keys)
{
    std::size_t i = 0;
#if TARVIN_SIMD
    i = simd::colourKeys(table.data(), n, keys);
#endif
    for (; i < n; ++i)
        keys[i] = colourKey(table[i]);
}

// The entry of keys[0, n) nearest to c, the lowest on a tie, as nearestEntry finds it: all distances
// first, then the first of the smallest.
std::uint8_t nearestKey(const std::uint32_t* keys, std::size_t n, Colour c)
{
#if TARVIN_SIMD
    if (n > 0)
        if (const auto fast = simd::nearestKey(keys, n, c))
            return *fast;
#endif
    std::array<std::int32_t, 256> distance;
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (std::size_t i = 0; i < n; ++i) {
        const auto dr = static_cast<std::int32_t>(keys[i] >> 16) - c.red;
        const auto dg = static_cast<std::int32_t>((keys[i] >> 8) & 0xFF) - c.green;
        const auto db = static_cast<std::int32_t>(keys[i] & 0xFF) - c.blue;
        distance[i] = dr * dr + dg * dg + db * db;
        best = std::min(best, distance[i]);
    }
    std::size_t i = 0;
    while (i + 1 < n && distance[i] != best)
        ++i;
    return static_cast<std::uint8_t>(i);
}

// The first index of key among keys[0, n).
std::optional<std::uint8_t> firstKey(const std::uint32_t* keys, std::size_t n, std::uint32_t key)
{
    std::size_t i = 0;
#if TARVIN_SIMD
    i = simd::firstKey(keys, n, key);
#endif
    while (i < n && keys[i] != key)
        ++i;
    if (i == n)
        return std::nullopt;
    return static_cast<std::uint8_t>(i);
}

// The first index of the colour of each of keys[0, n), n at most 256: the nearest entry of a colour
// that is in the table is its first one. Each key's slot of a hash table takes the lowest index that
// hashes there, by stores alone (from the last index down), so that nearly every index finds itself
// there; one that finds another has a repeated colour or, seldom, only shares the slot. Those are
// marked in words of bits (a list would put a store with an address from this work into the loop)
// and looked at after.
void firstIndices(const std::uint32_t* keys, std::size_t n, std::uint8_t* first)
{
    std::array<std::uint16_t, 256> slot;
    std::size_t i = 0;
#if TARVIN_SIMD
    i = simd::keySlots(keys, n, slot.data());
#endif
    for (; i < n; ++i)
        slot[i] = simd::slotOfKey(keys[i]);
    std::array<std::uint8_t, std::size_t{1} << simd::keySlotBits> lowest;  // each slot read is stored first
    for (i = n; i-- > 0;)
        lowest[slot[i]] = static_cast<std::uint8_t>(i);
    for (std::size_t from = 0; from < n; from += 64) {
        const std::size_t to = std::min(n, from + 64);
        std::uint64_t other = 0;
        for (i = from; i < to; ++i) {
            first[i] = lowest[slot[i]];
            other |= std::uint64_t{first[i] != i} << (i - from);
        }
        for (; other != 0; other &= other - 1) {
            i = from + static_cast<std::size_t>(std::countr_zero(other));
            const std::size_t j = first[i];
            // Else the first of the colour comes after the first of the slot.
            if (keys[j] != keys[i])
                first[i] = static_cast<std::uint8_t>(j + 1 + *firstKey(keys + j + 1, i - j, keys[i]));
        }
    }
}

// Each palette index to the table entry nearest to the colour it is shown in, the lowest on a tie.
// A colour that is in the table is nearest to its first entry; black shows past the palette.
std::array<std::uint8_t, 256> paletteMap(std::span<const Colour> palette, std::span<const Colour> table,
                                         std::uint8_t& black)
{
    const std::size_t shown = std::min<std::size_t>(palette.size(), 256);
    const std::size_t entries = std::min<std::size_t>(table.size(), 256);
    std::array<std::uint32_t, 256> tableKeys;
    colourKeys(table, entries, tableKeys.data());
    auto nearest = [&](Colour c) { return nearestKey(tableKeys.data(), entries, c); };
    // A colour that is in the table shows its first entry.
    auto entryOf = [&](Colour c) {
        const std::optional<std::uint8_t> exact = firstKey(tableKeys.data(), entries, colourKey(c));
        return exact ? *exact : nearest(c);
    };

    // The picture's table is the palette's first entries (as framePicture makes it) nearly always: then
    // each index's entry is the first of its colour, found for all of them at once.
    static_assert(std::has_unique_object_representations_v<Colour>);
    const bool ownTable =
        shown > 0 && entries == shown && std::memcmp(table.data(), palette.data(), shown * sizeof(Colour)) == 0;
    std::array<std::uint8_t, 256> map;
    if (ownTable) {
        firstIndices(tableKeys.data(), shown, map.data());
        if (firstKey(tableKeys.data(), shown, colourKey(shownTransparent))) {
            const std::uint8_t transparent = nearest(transparencyColour);
            for (std::size_t i = 0; i < shown; ++i)
                if (palette[i] == shownTransparent)
                    map[i] = transparent;
        }
    } else {
        std::optional<std::uint8_t> transparent;
        for (std::size_t i = 0; i < shown; ++i) {
            if (palette[i] == shownTransparent) {
                if (!transparent)
                    transparent = nearest(transparencyColour);
                map[i] = *transparent;
            } else {
                map[i] = entryOf(palette[i]);  // only for a table that is not the palette's
            }
        }
    }
    black = entryOf(Colour{});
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
