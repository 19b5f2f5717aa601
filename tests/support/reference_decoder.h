#pragma once

// The run-length code read the plain way, one run at a time: the oracle that the tests and the
// fuzz targets hold the decoder and the encoder to. Standard library only, so the fuzzers use it too.
//
//   control byte c >= 0x80: 256 - c units follow, one pixel each; c < 0x80: one unit, c pixels.
//   A run cut short by the end keeps the whole units that are there; a last byte alone is not a
//   control byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvin::support {

struct ReferenceRuns {
    std::vector<std::uint32_t> units;  // the unit value of each pixel the runs reach, in scan order
    bool usedZeroControl = false;      // 0x00 or 0x80 appeared (the encoder never writes them)
};

// Stops collecting after limit pixels (a 64 KB code can stand for millions).
inline ReferenceRuns referenceDecode(std::span<const std::uint8_t> code, std::size_t unitBytes,
                                     std::size_t limit = SIZE_MAX)
{
    ReferenceRuns runs;
    auto unitAt = [&](std::size_t p) {
        std::uint32_t v = code[p];
        if (unitBytes == 2)
            v |= std::uint32_t{code[p + 1]} << 8;
        return v;
    };
    std::size_t p = 0;
    while (p + 1 < code.size()) {
        const unsigned c = code[p++];
        if (c == 0x00 || c == 0x80)
            runs.usedZeroControl = true;
        if (c >= 0x80) {
            for (unsigned i = 0; i < 256 - c; ++i) {
                if (code.size() - p < unitBytes)
                    return runs;
                if (runs.units.size() < limit)
                    runs.units.push_back(unitAt(p));
                p += unitBytes;
            }
        } else {
            if (code.size() - p < unitBytes)
                return runs;
            const std::size_t room = limit - std::min(limit, runs.units.size());
            runs.units.insert(runs.units.end(), std::min<std::size_t>(c, room), unitAt(p));
            p += unitBytes;
        }
    }
    return runs;
}

}  // namespace tarvin::support
