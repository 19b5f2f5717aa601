#pragma once

// The encoder's fast paths: pixel codes many at a time, the bits of which codes equal their next,
// sixteen at a time, short copies without a call of memcpy.
// The functions that return a position leave what is past it to the encoder's plain loop.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvin::simd {

// Bit k (64 to a word, the lowest first) says whether codes[k] == codes[k + 1]; the bits from
// count - 1 on are 0, and a word of zeros follows the last one, so that 64 bits can be read from any
// bit below count. bits holds equalNextWords(count) words; every one of them is written.
constexpr std::size_t equalNextWords(std::size_t count)
{
    return (count + 63) / 64 + 1;
}
void equalNext(const std::uint8_t* codes, std::size_t count, std::uint64_t* bits);
void equalNext(const std::uint16_t* codes, std::size_t count, std::uint64_t* bits);

// The 8-bit and 16-bit codes of count Rgb32 words; the number done (AVX2 only, else none).
std::size_t codes8(const std::uint8_t* words, std::size_t count, std::uint8_t* out);
std::size_t codes16(const std::uint8_t* words, std::size_t count, std::uint16_t* out);

// Copies n bytes, n at most 254, in 16-byte pieces (the last one overlapping the one before) and
// never one call of memcpy with a size only known at run time: these are too short for its set-up.
inline void copyShort(std::uint8_t* to, const std::uint8_t* from, std::size_t n)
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

}  // namespace tarvin::simd
