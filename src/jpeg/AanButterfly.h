// The eight-point forward DCT butterfly of Arai, Agui and Nakajima, written
// once for every lane type: a single float, or a vector of floats (SSE's
// __m128, AVX's __m256, any GCC/Clang float vector) in which lane i works on
// column (or row) i. Each lane performs exactly the scalar operations in the
// scalar order, so every instantiation rounds identically.
//
// The functions carry no target attribute: inlined into a function built for
// AVX2 or AVX-512 they are compiled with that function's instructions, and
// the double-precision products become one wide vector where the target has
// one (eight doubles in a 512-bit register).
#pragma once

#include <cstddef>

#include "jpeg/JpegTables.h"

namespace quorvane::jpeg::aan {

// Every named temporary is a float; products with the double constants are
// formed in double precision and rounded to float when stored.
[[gnu::always_inline]] inline float Times(float value, double constant) {
    return static_cast<float>(double(value) * constant);
}
[[gnu::always_inline]] inline float TimesPlus(float value, double constant, float addend) {
    return static_cast<float>(constant * double(value) + double(addend));
}

// As many doubles as a vector of `FloatBytes` bytes holds floats.
template <std::size_t FloatBytes>
struct DoubleLanes;
template <>
struct DoubleLanes<16> {
    using type = double __attribute__((vector_size(32)));
};
template <>
struct DoubleLanes<32> {
    using type = double __attribute__((vector_size(64)));
};
template <>
struct DoubleLanes<64> {
    using type = double __attribute__((vector_size(128)));
};

template <class Lanes>
[[gnu::always_inline]] inline Lanes Times(Lanes value, double constant) {
    using Doubles = typename DoubleLanes<sizeof(Lanes)>::type;
    return __builtin_convertvector(__builtin_convertvector(value, Doubles) * constant, Lanes);
}
template <class Lanes>
[[gnu::always_inline]] inline Lanes TimesPlus(Lanes value, double constant, Lanes addend) {
    using Doubles = typename DoubleLanes<sizeof(Lanes)>::type;
    return __builtin_convertvector(__builtin_convertvector(value, Doubles) * constant +
                                       __builtin_convertvector(addend, Doubles),
                                   Lanes);
}

// Transforms d[0..7] in place; afterwards d[k] holds 8·a[k]·F(k) of T.81
// A.3.3 (the AAN scale factors are folded into the quantizer).
template <class Lanes>
[[gnu::always_inline]] inline void Dct8(Lanes d[8]) {
    const Lanes tmp0 = d[0] + d[7], tmp7 = d[0] - d[7];
    const Lanes tmp1 = d[1] + d[6], tmp6 = d[1] - d[6];
    const Lanes tmp2 = d[2] + d[5], tmp5 = d[2] - d[5];
    const Lanes tmp3 = d[3] + d[4], tmp4 = d[3] - d[4];

    const Lanes tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2;
    d[0] = tmp10 + tmp11;
    d[4] = tmp10 - tmp11;
    const Lanes z1 = Times(tmp1 - tmp2 + tmp13, kC4);
    d[2] = tmp13 + z1;
    d[6] = tmp13 - z1;

    const Lanes p10 = tmp4 + tmp5, p11 = tmp5 + tmp6, p12 = tmp6 + tmp7;
    const Lanes z5 = Times(p10 - p12, kC6);
    const Lanes z2 = TimesPlus(p10, kC2MinusC6, z5);
    const Lanes z4 = TimesPlus(p12, kC2PlusC6, z5);
    const Lanes z3 = Times(p11, kC4);
    const Lanes z11 = tmp7 + z3, z13 = tmp7 - z3;
    d[5] = z13 + z2;
    d[3] = z13 - z2;
    d[1] = z11 + z4;
    d[7] = z11 - z4;
}

}  // namespace quorvane::jpeg::aan
