#pragma once

// .sba files made byte by byte for tests, fuzz seeds and benchmarks, written from the layout rather
// than by the writer under test, so that they can also be wrong in any way a test wants.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sba/sba_file.h"

namespace tarvin::support {

using Bytes = std::vector<std::uint8_t>;

struct SbaHeader {
    std::uint8_t width = 2;
    std::uint8_t height = 1;
    std::uint8_t frameCount = 1;  // what the header says; readers ignore it
    std::uint8_t loop = 0;        // 1: the animation loops
};

// The header's bytes: 01 00 06 00  W 00  H 00  N 00  02 00 04 00 FA 00  L 00, laid out by sba's numbers.
inline Bytes sbaHeader(const SbaHeader& h)
{
    Bytes out(headerSize, 0);
    std::copy(headerSignature.begin(), headerSignature.end(), out.begin());
    out[widthOffset] = h.width;
    out[heightOffset] = h.height;
    out[frameCountOffset] = h.frameCount;
    std::copy(headerConstant.begin(), headerConstant.end(),
              out.begin() + static_cast<std::ptrdiff_t>(headerConstantOffset));
    out[loopFlagOffset] = h.loop;
    return out;
}

// A record: type 00, the size low byte first, then data (at most 65535 bytes).
inline Bytes sbaRecord(std::uint8_t type, const Bytes& data)
{
    Bytes out{type, 0x00, static_cast<std::uint8_t>(data.size() & 0xFF), static_cast<std::uint8_t>(data.size() >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes& operator+=(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

inline Bytes operator+(Bytes out, const Bytes& more)
{
    return out += more;
}

struct SbaRecord {
    std::uint8_t type = recordFrame8;
    Bytes data;
};

// A whole file: the header, then the records in order.
inline Bytes sbaFile(const SbaHeader& header, const std::vector<SbaRecord>& records)
{
    Bytes out = sbaHeader(header);
    for (const SbaRecord& r : records)
        out += sbaRecord(r.type, r.data);
    return out;
}

}  // namespace tarvin::support
