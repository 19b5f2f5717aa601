// The codec's own question to the processor, against the compiler's: a wrong answer would not fail any
// decode, it would only choose the slower loops, or the vector ones on a processor without them.

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include "coding/simd/cpu.h"

namespace tarvin {
namespace {

TEST(Processor, Avx2IsFoundAsTheCompilerFindsIt)
{
    EXPECT_EQ(simd::hasAvx2(), __builtin_cpu_supports("avx2") != 0);
}

}  // namespace
}  // namespace tarvin
#endif
