#include "coding/encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "coding/colours.h"
#include "coding/palette_builder.h"

namespace tarvin {
namespace {

constexpr int maxRun = 127;

std::size_t pixelCount(const Picture& picture)
{
    return picture.isNull() ? 0
                            : static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
}

// Spans are found eight bytes of codes at a time where the machine stores the first code lowest.
constexpr bool wordScan = std::endian::native == std::endian::little;

template <typename Code> constexpr std::uint64_t lanes(unsigned value)
{
    return std::uint64_t{value} * (~std::uint64_t{0} / ((std::uint64_t{1} << (8 * sizeof(Code))) - 1));
}

template <typename Code> std::uint64_t load8(const Code* at)
{
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    return v;
}

// The lane of the lowest set bit.
template <typename Code> std::size_t firstLane(std::uint64_t bits)
{
    return static_cast<std::size_t>(std::countr_zero(bits)) / (8 * sizeof(Code));
}

// The top bit of each lane of x that is zero; exact for the lowest such lane, which is all that is used.
template <typename Code> std::uint64_t zeroLanes(std::uint64_t x)
{
    return (x - lanes<Code>(1)) & ~x & lanes<Code>(1u << (8 * sizeof(Code) - 1));
}

// The end of the span that begins at i: the first index after it with another code, or n.
template <typename Code> std::size_t spanEnd(const Code* codes, std::size_t i, std::size_t n)
{
    const Code c = codes[i];
    std::size_t j = i + 1;
    if (j < n && codes[j] != c)
        return j;
    if constexpr (wordScan) {
        constexpr std::size_t perWord = 8 / sizeof(Code);
        const std::uint64_t all = lanes<Code>(c);
        for (; j + perWord <= n; j += perWord) {
            const std::uint64_t differ = load8(codes + j) ^ all;
            if (differ != 0)
                return j + firstLane<Code>(differ);
        }
    }
    while (j < n && codes[j] == c)
        ++j;
    return j;
}

// The end of the literal stretch that begins with a span of count 1 at i: the start of the first
// later span that does not join it, or n. With pairs (one-byte units) that is a span of 3 or more,
// which starts at the first three equal codes in a row; else a span of 2 or more, at the first two.
template <typename Code, bool Pairs> std::size_t stretchEnd(const Code* codes, std::size_t i, std::size_t n)
{
    constexpr std::size_t ahead = Pairs ? 2 : 1;
    std::size_t k = i + 1;
    if constexpr (wordScan) {
        constexpr std::size_t perWord = 8 / sizeof(Code);
        for (; k + perWord + ahead <= n; k += perWord) {
            const std::uint64_t a = load8(codes + k);
            const std::uint64_t b = load8(codes + k + 1);
            std::uint64_t differ = a ^ b;
            if constexpr (Pairs)
                differ |= b ^ load8(codes + k + 2);
            if (const std::uint64_t same = zeroLanes<Code>(differ); same != 0)
                return k + firstLane<Code>(same);
        }
    }
    for (; k + ahead < n; ++k) {
        if (codes[k] == codes[k + 1] && (!Pairs || codes[k + 1] == codes[k + 2]))
            return k;
    }
    return n;
}

// Copies n bytes, n at most 254, in 16-byte pieces (the last one overlapping the one before) and
// never one call of memcpy with a size only known at run time: these are too short for its set-up.
void copyShort(std::uint8_t* to, const std::uint8_t* from, std::size_t n)
{
    if (n >= 16) {
        for (std::size_t k = 0; k + 16 < n; k += 16)
            std::memcpy(to + k, from + k, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else {
        for (std::size_t k = 0; k < n; ++k)
            to[k] = from[k];
    }
}

template <typename Code> std::uint8_t* putUnits(std::uint8_t* at, const Code* codes, std::size_t count)
{
    if constexpr (sizeof(Code) == 1 || std::endian::native == std::endian::little) {
        copyShort(at, reinterpret_cast<const std::uint8_t*>(codes), count * sizeof(Code));
        return at + count * sizeof(Code);
    } else {
        for (std::size_t k = 0; k < count; ++k) {
            *at++ = static_cast<std::uint8_t>(codes[k]);
            *at++ = static_cast<std::uint8_t>(codes[k] >> 8);
        }
        return at;
    }
}

// The codes, in scan order, as runs, into a buffer of the largest size. With pairs, a literal stretch also
// takes the spans of count 2 that follow it; the units of a stretch are its codes as they stand.
template <typename Code, bool Pairs> std::vector<std::uint8_t> packCodes(const std::vector<Code>& codeList)
{
    const std::size_t n = codeList.size();
    if (n == 0)
        return {};
    std::vector<std::uint8_t> out(frameCapacity(sizeof(Code) == 2 ? ColourMode::Colour16 : ColourMode::Colour8, n));
    const Code* codes = codeList.data();
    std::uint8_t* at = out.data();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t end = spanEnd(codes, i, n);
        if (end - i == 1) {
            const std::size_t stop = stretchEnd<Code, Pairs>(codes, i, n);
            for (; i < stop;) {
                const std::size_t m = std::min<std::size_t>(stop - i, maxRun);
                *at++ = static_cast<std::uint8_t>(256 - m);
                at = putUnits(at, codes + i, m);
                i += m;
            }
            continue;
        }
        for (std::size_t left = end - i; left > 0; left -= std::min<std::size_t>(left, maxRun)) {
            *at++ = static_cast<std::uint8_t>(std::min<std::size_t>(left, maxRun));
            *at++ = static_cast<std::uint8_t>(codes[i]);
            if constexpr (sizeof(Code) == 2)
                *at++ = static_cast<std::uint8_t>(codes[i] >> 8);
        }
        i = end;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

// Indexed pictures are coded by the colours of their entries, as Rgb32.
Picture asRgb32(const Picture& picture)
{
    Picture words(picture.width(), picture.height(), PixelFormat::Rgb32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            words.setPixel(x, y, picture.pixel(x, y));
    return words;
}

// encodeColour8 on an Rgb32 word: the levels packed, then its two near-colour rules, which move
// exactly the packed codes 0xC0 (to 0xA0) and 0x1C (to the transparency code).
std::uint32_t code8(std::uint32_t word)
{
    const std::uint32_t packed = ((word >> 16) & 0xE0) | ((word >> 11) & 0x1C) | ((word >> 6) & 0x03);
    if (packed == transparencyCode8)
        return 0xA0;
    return packed == 0x1C ? transparencyCode8 : packed;
}

// encodeColour16 on an Rgb32 word.
std::uint32_t code16(std::uint32_t word)
{
    if ((word & 0xFFFFFF) == (packRgb32(transparencyColour) & 0xFFFFFF))
        return transparencyCode16;
    return ((word >> 8) & 0xF800) | ((word >> 5) & 0x07C0) | markerBit16 | ((word >> 3) & 0x1F);
}

#if defined(__x86_64__) || defined(__i386__)
// code8 and code16 on eight Rgb32 words at a time, in 32-bit lanes.
[[gnu::target("avx2")]] inline __m256i codes8Of(const std::uint8_t* at)
{
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i packed =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 16), _mm256_set1_epi32(0xE0)),
                                        _mm256_and_si256(_mm256_srli_epi32(w, 11), _mm256_set1_epi32(0x1C))),
                        _mm256_and_si256(_mm256_srli_epi32(w, 6), _mm256_set1_epi32(0x03)));
    // The near-colour rules: 0xC0 becomes 0xA0, and 0x1C the transparency code.
    const __m256i transparent = _mm256_set1_epi32(transparencyCode8);
    const __m256i moved = _mm256_blendv_epi8(packed, _mm256_set1_epi32(0xA0), _mm256_cmpeq_epi32(packed, transparent));
    return _mm256_blendv_epi8(moved, transparent, _mm256_cmpeq_epi32(packed, _mm256_set1_epi32(0x1C)));
}

[[gnu::target("avx2")]] inline __m256i codes16Of(const std::uint8_t* at)
{
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i packed =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 8), _mm256_set1_epi32(0xF800)),
                                        _mm256_and_si256(_mm256_srli_epi32(w, 5), _mm256_set1_epi32(0x07C0))),
                        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 3), _mm256_set1_epi32(0x001F)),
                                        _mm256_set1_epi32(markerBit16)));
    const __m256i pureGreen = _mm256_set1_epi32(static_cast<int>(packRgb32(transparencyColour) & 0xFFFFFF));
    const __m256i isGreen = _mm256_cmpeq_epi32(_mm256_and_si256(w, _mm256_set1_epi32(0x00FFFFFF)), pureGreen);
    return _mm256_blendv_epi8(packed, _mm256_set1_epi32(transparencyCode16), isGreen);
}

// They return how many pixels they did, the rest being left to the plain loop.
[[gnu::target("avx2")]] std::size_t codes8Avx2(const std::uint8_t* words, std::size_t count, std::uint8_t* out)
{
    // The packs work within 128-bit halves; the permutation puts the 32 bytes back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i a = _mm256_packus_epi32(codes8Of(words + 4 * i), codes8Of(words + 4 * i + 32));
        const __m256i b = _mm256_packus_epi32(codes8Of(words + 4 * i + 64), codes8Of(words + 4 * i + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order));
    }
    return i;
}

[[gnu::target("avx2")]] std::size_t codes16Avx2(const std::uint8_t* words, std::size_t count, std::uint16_t* out)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // packus works within 128-bit halves; the 64-bit permutation puts the 16 codes back in order.
        const __m256i codes = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(codes16Of(words + 4 * i), codes16Of(words + 4 * i + 32)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), codes);
    }
    return i;
}
#endif

// The codes of an Rgb32 picture, whose rows have no padding, as one run of words.
template <typename Code, typename CodeOf, typename Vector>
std::vector<Code> wordCodes(const Picture& picture, CodeOf codeOf, [[maybe_unused]] Vector vector)
{
    const std::size_t n = pixelCount(picture);
    std::vector<Code> codes(n);
    const std::uint8_t* words = picture.bits().data();
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        i = vector(words, n, codes.data());
#endif
    for (; i < n; ++i) {
        std::uint32_t word;
        std::memcpy(&word, words + 4 * i, 4);
        codes[i] = static_cast<Code>(codeOf(word));
    }
    return codes;
}

}  // namespace

std::size_t frameCapacity(ColourMode mode, std::size_t pixels)
{
    const std::size_t runs = (pixels + maxRun - 1) / maxRun;
    return (mode == ColourMode::Colour16 ? 2 * pixels : pixels) + runs;
}

std::vector<std::uint8_t> encodeFrame8(const Picture& picture)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFrame8(asRgb32(picture));
#if defined(__x86_64__) || defined(__i386__)
    return packCodes<std::uint8_t, true>(wordCodes<std::uint8_t>(picture, code8, codes8Avx2));
#else
    return packCodes<std::uint8_t, true>(wordCodes<std::uint8_t>(picture, code8, nullptr));
#endif
}

std::vector<std::uint8_t> encodeFrame16(const Picture& picture)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFrame16(asRgb32(picture));
#if defined(__x86_64__) || defined(__i386__)
    return packCodes<std::uint16_t, false>(wordCodes<std::uint16_t>(picture, code16, codes16Avx2));
#else
    return packCodes<std::uint16_t, false>(wordCodes<std::uint16_t>(picture, code16, nullptr));
#endif
}

std::vector<std::uint8_t> encodeFramePalette(const Picture& picture, std::vector<Colour>& palette,
                                             DocumentListener& listener)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFramePalette(asRgb32(picture), palette, listener);
    ColourIndex index(palette, listener);
    // Rgb32 rows have no padding: the pixels are one run of words.
    const std::size_t n = pixelCount(picture);
    const std::uint8_t* words = picture.bits().data();
    std::vector<std::uint8_t> codes(n);
    // Every pixel is looked up, runs too, many at a time; only a colour that is not there yet stops
    // that, to be added (or refused) in scan order. New colours come in bunches (the first pixels of
    // a picture): after one, pixels go one at a time until eight in a row were there.
    std::size_t i = 0;
    while (i < n) {
        i += index.findAll(words + 4 * i, n - i, codes.data() + i);
        for (std::size_t known = 0; i < n && known < 8; ++i) {
            std::uint32_t word;
            std::memcpy(&word, words + 4 * i, 4);
            const int found = index.find(word);
            known = found >= 0 ? known + 1 : 0;
            codes[i] = found >= 0 ? static_cast<std::uint8_t>(found) : index.add(word);
        }
    }
    return packCodes<std::uint8_t, true>(codes);
}

std::vector<std::uint8_t> encodeFrame(const Picture& picture, Animation& doc, DocumentListener& listener)
{
    switch (doc.colourMode()) {
    case ColourMode::Palette: return encodeFramePalette(picture, doc.palette, listener);
    case ColourMode::Colour16: return encodeFrame16(picture);
    case ColourMode::Colour8: break;
    }
    return encodeFrame8(picture);
}

}  // namespace tarvin
