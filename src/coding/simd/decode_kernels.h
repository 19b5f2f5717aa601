#pragma once

// The decoder's fast paths for literal runs. Each returns how many of the count units it stored;
// the decoder stores the rest itself. SSE2 is always there on x86-64; AVX2 is chosen at run time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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

// The runs from the start of the code for as long as a whole run and a piece more fit into both the code
// and the picture: each run is stored in whole pieces (32 bytes, or up to 16 words of a short 16-bit
// literal run), so that most runs take one store and no branch on their length. A piece may reach
// past its run's end into pixels that the runs after it store again; written says how far the stores
// may have gone.
struct BulkDecoded {
    std::size_t codeUsed;  // the next control byte
    std::size_t pixels;    // the next pixel
    std::size_t written;   // pixels [0, written) were stored to
};

BulkDecoded decodeBulkBytes(std::span<const std::uint8_t> code, const std::array<std::uint8_t, 256>& map,
                            const std::optional<NearIdentity>& near, std::uint8_t* out, std::size_t pixels);
BulkDecoded decodeBulkColours16(std::span<const std::uint8_t> code, std::uint32_t* out, std::size_t pixels);

}  // namespace tarvin::simd
