#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvin::bench {

// Two page-aligned buffers, each with room for a frame's 65536 bytes at any offset within a page.
class CopyBuffers {
public:
    static constexpr std::size_t bytes = 128 * 128 * 4;
    static constexpr std::size_t page = 4096;

    CopyBuffers();
    ~CopyBuffers();
    CopyBuffers(const CopyBuffers&) = delete;
    CopyBuffers& operator=(const CopyBuffers&) = delete;

    std::uint8_t* destination(std::size_t offset) { return destination_ + offset; }
    std::uint8_t* source(std::size_t offset) { return source_ + offset; }

private:
    std::uint8_t* destination_;
    std::uint8_t* source_;
};

// The floor's offsets: destination - source is far from 16 modulo 4096, where glibc's memcpy
// slows down many times over on this kind of processor.
inline constexpr std::size_t floorDestinationOffset = 0;
inline constexpr std::size_t floorSourceOffset = 2048 + 64;

}  // namespace tarvin::bench
