#pragma once

// The fast paths of a palette frame's map: a colour table as words and their hash slots, and the entry
// nearest to a colour.
// Each returns how much it did (AVX2 only, else nothing); the decoder does the rest itself.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "document/colour.h"

namespace tarvin::simd {

// The colours table[0, n) as words 0xRRGGBB into keys; the number done.
std::size_t colourKeys(const Colour* table, std::size_t n, std::uint32_t* keys);

// The first index of the smallest squared distance in red, green and blue from c among keys[0, n),
// n from 1 to 256; none without AVX2.
std::optional<std::uint8_t> nearestKey(const std::uint32_t* keys, std::size_t n, Colour c);

// The hash slot of a key: the top bits of its product with a 64-bit odd number (mod 2^64).
inline constexpr unsigned keySlotBits = 12;
inline constexpr std::uint64_t keySlotFactor = 0x9E3779B97F4A7C15u;
constexpr std::uint16_t slotOfKey(std::uint32_t key)
{
    return static_cast<std::uint16_t>((key * keySlotFactor) >> (64 - keySlotBits));
}

// slotOfKey of keys[0, n) into slots; the number done.
std::size_t keySlots(const std::uint32_t* keys, std::size_t n, std::uint16_t* slots);

// Where the first of keys[0, n) that equals key is, or a place from which none before n does; none
// without AVX2.
std::size_t firstKey(const std::uint32_t* keys, std::size_t n, std::uint32_t key);

}  // namespace tarvin::simd
