#pragma once

// The encoder's fast paths: pixel codes many at a time, spans found eight bytes of codes at a time
// (x86 stores the first code lowest, as the scans need), short copies without a call of memcpy.
// The functions that return a position leave what is past it to the encoder's plain loop.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvin::simd {

// The 8-bit and 16-bit codes of count Rgb32 words; the number done (AVX2 only, else none).
std::size_t codes8(const std::uint8_t* words, std::size_t count, std::uint8_t* out);
std::size_t codes16(const std::uint8_t* words, std::size_t count, std::uint16_t* out);

namespace swar {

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

}  // namespace swar

// From j on, past the codes equal to c: the first that differs, or where the plain loop goes on.
template <typename Code> std::size_t skipEqual(const Code* codes, std::size_t j, std::size_t n, Code c)
{
    if (j < n && codes[j] != c)
        return j;
    constexpr std::size_t perWord = 8 / sizeof(Code);
    const std::uint64_t all = swar::lanes<Code>(c);
    for (; j + perWord <= n; j += perWord) {
        const std::uint64_t differ = swar::load8(codes + j) ^ all;
        if (differ != 0)
            return j + swar::firstLane<Code>(differ);
    }
    return j;
}

// From k on, past the codes that do not start two equal codes in a row (three with Pairs): the
// first that does, or where the plain loop goes on.
template <typename Code, bool Pairs> std::size_t skipUnequal(const Code* codes, std::size_t k, std::size_t n)
{
    constexpr std::size_t ahead = Pairs ? 2 : 1;
    constexpr std::size_t perWord = 8 / sizeof(Code);
    for (; k + perWord + ahead <= n; k += perWord) {
        const std::uint64_t a = swar::load8(codes + k);
        const std::uint64_t b = swar::load8(codes + k + 1);
        std::uint64_t differ = a ^ b;
        if constexpr (Pairs)
            differ |= b ^ swar::load8(codes + k + 2);
        if (const std::uint64_t same = swar::zeroLanes<Code>(differ); same != 0)
            return k + swar::firstLane<Code>(same);
    }
    return k;
}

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
