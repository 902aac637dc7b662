#include "app/VectorState.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace sorrelby {

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// Compiled for AVX, run only where the CPU has it.
__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}

} // namespace

void clearUpperVectorState()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpperHalves();
}

#else

void clearUpperVectorState()
{
}

#endif

} // namespace sorrelby
