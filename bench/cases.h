#pragma once

// The groups of cases, registered by main in the order they run, with floor samples between them.

namespace tarvin::bench {

// The floors: memcpy of the 16 KiB of an 8-bit or palette picture and of the 64 KiB of a 32-bit one,
// one sample of each; main takes the median of the samples spread through the run.
inline constexpr const char* floor16Name = "floor/memcpy_16KiB";
inline constexpr const char* floor64Name = "floor/memcpy_64KiB";
void registerFloorSample(int sample);
void registerTrapCase();
void registerShowCases();
void registerCodeCases();
void registerFileCases();
void registerBmpCases();  // only where the pictures layer is built (TARVIN_BENCH_BMP)

}  // namespace tarvin::bench
