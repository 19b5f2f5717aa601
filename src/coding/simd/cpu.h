#pragma once

// What the processor can run, asked once. Only built where the fast paths are (TARVIN_SIMD on x86).

namespace tarvin::simd {

inline bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace tarvin::simd
