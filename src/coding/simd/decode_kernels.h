#pragma once

// The decoder's fast paths for literal runs. Each returns how many of the count units it stored;
// the decoder stores the rest itself. SSE2 is always there on x86-64; AVX2 is chosen at run time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tarvin::simd {

// 16-bit codes (two bytes, low first) to the Rgb32 words of decodeColour16.
std::size_t decodeColours16(const std::uint8_t* units, std::uint32_t* out, std::size_t count);

// A map of one-byte units to table entries that keeps most values as they are: v > last gives
// beyond, v == special gives specialEntry, any other v itself. The 8-bit codes' map is one, and so
// is the map of a palette without repeated colours.
struct NearIdentity {
    std::uint8_t special;
    std::uint8_t specialEntry;
    std::uint8_t last;
    std::uint8_t beyond;
};

std::optional<NearIdentity> nearIdentityOf(const std::array<std::uint8_t, 256>& map);

std::size_t mapNearIdentity(const std::uint8_t* units, std::uint8_t* out, std::size_t count, const NearIdentity& near);

}  // namespace tarvin::simd
