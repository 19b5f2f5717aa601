#pragma once

// The decoder's fast path for repeat runs: count pixels of one value, in 16-byte stores (the last
// one overlapping the one before), never past the run's end. Most runs are too short for memset's
// set-up to pay. SSE2, which every x86-64 processor has.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace tarvin::simd {

template <typename Pixel> inline void fillRun(Pixel* out, std::size_t count, Pixel value)
{
    static_assert(sizeof(Pixel) == 1 || sizeof(Pixel) == 4);
    auto* to = reinterpret_cast<std::uint8_t*>(out);
    const std::size_t bytes = count * sizeof(Pixel);
    const __m128i splat =
        sizeof(Pixel) == 1 ? _mm_set1_epi8(static_cast<char>(value)) : _mm_set1_epi32(static_cast<int>(value));
    if (bytes >= 16) {
        for (std::size_t k = 0; k + 16 < bytes; k += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), splat);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + bytes - 16), splat);
        return;
    }
    const auto eight = static_cast<std::uint64_t>(_mm_cvtsi128_si64(splat));
    const auto four = static_cast<std::uint32_t>(eight);
    if (bytes >= 8) {
        std::memcpy(to, &eight, 8);
        std::memcpy(to + bytes - 8, &eight, 8);
    } else if (bytes >= 4) {
        std::memcpy(to, &four, 4);
        std::memcpy(to + bytes - 4, &four, 4);
    } else {
        for (std::size_t k = 0; k < bytes; ++k)
            to[k] = static_cast<std::uint8_t>(four);
    }
}

}  // namespace tarvin::simd
