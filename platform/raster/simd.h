// Groups of lanes in vector registers for the pipeline's stages (GCC / Clang vector extension):
// arithmetic on a group compiles to the target's SIMD instructions, kGroup lanes at a time (16 with
// AVX-512, 8 with AVX, else 4; the shader layer's width), and groups of 4 for the remainders.
#pragma once

#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "shader/sm1.h"

namespace raster {

using sm1::kGroup;

template <int W>
struct LaneGroup {
    typedef float F __attribute__((vector_size(W * 4)));
    typedef int32_t I __attribute__((vector_size(W * 4)));
    typedef uint16_t H __attribute__((vector_size(W * 4)));
    typedef uint32_t U __attribute__((vector_size(W * 4)));
};

template <int W>
inline typename LaneGroup<W>::F LoadF(const float* p)
{
    typename LaneGroup<W>::F x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
template <int W>
inline void StoreF(float* p, typename LaneGroup<W>::F x)
{
    std::memcpy(p, &x, sizeof x);
}
template <int W>
inline typename LaneGroup<W>::I LoadI(const int32_t* p)
{
    typename LaneGroup<W>::I x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
template <int W>
inline void StoreI(int32_t* p, typename LaneGroup<W>::I x)
{
    std::memcpy(p, &x, sizeof x);
}

// The sign bits of a group's lanes, lane k in bit k.
template <int W>
inline int SignBits(typename LaneGroup<W>::I x)
{
#if defined(__AVX512F__)
    if constexpr (W == 16)
        return int(_mm512_cmplt_epi32_mask(__m512i(x), _mm512_setzero_si512()));
    else
#endif
#if defined(__AVX__)
        if constexpr (W == 8)
        return _mm256_movemask_ps(__m256(x));
    else
#endif
        return _mm_movemask_ps(__m128(x));
}

// The processor's min and max: the second operand where the first is not a number.
template <int W>
inline typename LaneGroup<W>::F MaxF(typename LaneGroup<W>::F a, typename LaneGroup<W>::F b)
{
    using F = typename LaneGroup<W>::F;
#if defined(__AVX512F__)
    if constexpr (W == 16)
        return F(_mm512_maskz_max_ps(0xFFFF, __m512(a), __m512(b)));
    else
#endif
#if defined(__AVX__)
        if constexpr (W == 8)
        return F(_mm256_max_ps(__m256(a), __m256(b)));
    else
#endif
        return F(_mm_max_ps(__m128(a), __m128(b)));
}
template <int W>
inline typename LaneGroup<W>::F MinF(typename LaneGroup<W>::F a, typename LaneGroup<W>::F b)
{
    using F = typename LaneGroup<W>::F;
#if defined(__AVX512F__)
    if constexpr (W == 16)
        return F(_mm512_maskz_min_ps(0xFFFF, __m512(a), __m512(b)));
    else
#endif
#if defined(__AVX__)
        if constexpr (W == 8)
        return F(_mm256_min_ps(__m256(a), __m256(b)));
    else
#endif
        return F(_mm_min_ps(__m128(a), __m128(b)));
}

} // namespace raster
