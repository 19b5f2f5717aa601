#include "coding/simd/palette_kernels.h"

#include <cstring>
#include <immintrin.h>

#include "coding/palette_builder.h"
#include "coding/simd/cpu.h"

namespace tarvin::simd {
namespace {

// Their slots hashed together, and their entries gathered from the first slot and the one after it,
// where nearly every colour sits. With full, a colour that is not there (a free slot reached, or the
// free colour itself) is settled too, as index 0, and counted in misses.
// Eight entries by eight loads: on processors whose gather is microcoded, plain loads of indices taken
// from a vector are faster.
[[gnu::target("avx2")]] inline __m256i loadEight(const int* entries, __m256i slot)
{
    alignas(32) std::uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), slot);
    return _mm256_setr_epi32(entries[at[0]], entries[at[1]], entries[at[2]], entries[at[3]], entries[at[4]],
                             entries[at[5]], entries[at[6]], entries[at[7]]);
}

template <bool full>
[[gnu::target("avx2")]] std::size_t findColoursAvx2(const std::uint32_t* table, std::uint32_t freeEntry,
                                                    const std::uint8_t* words, std::size_t count, std::uint8_t* out,
                                                    std::size_t& misses)
{
    const __m256i colourMask = _mm256_set1_epi32(static_cast<int>(ColourIndex::colourBits));
    const __m256i factor = _mm256_set1_epi32(static_cast<int>(ColourIndex::hashFactor));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i freeColour = _mm256_set1_epi32(static_cast<int>(freeEntry));
    // The top byte of each entry (its index), four to a 128-bit half.
    const __m256i indexBytes = _mm256_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 7, 11,
                                                15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const auto* entries = reinterpret_cast<const int*>(table);
    bool lastMissed = false;  // a run of a missing colour is a miss for each of its pixels
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i colour =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 4 * i)), colourMask);
        // Eight more of the last pixel's colour (a run, or plain ground): its index again, no lookup.
        if (i > 0) {
            std::uint32_t last;
            std::memcpy(&last, words + 4 * (i - 1), 4);
            const __m256i same =
                _mm256_cmpeq_epi32(colour, _mm256_set1_epi32(static_cast<int>(last & ColourIndex::colourBits)));
            if (_mm256_movemask_epi8(same) == -1) {
                std::memset(out + i, out[i - 1], 8);
                if (full && lastMissed)
                    misses += 8;
                continue;
            }
        }
        // ColourIndex::slotOf, eight at a time.
        const __m256i slot =
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_xor_si256(colour, _mm256_srli_epi32(colour, 13)), factor),
                              ColourIndex::hashShift);
        __m256i entry = loadEight(entries, slot);
        // The free colour matches free slots: never a hit.
        const __m256i notLookedFor = _mm256_cmpeq_epi32(colour, freeColour);
        const __m256i hit =
            _mm256_andnot_si256(notLookedFor, _mm256_cmpeq_epi32(_mm256_and_si256(entry, colourMask), colour));
        __m256i missed = _mm256_setzero_si256();
        if constexpr (full)
            missed = _mm256_or_si256(notLookedFor, _mm256_andnot_si256(hit, _mm256_cmpeq_epi32(entry, freeColour)));
        if (_mm256_movemask_epi8(_mm256_or_si256(hit, missed)) != -1) {
            const __m256i second = loadEight(entries, _mm256_add_epi32(slot, one));
            const __m256i hitSecond =
                _mm256_andnot_si256(notLookedFor, _mm256_cmpeq_epi32(_mm256_and_si256(second, colourMask), colour));
            __m256i settled = _mm256_or_si256(_mm256_or_si256(hit, missed), hitSecond);
            if constexpr (full) {
                // Past a free first slot the second one is not looked at.
                const __m256i open = _mm256_andnot_si256(_mm256_or_si256(hit, missed), _mm256_set1_epi32(-1));
                const __m256i missedSecond =
                    _mm256_and_si256(open, _mm256_andnot_si256(hitSecond, _mm256_cmpeq_epi32(second, freeColour)));
                missed = _mm256_or_si256(missed, missedSecond);
                settled = _mm256_or_si256(settled, missedSecond);
            }
            if (_mm256_movemask_epi8(settled) != -1)
                return i;
            entry = _mm256_blendv_epi8(second, entry, _mm256_or_si256(hit, missed));
        }
        if constexpr (full) {
            entry = _mm256_andnot_si256(missed, entry);  // index 0
            const int missedLanes = _mm256_movemask_ps(_mm256_castsi256_ps(missed));
            misses += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(missedLanes)));
            lastMissed = (missedLanes & 0x80) != 0;
        }
        const __m256i picked = _mm256_shuffle_epi8(entry, indexBytes);
        const auto low = static_cast<std::uint32_t>(_mm256_extract_epi32(picked, 0));
        const auto high = static_cast<std::uint32_t>(_mm256_extract_epi32(picked, 4));
        std::memcpy(out + i, &low, 4);
        std::memcpy(out + i + 4, &high, 4);
    }
    return i;
}

}  // namespace

std::size_t findColours(const std::uint32_t* entries, std::uint32_t freeEntry, const std::uint8_t* words,
                        std::size_t count, std::uint8_t* out)
{
    static_assert(ColourIndex::slots == std::size_t{1} << (32 - ColourIndex::hashShift));
    std::size_t misses = 0;
    return hasAvx2() ? findColoursAvx2<false>(entries, freeEntry, words, count, out, misses) : 0;
}

std::size_t findColoursFull(const std::uint32_t* entries, std::uint32_t freeEntry, const std::uint8_t* words,
                            std::size_t count, std::uint8_t* out, std::size_t& misses)
{
    return hasAvx2() ? findColoursAvx2<true>(entries, freeEntry, words, count, out, misses) : 0;
}

}  // namespace tarvin::simd
