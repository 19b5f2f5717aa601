#include "coding/simd/encode_kernels.h"

#include <cstring>

#include <immintrin.h>

#include "coding/colours.h"
#include "coding/picture.h"
#include "coding/simd/cpu.h"

namespace tarvin::simd {
namespace {

// encodeColour8 on eight Rgb32 words, in 32-bit lanes: the levels packed, then its two near-colour
// rules, which move exactly the packed codes 0xC0 (to 0xA0) and 0x1C (to the transparency code).
[[gnu::target("avx2")]] inline __m256i codes8Of(const std::uint8_t* at)
{
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    // Three bits of red, three of green, two of blue: the word 0x00FF2040 gives 0xE0 | 0x04 | 0x01
    // = 0xE5.
    const __m256i packed =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 16), _mm256_set1_epi32(0xE0)),
                                        _mm256_and_si256(_mm256_srli_epi32(w, 11), _mm256_set1_epi32(0x1C))),
                        _mm256_and_si256(_mm256_srli_epi32(w, 6), _mm256_set1_epi32(0x03)));
    const __m256i transparent = _mm256_set1_epi32(transparencyCode8);
    const __m256i moved = _mm256_blendv_epi8(packed, _mm256_set1_epi32(0xA0), _mm256_cmpeq_epi32(packed, transparent));
    // Both tests read packed, not moved: a 0x1C that has become the transparency code must not
    // then be taken for a packed 0xC0 and sent on to 0xA0.
    return _mm256_blendv_epi8(moved, transparent, _mm256_cmpeq_epi32(packed, _mm256_set1_epi32(0x1C)));
}

// encodeColour16 on eight Rgb32 words.
[[gnu::target("avx2")]] inline __m256i codes16Of(const std::uint8_t* at)
{
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    // Five bits a channel, with bit 5 left free between green and blue: 0x00FF8040 gives 0xF800 |
    // 0x0400 | 0x0008 = 0xFC08 before the marker is added.
    const __m256i packed =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 8), _mm256_set1_epi32(0xF800)),
                                        _mm256_and_si256(_mm256_srli_epi32(w, 5), _mm256_set1_epi32(0x07C0))),
                        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 3), _mm256_set1_epi32(0x001F)),
                                        _mm256_set1_epi32(markerBit16)));
    const __m256i pureGreen = _mm256_set1_epi32(static_cast<int>(packRgb32(transparencyColour) & 0xFFFFFF));
    // The word's top byte is masked off, so it cannot spoil the match; the other 24 bits must
    // agree exactly.
    const __m256i isGreen = _mm256_cmpeq_epi32(_mm256_and_si256(w, _mm256_set1_epi32(0x00FFFFFF)), pureGreen);
    return _mm256_blendv_epi8(packed, _mm256_set1_epi32(transparencyCode16), isGreen);
}

[[gnu::target("avx2")]] std::size_t codes8Avx2(const std::uint8_t* words, std::size_t count, std::uint8_t* out)
{
    // The packs work within 128-bit halves; the permutation puts the 32 bytes back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        // Codes are at most 0xFF, so neither pack saturates. Each half ends up with four codes
        // from each of the four inputs, which is why order takes dwords 0 and 4 first, then 1 and
        // 5.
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

}  // namespace

// The test has to come before the call, since AVX2 instructions fault on a processor without them.
std::size_t codes8(const std::uint8_t* words, std::size_t count, std::uint8_t* out)
{
    return hasAvx2() ? codes8Avx2(words, count, out) : 0;
}

std::size_t codes16(const std::uint8_t* words, std::size_t count, std::uint16_t* out)
{
    return hasAvx2() ? codes16Avx2(words, count, out) : 0;
}

namespace {

// Sixteen bits at k, a multiple of 16: x86 keeps the words' bytes lowest first, as the bits count.
void putSixteen(std::uint64_t* bits, std::size_t k, int mask)
{
    const auto sixteen = static_cast<std::uint16_t>(mask);
    std::memcpy(reinterpret_cast<std::uint8_t*>(bits) + k / 8, &sixteen, 2);
}

// The bits from k (a multiple of 16) on, one by one, after the words from there on are cleared.
template <typename Code> void equalTail(const Code* codes, std::size_t k, std::size_t count, std::uint64_t* bits)
{
    const std::size_t words = equalNextWords(count);
    std::memset(reinterpret_cast<std::uint8_t*>(bits) + k / 8, 0, words * 8 - k / 8);
    for (; k + 1 < count; ++k)
        if (codes[k] == codes[k + 1])
            bits[k / 64] |= std::uint64_t{1} << (k % 64);
}

}  // namespace

void equalNext(const std::uint8_t* codes, std::size_t count, std::uint64_t* bits)
{
    std::size_t k = 0;
    // Sixteen codes against their next ones: the last read is codes[k + 16], below count.
    for (; k + 17 <= count; k += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + k + 1));
        putSixteen(bits, k, _mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
    }
    equalTail(codes, k, count, bits);
}

void equalNext(const std::uint16_t* codes, std::size_t count, std::uint64_t* bits)
{
    std::size_t k = 0;
    for (; k + 17 <= count; k += 16) {
        const auto at = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i)); };
        const __m128i low = _mm_cmpeq_epi16(at(k), at(k + 1));
        const __m128i high = _mm_cmpeq_epi16(at(k + 8), at(k + 9));
        putSixteen(bits, k, _mm_movemask_epi8(_mm_packs_epi16(low, high)));
    }
    equalTail(codes, k, count, bits);
}

}  // namespace tarvin::simd
