#pragma once

// What the processor can run, asked once, when first needed. Only built where the fast paths are
// (TARVIN_SIMD on x86). Asked here rather than through __builtin_cpu_supports, which links in a
// constructor that asks the processor everything at every start of the program: in a virtual machine,
// where each question traps, that was a few hundredths of a millisecond of every tarvin-cli command,
// most of which decode nothing.

#include <cpuid.h>

namespace tarvin::simd {

inline bool hasAvx2()
{
    static const bool avx2 = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0)
            return false;
        // The system must keep the vector registers' upper halves (XCR0's SSE and AVX state bits).
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        if ((low & 6u) != 6u)
            return false;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
    }();
    return avx2;
}

}  // namespace tarvin::simd
