#include "coding/simd/decode_kernels.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

#include "coding/colours.h"
#include "coding/picture.h"
#include "coding/simd/cpu.h"

namespace tarvin::simd {
namespace {

// Both work in 16-bit lanes: blue | green << 8 and red | 0xFF00, interleaved into words at the end.
// A widened channel v is v << 3 | v >> 2. The transparency code has blue and green 0, so it gets
// green 255 by one more or, and its red cleared: pure green. The constants are made once per call
// of a loop, not once per piece.
struct Decode16Constants {
    __m128i transparent = _mm_set1_epi16(static_cast<short>(transparencyCode16));
    __m128i opaque = _mm_set1_epi16(static_cast<short>(0xFF00));
    __m128i low8 = _mm_set1_epi16(0x00FF);
    __m128i f8 = _mm_set1_epi16(0x00F8);
    __m128i seven = _mm_set1_epi16(0x0007);
    __m128i f800 = _mm_set1_epi16(static_cast<short>(0xF800));
    __m128i seven00 = _mm_set1_epi16(0x0700);
};

struct Halves {
    __m128i low;
    __m128i high;
};

[[gnu::always_inline]] inline Halves decodeHalves(__m128i c, const Decode16Constants& k)
{
    const __m128i blue =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(c, 3), k.f8), _mm_and_si128(_mm_srli_epi16(c, 2), k.seven));
    const __m128i green = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(c, 5), k.f800), _mm_and_si128(c, k.seven00));
    const __m128i red = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(c, 8), k.f8), _mm_srli_epi16(c, 13));
    const __m128i isTransparent = _mm_cmpeq_epi16(c, k.transparent);
    return {_mm_or_si128(_mm_or_si128(blue, green), _mm_and_si128(isTransparent, k.opaque)),
            _mm_or_si128(_mm_andnot_si128(_mm_and_si128(isTransparent, k.low8), red), k.opaque)};
}

// Eight codes to eight words.
[[gnu::always_inline]] inline void decodeColours8Sse2(const std::uint8_t* units, std::uint32_t* out,
                                                      const Decode16Constants& k)
{
    const Halves h = decodeHalves(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units)), k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(h.low, h.high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(h.low, h.high));
}

// One code's word, four times: the same lanes as eight codes, so a repeat run needs no other decoder.
[[gnu::always_inline]] inline __m128i decodeRepeated16(const std::uint8_t* unit, const Decode16Constants& k)
{
    std::uint16_t code;
    std::memcpy(&code, unit, 2);
    const Halves h = decodeHalves(_mm_set1_epi16(static_cast<short>(code)), k);
    return _mm_unpacklo_epi16(h.low, h.high);
}

[[gnu::always_inline]] inline std::size_t decodeColours16Sse2(const std::uint8_t* __restrict units,
                                                              std::uint32_t* __restrict out, std::size_t count)
{
    if (count < 8)
        return 0;
    const Decode16Constants k;
    // The last vector ends at count and overlaps the one before: those pixels are written twice alike.
    for (std::size_t i = 0;; i = std::min(i + 8, count - 8)) {
        decodeColours8Sse2(units + 2 * i, out + i, k);
        if (i + 8 == count)
            return count;
    }
}

[[gnu::target("avx2")]] inline std::size_t decodeColours16Avx2(const std::uint8_t* __restrict units,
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
// The vectors of a NearIdentity, made once per loop. v > last is max(v, last + 1) == v; with last 255
// nothing is beyond.
struct NearVectors {
    explicit NearVectors(const NearIdentity& near)
        : special(_mm_set1_epi8(static_cast<char>(near.special))),
          specialEntry(_mm_set1_epi8(static_cast<char>(near.specialEntry))),
          firstBeyond(_mm_set1_epi8(static_cast<char>(near.last + 1))),
          beyond(_mm_set1_epi8(static_cast<char>(near.beyond))), anyBeyond(_mm_set1_epi8(near.last == 255 ? 0 : -1))
    { }
    __m128i special;
    __m128i specialEntry;
    __m128i firstBeyond;
    __m128i beyond;
    __m128i anyBeyond;
};

[[gnu::always_inline]] inline __m128i mapNearIdentity16(__m128i v, const NearVectors& k)
{
    const __m128i isSpecial = _mm_cmpeq_epi8(v, k.special);
    const __m128i isBeyond = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, k.firstBeyond), v), k.anyBeyond);
    const __m128i kept = _mm_or_si128(_mm_and_si128(isSpecial, k.specialEntry), _mm_andnot_si128(isSpecial, v));
    return _mm_or_si128(_mm_and_si128(isBeyond, k.beyond), _mm_andnot_si128(isBeyond, kept));
}

// The same on 32 bytes, its vectors widened from the 16-byte ones.
struct NearVectors32 {
    [[gnu::target("avx2")]] explicit NearVectors32(const NearVectors& k)
        : special(_mm256_broadcastsi128_si256(k.special)), specialEntry(_mm256_broadcastsi128_si256(k.specialEntry)),
          firstBeyond(_mm256_broadcastsi128_si256(k.firstBeyond)), beyond(_mm256_broadcastsi128_si256(k.beyond)),
          anyBeyond(_mm256_broadcastsi128_si256(k.anyBeyond))
    { }
    __m256i special;
    __m256i specialEntry;
    __m256i firstBeyond;
    __m256i beyond;
    __m256i anyBeyond;
};

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i mapNearIdentity32(__m256i v, const NearVectors32& k)
{
    const __m256i isSpecial = _mm256_cmpeq_epi8(v, k.special);
    const __m256i isBeyond = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, k.firstBeyond), v), k.anyBeyond);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(v, k.specialEntry, isSpecial), k.beyond, isBeyond);
}

// Runs of fewer than 16 are left; the last vector ends at count and overlaps the one before.
std::size_t mapNearIdentitySse2(const std::uint8_t* __restrict units, std::uint8_t* __restrict out, std::size_t count,
                                const NearVectors& k)
{
    if (count < 16)
        return 0;
    for (std::size_t i = 0;; i = std::min(i + 16, count - 16)) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mapNearIdentity16(v, k));
        if (i + 16 == count)
            return count;
    }
}

[[gnu::target("avx2")]] std::size_t mapNearIdentityAvx2(const std::uint8_t* __restrict units,
                                                        std::uint8_t* __restrict out, std::size_t count,
                                                        const NearVectors& k16, const NearVectors32& k)
{
    if (count < 32)
        return mapNearIdentitySse2(units, out, count, k16);
    for (std::size_t i = 0;; i = std::min(i + 32, count - 32)) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mapNearIdentity32(v, k));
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
    // The values not kept, sixteen at a time against 0, 1, ... 15 and on.
    const __m128i sixteen = _mm_set1_epi8(16);
    __m128i values = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    bool seen = false;
    for (std::size_t v = 0; v <= near.last; v += 16, values = _mm_add_epi8(values, sixteen)) {
        const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + v));
        auto changed = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(entries, values)) & 0xFFFF);
        if (near.last - v < 15)
            changed &= (2u << (near.last - v)) - 1;  // only the values up to last
        if (changed == 0)
            continue;
        if (seen || (changed & (changed - 1)) != 0)
            return std::nullopt;
        seen = true;
        near.special = static_cast<std::uint8_t>(v + static_cast<std::size_t>(__builtin_ctz(changed)));
        near.specialEntry = map[near.special];
    }
    return near;
}

std::size_t mapNearIdentity(const std::uint8_t* units, std::uint8_t* out, std::size_t count, const NearIdentity& near)
{
    const NearVectors k(near);
    return hasAvx2() ? mapNearIdentityAvx2(units, out, count, k, NearVectors32(k))
                     : mapNearIdentitySse2(units, out, count, k);
}

namespace {

constexpr unsigned literalRun = 0x80;
constexpr std::size_t longestRun = 128;
constexpr std::size_t batch = 8;  // runs decoded between two looks at the room left

// The bulk loops store every run in whole pieces of this many bytes, the last one reaching at most
// this far past the run; a literal run's pieces read as far past its units.
constexpr std::size_t pieceBytes = 32;

[[gnu::always_inline]] inline void store16(void* at, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(at), v);
}

[[gnu::always_inline]] inline __m128i load16(const void* at)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

// The bulk loops, compiled twice: as they are, and with AVX2 for every instruction (a broadcast is then
// one instruction, and the pieces are 32-byte stores).
namespace sse2 {
constexpr bool wide = false;
#include "coding/simd/bulk_decode_body.h"  // NOLINT(bugprone-suspicious-include)
}  // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
constexpr bool wide = true;
#include "coding/simd/bulk_decode_body.h"  // NOLINT(bugprone-suspicious-include)
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace

BulkDecoded decodeBulkBytes(std::span<const std::uint8_t> code, const std::array<std::uint8_t, 256>& map,
                            const std::optional<NearIdentity>& near, std::uint8_t* out, std::size_t pixels)
{
    if (hasAvx2())
        return near ? avx2::decodeBulkBytes<true>(code, map, *near, out, pixels)
                    : avx2::decodeBulkBytes<false>(code, map, NearIdentity{}, out, pixels);
    return near ? sse2::decodeBulkBytes<true>(code, map, *near, out, pixels)
                : sse2::decodeBulkBytes<false>(code, map, NearIdentity{}, out, pixels);
}

BulkDecoded decodeBulkColours16(std::span<const std::uint8_t> code, std::uint32_t* out, std::size_t pixels)
{
    return hasAvx2() ? avx2::decodeBulkColours16(code, out, pixels) : sse2::decodeBulkColours16(code, out, pixels);
}

}  // namespace tarvin::simd
