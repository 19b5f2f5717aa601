#pragma once

// The palette builder's fast path: ColourIndex::find for eight pixels at a time.

#include <cstddef>
#include <cstdint>

namespace tarvin::simd {

// The indices of the Rgb32 words of count pixels, looked up in the entries of a ColourIndex whose
// free slots hold freeEntry, block by block of eight, up to the first block it cannot settle (a
// colour not in its first two slots, or not there at all) or the last few pixels. Returns the
// number of pixels settled (AVX2 only, else none).
std::size_t findColours(const std::uint32_t* entries, std::uint32_t freeEntry, const std::uint8_t* words,
                        std::size_t count, std::uint8_t* out);

// findColours for a full palette: a colour that is not there settles too, as index 0, and adds one to
// misses (for every pixel of it); only a block with a colour past its first two slots stops it.
std::size_t findColoursFull(const std::uint32_t* entries, std::uint32_t freeEntry, const std::uint8_t* words,
                            std::size_t count, std::uint8_t* out, std::size_t& misses);

}  // namespace tarvin::simd
