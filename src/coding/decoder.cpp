#include "coding/decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "coding/colours.h"

namespace tarvin {
namespace {

// Runs the code into out[0, pixels), whose pixels hold `background`. The unit type gives one(unit),
// the value of the unit at a byte pointer, and many(units, out, count), the values of count units in
// a row (a literal run); many is kept out of line, where its loop is vectorised.
template <typename Unit, typename Out>
void decodeRuns(std::span<const std::uint8_t> code, Out* __restrict out, std::size_t pixels, const Unit& unit,
                Out background)
{
    constexpr std::size_t unitBytes = Unit::bytes;
    // Repeat runs are stored 32 bytes at a time, also past their end where the picture has room: the
    // runs after them write those pixels again, and pixels that no run reaches get the background back.
    constexpr std::size_t block = 32 / sizeof(Out);
    const std::uint8_t* __restrict bytes = code.data();
    const std::size_t length = code.size();
    std::size_t p = 0;
    std::size_t n = 0;
    while (p + 1 < length) {
        const unsigned c = bytes[p++];
        if (c >= 0x80) {
            const std::size_t wanted = 256 - c;
            const std::size_t there = std::min(wanted, (length - p) / unitBytes);
            const std::size_t stored = n < pixels ? std::min(there, pixels - n) : 0;
            if (stored != 0)  // out may be null: a picture without pixels
                unit.many(bytes + p, out + n, stored);
            n += there;
            p += there * unitBytes;
            if (there < wanted)
                break;
        } else {
            if (length - p < unitBytes)
                break;
            if (n < pixels && c != 0) {
                const std::size_t count = std::min<std::size_t>(c, pixels - n);
                Out splat[block];
                std::fill_n(splat, block, unit.one(bytes + p));
                Out* to = out + n;
                const std::size_t room = pixels - n;
                if (room >= block) {
                    std::size_t k = 0;
                    do {
                        std::memcpy(to + k, splat, sizeof splat);
                        k += block;
                    } while (k < count && room - k >= block);
                    if (k < count)
                        std::copy_n(splat, count - k, to + k);  // the picture's last pixels
                } else {
                    std::copy_n(splat, count, to);
                }
            }
            n += c;
            p += unitBytes;
        }
    }
    // No run reaches past n, and no block reaches a whole block past the end of its run.
    if (n < pixels)
        std::fill(out + n, out + std::min(n + block, pixels), background);
}

// 16-bit codes to Rgb32 words, without branches so that literal runs vectorise: the widened
// channels of decodeColour16, and pure green for the transparency code.
struct Unit16 {
    static constexpr std::size_t bytes = 2;
    // The word of a code is the sum of a part from each byte: the widened green is
    // 33 * (high & 7) + 8 * (low >> 6), red comes from the high byte and blue from the low one.
    static constexpr std::array<std::uint32_t, 256> fromHigh = [] {
        std::array<std::uint32_t, 256> part{};
        for (std::uint32_t h = 0; h < 256; ++h)
            part[h] = 0xFF000000u | (std::uint32_t{widen5(h >> 3)} << 16) | ((33 * (h & 7)) << 8);
        return part;
    }();
    static constexpr std::array<std::uint32_t, 256> fromLow = [] {
        std::array<std::uint32_t, 256> part{};
        for (std::uint32_t l = 0; l < 256; ++l)
            part[l] = ((8 * (l >> 6)) << 8) | widen5(l & 31);
        return part;
    }();
    static std::uint32_t one(const std::uint8_t* unit)
    {
        const std::uint32_t word = fromHigh[unit[1]] + fromLow[unit[0]];
        return (unit[1] << 8 | unit[0]) == transparencyCode16 ? packRgb32(transparencyColour) : word;
    }
    [[gnu::noinline]] static void many(const std::uint8_t* __restrict units, std::uint32_t* __restrict out,
                                       std::size_t count)
    {
        std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2)
            i = manyAvx2(units, out, count);
        else
            i = manySse2(units, out, count);
#endif
        for (; i < count; ++i)
            out[i] = one(units + 2 * i);
    }

#if defined(__x86_64__) || defined(__i386__)
    static std::size_t manySse2(const std::uint8_t* __restrict units, std::uint32_t* __restrict out, std::size_t count);
    static std::size_t manyAvx2(const std::uint8_t* __restrict units, std::uint32_t* __restrict out, std::size_t count);
#endif
};

#if defined(__x86_64__) || defined(__i386__)
// Both work in 16-bit lanes: blue | green << 8 and red | 0xFF00, interleaved into words at the end.
// A widened channel v is v << 3 | v >> 2. The transparency code has blue and green 0, so it gets
// green 255 by one more or, and its red cleared: pure green. They return how many units they did.
std::size_t Unit16::manySse2(const std::uint8_t* __restrict units, std::uint32_t* __restrict out, std::size_t count)
{
    const __m128i transparent = _mm_set1_epi16(static_cast<short>(transparencyCode16));
    const __m128i opaque = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i low8 = _mm_set1_epi16(0x00FF);
    const __m128i f8 = _mm_set1_epi16(0x00F8);
    const __m128i seven = _mm_set1_epi16(0x0007);
    const __m128i f800 = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i seven00 = _mm_set1_epi16(0x0700);
    if (count < 8)
        return 0;
    // The last vector ends at count and overlaps the one before: those pixels are written twice alike.
    for (std::size_t i = 0;; i = std::min(i + 8, count - 8)) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
        const __m128i blue =
            _mm_or_si128(_mm_and_si128(_mm_slli_epi16(c, 3), f8), _mm_and_si128(_mm_srli_epi16(c, 2), seven));
        const __m128i green = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(c, 5), f800), _mm_and_si128(c, seven00));
        const __m128i red = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(c, 8), f8), _mm_srli_epi16(c, 13));
        const __m128i isTransparent = _mm_cmpeq_epi16(c, transparent);
        const __m128i low = _mm_or_si128(_mm_or_si128(blue, green), _mm_and_si128(isTransparent, opaque));
        const __m128i high = _mm_or_si128(_mm_andnot_si128(_mm_and_si128(isTransparent, low8), red), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(low, high));
        if (i + 8 == count)
            return count;
    }
}

[[gnu::target("avx2")]] std::size_t Unit16::manyAvx2(const std::uint8_t* __restrict units,
                                                     std::uint32_t* __restrict out, std::size_t count)
{
    const __m256i transparent = _mm256_set1_epi16(static_cast<short>(transparencyCode16));
    const __m256i opaque = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const __m256i low8 = _mm256_set1_epi16(0x00FF);
    const __m256i f8 = _mm256_set1_epi16(0x00F8);
    const __m256i seven = _mm256_set1_epi16(0x0007);
    const __m256i f800 = _mm256_set1_epi16(static_cast<short>(0xF800));
    const __m256i seven00 = _mm256_set1_epi16(0x0700);
    if (count < 16)
        return manySse2(units, out, count);
    for (std::size_t i = 0;; i = std::min(i + 16, count - 16)) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + 2 * i));
        const __m256i blue = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(c, 3), f8),
                                             _mm256_and_si256(_mm256_srli_epi16(c, 2), seven));
        const __m256i green =
            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(c, 5), f800), _mm256_and_si256(c, seven00));
        const __m256i red = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(c, 8), f8), _mm256_srli_epi16(c, 13));
        const __m256i isTransparent = _mm256_cmpeq_epi16(c, transparent);
        const __m256i low = _mm256_or_si256(_mm256_or_si256(blue, green), _mm256_and_si256(isTransparent, opaque));
        const __m256i high = _mm256_or_si256(_mm256_andnot_si256(_mm256_and_si256(isTransparent, low8), red), opaque);
        // The unpacks work within 128-bit halves: they give words 0-3 with 8-11, and 4-7 with 12-15.
        const __m256i first = _mm256_unpacklo_epi16(low, high);
        const __m256i second = _mm256_unpackhi_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_permute2x128_si256(first, second, 0x31));
        if (i + 16 == count)
            return count;
    }
}
#endif

// One-byte units that keep their own value as table index, except one value that takes another
// entry and the values from `limit` on that take `beyond`: the 8-bit codes (0xC0 shows entry 0x1C)
// and palettes without repeated colours. A select, so literal runs vectorise.
struct UnitNearlySame {
    static constexpr std::size_t bytes = 1;
    std::uint8_t special;
    std::uint8_t specialEntry;
    std::uint8_t last;  // the highest value that keeps itself
    std::uint8_t beyond;

    std::uint8_t one(const std::uint8_t* unit) const { return select(*unit, special, specialEntry, last, beyond); }
    [[gnu::noinline]] void many(const std::uint8_t* __restrict units, std::uint8_t* __restrict out,
                                std::size_t count) const
    {
        // Locals, so that the stores cannot be taken to change them.
        const std::uint8_t s = special;
        const std::uint8_t e = specialEntry;
        const std::uint8_t l = last;
        const std::uint8_t b = beyond;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = select(units[i], s, e, l, b);
    }

private:
    static std::uint8_t select(std::uint8_t v, std::uint8_t s, std::uint8_t e, std::uint8_t l, std::uint8_t b)
    {
        const std::uint8_t kept = v == s ? e : v;
        return v > l ? b : kept;
    }
};

// One-byte units through any per-frame index map.
struct UnitMapped {
    static constexpr std::size_t bytes = 1;
    const std::array<std::uint8_t, 256>& map;

    std::uint8_t one(const std::uint8_t* unit) const { return map[*unit]; }
    void many(const std::uint8_t* __restrict units, std::uint8_t* __restrict out, std::size_t count) const
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = map[units[i]];
    }
};

// The colour a palette index is shown in.
Colour shownPaletteColour(std::span<const Colour> palette, unsigned index)
{
    if (index >= palette.size())
        return Colour{};
    return palette[index] == shownTransparent ? transparencyColour : palette[index];
}

// Decodes one-byte units into an indexed picture; pixels that no run reaches keep `black`.
template <typename Unit>
void decodeIndexed(std::span<const std::uint8_t> code, const Unit& unit, std::uint8_t black, Picture& picture)
{
    const int width = picture.width();
    const int height = picture.height();
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (picture.bytesPerLine() == width) {
        std::fill_n(picture.bits().data(), pixels, black);
        decodeRuns(code, picture.bits().data(), pixels, unit, black);
        return;
    }
    std::vector<std::uint8_t> buffer(pixels, black);
    decodeRuns(code, buffer.data(), pixels, unit, black);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), buffer.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    static_cast<std::size_t>(width));
}

// Exact colours to their first table index, for one table of at most 256 entries.
class FirstIndex {
public:
    explicit FirstIndex(std::span<const Colour> table)
    {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::uint32_t key = keyOf(table[i]);
            std::size_t slot = slotOf(key);
            while (keys_[slot] != 0 && keys_[slot] != key)
                slot = (slot + 1) & (slots - 1);
            if (keys_[slot] == 0) {
                keys_[slot] = key;
                index_[slot] = static_cast<std::uint8_t>(i);
            }
        }
    }
    // The colour must be in the table.
    std::uint8_t of(Colour c) const
    {
        const std::uint32_t key = keyOf(c);
        std::size_t slot = slotOf(key);
        while (keys_[slot] != key)
            slot = (slot + 1) & (slots - 1);
        return index_[slot];
    }

private:
    static constexpr std::size_t slots = 1024;
    static std::uint32_t keyOf(Colour c) { return packRgb32(c); }  // never 0: the top byte is set
    static std::size_t slotOf(std::uint32_t key) { return (key * 0x9E3779B1u) >> 22; }

    std::array<std::uint32_t, slots> keys_{};
    std::array<std::uint8_t, slots> index_{};
};

// The palette frame's index map: each palette index to the table entry nearest to the colour it is
// shown in, the lowest on a tie. An index whose colour is in the table maps to the first entry of that
// colour; only the transparent-shown colour and black (for indices past the palette) are searched.
void decodePaletteFrame(std::span<const std::uint8_t> code, std::span<const Colour> palette, Picture& picture)
{
    const std::vector<Colour>& table = picture.colourTable();
    const std::uint8_t black = nearestEntry(table, Colour{});
    const std::size_t shown = std::min<std::size_t>(palette.size(), 256);
    const bool tableIsPalette = table.size() == shown && std::equal(table.begin(), table.end(), palette.begin());
    std::array<std::uint8_t, 256> map{};
    if (!tableIsPalette) {
        for (unsigned i = 0; i < 256; ++i)
            map[i] = nearestEntry(table, shownPaletteColour(palette, i));
        decodeIndexed(code, UnitMapped{map}, black, picture);
        return;
    }
    const FirstIndex first(table);
    int transparent = -1;
    bool same = true;  // every index below `shown` keeps its own entry
    for (std::size_t i = 0; i < shown; ++i) {
        if (palette[i] == shownTransparent) {
            if (transparent < 0)
                transparent = nearestEntry(table, transparencyColour);
            map[i] = static_cast<std::uint8_t>(transparent);
        } else {
            map[i] = first.of(palette[i]);
        }
        same = same && map[i] == i;
    }
    for (std::size_t i = shown; i < 256; ++i)
        map[i] = black;
    if (same)
        decodeIndexed(code, UnitNearlySame{0, 0, static_cast<std::uint8_t>(shown - 1), black}, black, picture);
    else
        decodeIndexed(code, UnitMapped{map}, black, picture);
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
    const std::size_t pixels = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    switch (mode) {
    case ColourMode::Colour16:
        // Rgb32 rows have no padding: the picture is one run of words, already black.
        decodeRuns(code, reinterpret_cast<std::uint32_t*>(picture.bits().data()), pixels, Unit16{},
                   packRgb32(Colour{}));
        return;
    case ColourMode::Colour8:
        // Every code but the transparency code keeps the table entry of its own index.
        decodeIndexed(code, UnitNearlySame{transparencyCode8, nearestEntry(colourTable8, transparencyColour), 255, 0},
                      nearestEntry(colourTable8, Colour{}), picture);
        return;
    case ColourMode::Palette: break;
    }
    decodePaletteFrame(code, palette, picture);
}

Picture decodeFrame(const Animation& doc, std::span<const std::uint8_t> code)
{
    const ColourMode mode = doc.colourMode();
    Picture picture = framePicture(mode, doc.frameWidth, doc.frameHeight, doc.palette);
    decodeFrameInto(code, mode, doc.palette, picture);
    return picture;
}

namespace {
void showIn(ColourMode mode, const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    Picture picture = framePicture(mode, doc.frameWidth, doc.frameHeight, doc.palette);
    decodeFrameInto(code, mode, doc.palette, picture);
    sink.showPicture(std::move(picture));
}
}  // namespace

void showFrame8(const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    showIn(ColourMode::Colour8, doc, code, sink);
}

void showFrame16(const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    showIn(ColourMode::Colour16, doc, code, sink);
}

void showFramePalette(const Animation& doc, std::span<const std::uint8_t> code, ImageSink& sink)
{
    showIn(ColourMode::Palette, doc, code, sink);
}

void showCurrentFrame(const Animation& doc, ImageSink& sink)
{
    const img& frame = doc.current();
    const std::span<const std::uint8_t> code(
        frame.data.data(), std::min<std::size_t>(frame.data.size(), static_cast<std::size_t>(std::max(frame.size, 0))));
    switch (doc.colourMode()) {
    case ColourMode::Palette: showFramePalette(doc, code, sink); return;
    case ColourMode::Colour16: showFrame16(doc, code, sink); return;
    case ColourMode::Colour8: showFrame8(doc, code, sink); return;
    }
}

}  // namespace tarvin
