#pragma once

// What the fuzz targets share: a failed property aborts, so libFuzzer keeps the input.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace tarvin::fuzz {

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

// The pixel units of a run-length code, read the plain way, one run at a time: the oracle that
// the decoder and the encoder are held to. A run cut short by the end keeps the whole units that
// are there; a last byte alone is not a control byte.
struct Runs {
    std::vector<std::uint32_t> units;  // one entry per pixel, in scan order
    bool usedZeroControl = false;      // 0x00 or 0x80 appeared (the encoder never writes them)
};

// Stops collecting after limit pixels (a 64 KB code can stand for millions).
inline Runs readRuns(std::span<const std::uint8_t> code, std::size_t unitBytes, std::size_t limit = SIZE_MAX)
{
    Runs runs;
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

}  // namespace tarvin::fuzz
