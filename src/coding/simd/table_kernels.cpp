#include "coding/simd/table_kernels.h"

#include <immintrin.h>
#include <limits>

#include "coding/simd/cpu.h"

namespace tarvin::simd {
namespace {

[[gnu::target("avx2")]] std::size_t colourKeysAvx2(const Colour* table, std::size_t n, std::uint32_t* keys)
{
    static_assert(sizeof(Colour) == 3);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(table);
    // Eight colours are 24 bytes: words 0-2 to the low half, 3-5 to the high one, then blue, green,
    // red and a zero byte for each colour.
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1, 5, 4, 3,
                                           -1, 8, 7, 6, -1, 11, 10, 9, -1);
    std::size_t i = 0;
    // Each load takes 32 bytes, 8 past the eight colours: the last colours are left when that is past n.
    for (; 3 * i + 32 <= 3 * n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 3 * i));
        const __m256i words = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, halves), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys + i), words);
    }
    return i;
}

// slotOfKey of the keys in the even lanes, each in its 64-bit lane: the key by the factor's low half,
// and by its high half shifted up.
[[gnu::target("avx2")]] inline __m256i evenSlots(__m256i k)
{
    const __m256i low = _mm256_set1_epi64x(static_cast<long long>(keySlotFactor & 0xFFFFFFFFu));
    const __m256i high = _mm256_set1_epi64x(static_cast<long long>(keySlotFactor >> 32));
    const __m256i product =
        _mm256_add_epi64(_mm256_mul_epu32(k, low), _mm256_slli_epi64(_mm256_mul_epu32(k, high), 32));
    return _mm256_srli_epi64(product, 64 - keySlotBits);
}

[[gnu::target("avx2")]] std::size_t keySlotsAvx2(const std::uint32_t* keys, std::size_t n, std::uint16_t* slots)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + i));
        const __m256i even = evenSlots(k);
        const __m256i odd = evenSlots(_mm256_srli_epi64(k, 32));
        const __m256i both = _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));  // lane k: the slot of key k
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slots + i), packed);
    }
    return i;
}

[[gnu::target("avx2")]] std::uint8_t nearestKeyAvx2(const std::uint32_t* keys, std::size_t n, Colour c)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i red = _mm256_set1_epi32(c.red);
    const __m256i green = _mm256_set1_epi32(c.green);
    const __m256i blue = _mm256_set1_epi32(c.blue);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    alignas(32) std::int32_t distance[256 + 8];
    __m256i best = _mm256_set1_epi32(std::numeric_limits<std::int32_t>::max());
    // The lanes past n get the largest distance; the keys are read no further than n.
    for (std::size_t i = 0; i < n; i += 8) {
        const std::size_t left = n - i;
        __m256i k;
        if (left >= 8) {
            k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + i));
        } else {
            alignas(32) std::uint32_t tail[8] = {};
            for (std::size_t j = 0; j < left; ++j)
                tail[j] = keys[i + j];
            k = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
        }
        const __m256i dr = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(k, 16), byte), red);
        const __m256i dg = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(k, 8), byte), green);
        const __m256i db = _mm256_sub_epi32(_mm256_and_si256(k, byte), blue);
        __m256i d = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(dr, dr), _mm256_mullo_epi32(dg, dg)),
                                     _mm256_mullo_epi32(db, db));
        const __m256i outside = _mm256_cmpgt_epi32(_mm256_add_epi32(lanes, _mm256_set1_epi32(static_cast<int>(i))),
                                                   _mm256_set1_epi32(static_cast<int>(n) - 1));
        d = _mm256_or_si256(d, _mm256_and_si256(outside, _mm256_set1_epi32(std::numeric_limits<std::int32_t>::max())));
        _mm256_store_si256(reinterpret_cast<__m256i*>(distance + i), d);
        best = _mm256_min_epi32(best, d);
    }
    // The smallest in every lane, then the first block that holds it.
    best = _mm256_min_epi32(best, _mm256_permute2x128_si256(best, best, 1));
    best = _mm256_min_epi32(best, _mm256_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = _mm256_min_epi32(best, _mm256_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    for (std::size_t i = 0;; i += 8) {
        const __m256i d = _mm256_load_si256(reinterpret_cast<const __m256i*>(distance + i));
        const auto at = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(d, best))));
        if (at != 0)
            return static_cast<std::uint8_t>(i + static_cast<std::size_t>(__builtin_ctz(at)));
    }
}

[[gnu::target("avx2")]] std::size_t firstKeyAvx2(const std::uint32_t* keys, std::size_t n, std::uint32_t key)
{
    const __m256i wanted = _mm256_set1_epi32(static_cast<int>(key));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i same = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + i)), wanted);
        const auto at = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(same)));
        if (at != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(at));
    }
    return i;
}

}  // namespace

std::size_t colourKeys(const Colour* table, std::size_t n, std::uint32_t* keys)
{
    return hasAvx2() ? colourKeysAvx2(table, n, keys) : 0;
}

std::size_t keySlots(const std::uint32_t* keys, std::size_t n, std::uint16_t* slots)
{
    return hasAvx2() ? keySlotsAvx2(keys, n, slots) : 0;
}

std::optional<std::uint8_t> nearestKey(const std::uint32_t* keys, std::size_t n, Colour c)
{
    if (!hasAvx2())
        return std::nullopt;
    return nearestKeyAvx2(keys, n, c);
}

std::size_t firstKey(const std::uint32_t* keys, std::size_t n, std::uint32_t key)
{
    return hasAvx2() ? firstKeyAvx2(keys, n, key) : 0;
}

}  // namespace tarvin::simd
