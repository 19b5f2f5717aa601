/*
 * Turns run-length coded bytes or 16-bit colour codes into pixels, with SSE2 or AVX2 kernels
 * chosen at run time by hasAvx2. nearIdentityOf tries to reduce a 256-entry map to a few compares;
 * where it can, decodeBulkBytes maps literal runs by vector, otherwise by table lookup. The bulk
 * loops go on only while the longest run plus a spare vector fits in both buffers, so they need no
 * checks within a run. They return how far they read, how many pixels they decoded and how far
 * they stored, which may lie beyond the decoded pixels.
 */
#include "coding/simd/decode_kernels.h"

#include <algorithm>
#include <immintrin.h>

#include "coding/colours.h"
#include "coding/picture.h"
#include "coding/simd/cpu.h"

namespace tarvin::simd {
namespace {

// Both work in 16-bit lanes: blue | green << 8 and red | 0xFF00, interleaved into words at the end.
// A widened channel v is v << 3 | v >> 2. The transparency code has blue and green 0, so it gets
// green 255 by one more or, and its red cleared: pure green.
// Eight codes to eight words.
inline void decodeColours8Sse2(const std::uint8_t* units, std::uint32_t* out)
{
    // Bits 0-4 of a code are blue, 6-10 green and 11-15 red; bit 5 goes into no channel but counts
    // in the compare with the transparency code. The masks remove what the 16-bit shifts carry
    // over from neighbouring channels. Widening 17 gives 136 | 4 = 140, and 31 gives 255.
    const __m128i transparent = _mm_set1_epi16(static_cast<short>(transparencyCode16));
    const __m128i opaque = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i low8 = _mm_set1_epi16(0x00FF);
    const __m128i f8 = _mm_set1_epi16(0x00F8);
    const __m128i seven = _mm_set1_epi16(0x0007);
    const __m128i f800 = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i seven00 = _mm_set1_epi16(0x0700);
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i blue =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(c, 3), f8), _mm_and_si128(_mm_srli_epi16(c, 2), seven));
    const __m128i green = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(c, 5), f800), _mm_and_si128(c, seven00));
    const __m128i red = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(c, 8), f8), _mm_srli_epi16(c, 13));
    const __m128i isTransparent = _mm_cmpeq_epi16(c, transparent);
    const __m128i low = _mm_or_si128(_mm_or_si128(blue, green), _mm_and_si128(isTransparent, opaque));
    // Red is cleared before the opaque byte goes in, so a transparent lane ends as 0xFF00; with
    // the low half also 0xFF00, the word is 0xFF00FF00.
    const __m128i high = _mm_or_si128(_mm_andnot_si128(_mm_and_si128(isTransparent, low8), red), opaque);
    // The low half comes first in each pair, so on little-endian x86 a word reads 0xFFRRGGBB, as
    // packRgb32 gives.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, high));
}

std::size_t decodeColours16Sse2(const std::uint8_t* __restrict units, std::uint32_t* __restrict out, std::size_t count)
{
    if (count < 8)
        return 0;
    // The last vector ends at count and overlaps the one before: those pixels are written twice alike.
    for (std::size_t i = 0;; i = std::min(i + 8, count - 8)) {
        // With count 20, i takes 0, 8 and 12. The overlap works only because units and out are
        // separate buffers: in place, the last step would read words already decoded.
        decodeColours8Sse2(units + 2 * i, out + i);
        if (i + 8 == count)
            return count;
    }
}

// Compiled for AVX2 whatever the rest is built for, so it may be called only after hasAvx2 has
// said yes.
[[gnu::target("avx2")]] std::size_t decodeColours16Avx2(const std::uint8_t* __restrict units,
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
        return decodeColours16Sse2(units, out, count);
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
        // 0x20 joins the low halves of both, words 0-3 and 4-7; 0x31 joins the high halves, words
        // 8-11 and 12-15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_permute2x128_si256(first, second, 0x31));
        if (i + 16 == count)
            return count;
    }
}

// v > last is max(v, last + 1) == v; with last 255 nothing is beyond.
inline __m128i mapNearIdentity16(__m128i v, const NearIdentity& near)
{
    const __m128i isSpecial = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(near.special)));
    // SSE2 orders bytes only as signed, hence the maximum. With last 15, v 16 gives max(16, 16) ==
    // v, while v 15 gives 16, which is not v. With last 255 the sum wraps to 0 and every byte
    // would match, so the second mask clears the result.
    const __m128i isBeyond =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(near.last + 1))), v),
                      _mm_set1_epi8(near.last == 255 ? 0 : -1));
    const __m128i kept = _mm_or_si128(_mm_and_si128(isSpecial, _mm_set1_epi8(static_cast<char>(near.specialEntry))),
                                      _mm_andnot_si128(isSpecial, v));
    return _mm_or_si128(_mm_and_si128(isBeyond, _mm_set1_epi8(static_cast<char>(near.beyond))),
                        _mm_andnot_si128(isBeyond, kept));
}

// Runs of fewer than 16 are left; the last vector ends at count and overlaps the one before.
std::size_t mapNearIdentitySse2(const std::uint8_t* __restrict units, std::uint8_t* __restrict out, std::size_t count,
                                const NearIdentity& near)
{
    if (count < 16)
        return 0;
    for (std::size_t i = 0;; i = std::min(i + 16, count - 16)) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mapNearIdentity16(v, near));
        if (i + 16 == count)
            return count;
    }
}

[[gnu::target("avx2")]] std::size_t mapNearIdentityAvx2(const std::uint8_t* __restrict units,
                                                        std::uint8_t* __restrict out, std::size_t count,
                                                        const NearIdentity& near)
{
    if (count < 32)
        return mapNearIdentitySse2(units, out, count, near);
    const __m256i special = _mm256_set1_epi8(static_cast<char>(near.special));
    const __m256i specialEntry = _mm256_set1_epi8(static_cast<char>(near.specialEntry));
    const __m256i firstBeyond = _mm256_set1_epi8(static_cast<char>(near.last + 1));
    const __m256i beyond = _mm256_set1_epi8(static_cast<char>(near.beyond));
    const __m256i anyBeyond = _mm256_set1_epi8(near.last == 255 ? 0 : -1);
    for (std::size_t i = 0;; i = std::min(i + 32, count - 32)) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + i));
        const __m256i isSpecial = _mm256_cmpeq_epi8(v, special);
        const __m256i isBeyond = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, firstBeyond), v), anyBeyond);
        const __m256i kept = _mm256_blendv_epi8(v, specialEntry, isSpecial);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(kept, beyond, isBeyond));
        if (i + 32 == count)
            return count;
    }
}

}  // namespace

// Either path handles the whole count or, below 8, writes nothing and returns 0, so the result
// does not depend on the processor.
std::size_t decodeColours16(const std::uint8_t* units, std::uint32_t* out, std::size_t count)
{
    return hasAvx2() ? decodeColours16Avx2(units, out, count) : decodeColours16Sse2(units, out, count);
}

// Scans down from 255 for the tail that shares map[255], then looks below it for values that do
// not map to themselves. If 3 gives 9, the other values up to 15 are kept and 16 to 255 give 0,
// the result is special 3, specialEntry 9, last 15 and beyond 0. A second exception gives nullopt,
// and the map then needs its table.
std::optional<NearIdentity> nearIdentityOf(const std::array<std::uint8_t, 256>& map)
{
    // The values from last + 1 on all give map[255]; below them at most one value is not kept.
    NearIdentity near{0, map[0], 255, map[255]};
    int last = 255;
    while (last >= 0 && map[static_cast<std::size_t>(last)] == near.beyond)
        --last;
    if (last < 0)
        return NearIdentity{0, near.beyond, 0, near.beyond};  // one entry for every value
    near.last = static_cast<std::uint8_t>(last);
    bool seen = false;
    for (std::size_t v = 0; v <= near.last; ++v) {
        if (map[v] == v)
            continue;
        if (seen)
            return std::nullopt;
        seen = true;
        near.special = static_cast<std::uint8_t>(v);
        near.specialEntry = map[v];
    }
    // Without an exception, special stays 0 with map[0], which is then 0 itself, so the compare
    // changes nothing.
    return near;
}

std::size_t mapNearIdentity(const std::uint8_t* units, std::uint8_t* out, std::size_t count, const NearIdentity& near)
{
    return hasAvx2() ? mapNearIdentityAvx2(units, out, count, near) : mapNearIdentitySse2(units, out, count, near);
}

namespace {

// A control byte from 0x80 on announces 256 - c units to copy, 0x80 for 128 and 0xFF for one;
// below it, the one unit that follows is repeated c times.
constexpr unsigned literalRun = 0x80;
constexpr std::size_t longestRun = 128;

inline void store16(void* at, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(at), v);
}

// Each turn decodes one whole run, so p and n end on a run boundary from which decoding can go on.
// A turn needs 145 bytes of code and room for 144 pixels, however short its run turns out to be.
template <bool nearIdentity>
BulkDecoded decodeBulkBytesAs(std::span<const std::uint8_t> code, const std::array<std::uint8_t, 256>& map,
                              const NearIdentity& near, std::uint8_t* out, std::size_t pixels)
{
    const std::uint8_t* units = code.data();
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t written = 0;
    // A literal run's last piece reads up to 15 bytes past it; any run's last piece stores up to 15 past it.
    while (p + 1 + longestRun + 16 <= code.size() && n + longestRun + 16 <= pixels) {
        const unsigned c = units[p];
        if (c >= literalRun) {
            const std::size_t count = 256 - c;
            const std::uint8_t* from = units + p + 1;
            if constexpr (nearIdentity) {
                if (count >= 16) {
                    // The count is at least 16, so the call maps all of it, stores nothing past
                    // the run, and its result can be dropped.
                    mapNearIdentity(from, out + n, count, near);
                    written = std::max(written, n + count);
                } else {
                    store16(out + n, mapNearIdentity16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), near));
                    written = std::max(written, n + 16);
                }
            } else {
                for (std::size_t k = 0; k < count; ++k)
                    out[n + k] = map[from[k]];
                // The maximum matters: from n = 0, a repeat of 1 stores 16 bytes and a literal run
                // of 2 after it ends at 3, yet bytes up to 16 have been touched.
                written = std::max(written, n + count);
            }
            p += 1 + count;
            n += count;
        } else {
            const __m128i value = _mm_set1_epi8(static_cast<char>(map[units[p + 1]]));
            std::size_t k = 0;
            // A repeat of 20 stores 32 bytes: n moves by 20, and the other 12 are spill for later
            // pixels to overwrite.
            do {
                store16(out + n + k, value);
                k += 16;
            } while (k < c);
            written = std::max(written, n + k);
            p += 2;
            n += c;
        }
    }
    return {p, n, written};
}

}  // namespace

// near must come from the same map, since literal runs go through near while repeats still look up
// map.
BulkDecoded decodeBulkBytes(std::span<const std::uint8_t> code, const std::array<std::uint8_t, 256>& map,
                            const std::optional<NearIdentity>& near, std::uint8_t* out, std::size_t pixels)
{
    return near ? decodeBulkBytesAs<true>(code, map, *near, out, pixels)
                : decodeBulkBytesAs<false>(code, map, NearIdentity{}, out, pixels);
}

// The same runs as in the byte loop, but with two-byte units: the longest literal run takes 1 +
// 256 bytes, and the guard asks for 16 more for the vector load. Here written counts words, not
// bytes.
BulkDecoded decodeBulkColours16(std::span<const std::uint8_t> code, std::uint32_t* out, std::size_t pixels)
{
    const std::uint8_t* units = code.data();
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t written = 0;
    // A short literal run is one piece of eight codes (16 bytes read, 8 words stored); a repeat run
    // is stored four words at a time.
    while (p + 1 + 2 * longestRun + 16 <= code.size() && n + longestRun + 8 <= pixels) {
        const unsigned c = units[p];
        if (c >= literalRun) {
            const std::size_t count = 256 - c;
            const std::uint8_t* from = units + p + 1;
            if (count >= 8) {
                decodeColours16(from, out + n, count);
                written = std::max(written, n + count);
            } else {
                decodeColours8Sse2(from, out + n);
                written = std::max(written, n + 8);
            }
            p += 1 + 2 * count;
            n += count;
        } else {
            // Low byte first, as the vector load sees it on x86: bytes 0x34, 0x12 give 0x1234.
            const auto code16 = static_cast<std::uint16_t>(units[p + 1] | units[p + 2] << 8);
            const __m128i value = _mm_set1_epi32(static_cast<int>(packRgb32(decodeColour16(code16))));
            // Two pieces at once: most repeat runs are of eight words or fewer.
            store16(out + n, value);
            store16(out + n + 4, value);
            std::size_t k = 8;
            // A repeat of 13 stores at 0, 4, 8 and 12, so k ends at 16; the longest, 127, ends at
            // 128 and stays within the room checked above.
            for (; k < c; k += 4)
                store16(out + n + k, value);
            written = std::max(written, n + k);
            p += 3;
            n += c;
        }
    }
    return {p, n, written};
}

}  // namespace tarvin::simd
