#include "jpeg/ForwardDct.h"

#include <cmath>

#include "jpeg/JpegTables.h"
#include "platform/NumberedError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::jpeg {
namespace {

// Every named temporary is a float; products with the double constants are
// formed in double precision and rounded to float when stored.
inline float Times(float value, double constant) { return static_cast<float>(double(value) * constant); }

void Dct8(float* d, int stride) {
    const float tmp0 = d[0] + d[7 * stride], tmp7 = d[0] - d[7 * stride];
    const float tmp1 = d[stride] + d[6 * stride], tmp6 = d[stride] - d[6 * stride];
    const float tmp2 = d[2 * stride] + d[5 * stride], tmp5 = d[2 * stride] - d[5 * stride];
    const float tmp3 = d[3 * stride] + d[4 * stride], tmp4 = d[3 * stride] - d[4 * stride];

    const float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2;
    d[0] = tmp10 + tmp11;
    d[4 * stride] = tmp10 - tmp11;
    const float z1 = Times(tmp1 - tmp2 + tmp13, kC4);
    d[2 * stride] = tmp13 + z1;
    d[6 * stride] = tmp13 - z1;

    const float p10 = tmp4 + tmp5, p11 = tmp5 + tmp6, p12 = tmp6 + tmp7;
    const float z5 = Times(p10 - p12, kC6);
    const float z2 = static_cast<float>(kC2MinusC6 * double(p10) + double(z5));
    const float z4 = static_cast<float>(kC2PlusC6 * double(p12) + double(z5));
    const float z3 = Times(p11, kC4);
    const float z11 = tmp7 + z3, z13 = tmp7 - z3;
    d[5 * stride] = z13 + z2;
    d[3 * stride] = z13 - z2;
    d[stride] = z11 + z4;
    d[7 * stride] = z11 - z4;
}

#if defined(__SSE2__)
// Four lanes of the same computation as Dct8: lane i works on column (or
// row) i. Double-precision products go through two __m128d halves.
inline __m128 TimesV(__m128 value, double constant) {
    const __m128d c = _mm_set1_pd(constant);
    const __m128d low = _mm_mul_pd(_mm_cvtps_pd(value), c);
    const __m128d high = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(value, value)), c);
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

inline __m128 TimesPlusV(__m128 value, double constant, __m128 addend) {
    const __m128d c = _mm_set1_pd(constant);
    const __m128d low = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(value), c), _mm_cvtps_pd(addend));
    const __m128d high = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(value, value)), c),
                                    _mm_cvtps_pd(_mm_movehl_ps(addend, addend)));
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

inline void Dct8V(__m128 d[8]) {
    const __m128 tmp0 = _mm_add_ps(d[0], d[7]), tmp7 = _mm_sub_ps(d[0], d[7]);
    const __m128 tmp1 = _mm_add_ps(d[1], d[6]), tmp6 = _mm_sub_ps(d[1], d[6]);
    const __m128 tmp2 = _mm_add_ps(d[2], d[5]), tmp5 = _mm_sub_ps(d[2], d[5]);
    const __m128 tmp3 = _mm_add_ps(d[3], d[4]), tmp4 = _mm_sub_ps(d[3], d[4]);

    const __m128 tmp10 = _mm_add_ps(tmp0, tmp3), tmp13 = _mm_sub_ps(tmp0, tmp3), tmp11 = _mm_add_ps(tmp1, tmp2);
    d[0] = _mm_add_ps(tmp10, tmp11);
    d[4] = _mm_sub_ps(tmp10, tmp11);
    const __m128 z1 = TimesV(_mm_add_ps(_mm_sub_ps(tmp1, tmp2), tmp13), kC4);
    d[2] = _mm_add_ps(tmp13, z1);
    d[6] = _mm_sub_ps(tmp13, z1);

    const __m128 p10 = _mm_add_ps(tmp4, tmp5), p11 = _mm_add_ps(tmp5, tmp6), p12 = _mm_add_ps(tmp6, tmp7);
    const __m128 z5 = TimesV(_mm_sub_ps(p10, p12), kC6);
    const __m128 z2 = TimesPlusV(p10, kC2MinusC6, z5);
    const __m128 z4 = TimesPlusV(p12, kC2PlusC6, z5);
    const __m128 z3 = TimesV(p11, kC4);
    const __m128 z11 = _mm_add_ps(tmp7, z3), z13 = _mm_sub_ps(tmp7, z3);
    d[5] = _mm_add_ps(z13, z2);
    d[3] = _mm_sub_ps(z13, z2);
    d[1] = _mm_add_ps(z11, z4);
    d[7] = _mm_sub_ps(z11, z4);
}

// Transposes the 8×8 block held as rows of two vectors: left[r] holds
// columns 0-3 of row r, right[r] columns 4-7.
inline void Transpose8(__m128 left[8], __m128 right[8]) {
    __m128 a0 = left[0], a1 = left[1], a2 = left[2], a3 = left[3];
    __m128 b0 = right[0], b1 = right[1], b2 = right[2], b3 = right[3];
    __m128 c0 = left[4], c1 = left[5], c2 = left[6], c3 = left[7];
    __m128 e0 = right[4], e1 = right[5], e2 = right[6], e3 = right[7];
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
    // Block (rows 0-3, cols 0-3) stays; (rows 0-3, cols 4-7) swaps with (rows 4-7, cols 0-3).
    left[0] = a0, left[1] = a1, left[2] = a2, left[3] = a3;
    right[0] = c0, right[1] = c1, right[2] = c2, right[3] = c3;
    left[4] = b0, left[5] = b1, left[6] = b2, left[7] = b3;
    right[4] = e0, right[5] = e1, right[6] = e2, right[7] = e3;
}
#endif

}  // namespace

void ForwardDct(float block[64]) {
    for (int column = 0; column < 8; ++column) Dct8(block + column, 8);
    for (int row = 0; row < 8; ++row) Dct8(block + row * 8, 1);
}

void QuantizeBlock(const float block[64], const float naturalMultipliers[64], std::int16_t zigzag[64]) {
    for (int n = 0; n < 64; ++n) {
        const float product = block[n] * naturalMultipliers[n];
        const float rounded = std::nearbyint(product);  // ties to even in the default rounding mode
        if (!(rounded >= -32768.0f && rounded <= 32767.0f)) throw OverflowError();
        zigzag[kZigZagIndex[n]] = static_cast<std::int16_t>(rounded);
    }
}

void TransformAndQuantize(float block[64], const float naturalMultipliers[64], std::int16_t zigzag[64]) {
#if defined(__SSE2__)
    __m128 left[8], right[8];
    for (int r = 0; r < 8; ++r) {
        left[r] = _mm_loadu_ps(block + 8 * r);
        right[r] = _mm_loadu_ps(block + 8 * r + 4);
    }
    // Column pass: each vector holds one row, so lanes run along the columns.
    Dct8V(left);
    Dct8V(right);
    // Row pass on the transposed block, transposed back afterwards.
    Transpose8(left, right);
    Dct8V(left);
    Dct8V(right);
    Transpose8(left, right);

    alignas(16) std::int32_t values[64];
    __m128i outOfRange = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi32(32767), low = _mm_set1_epi32(-32768);
    for (int r = 0; r < 8; ++r) {
        // cvtps rounds with the current mode: to nearest, ties to even.
        const __m128i a = _mm_cvtps_epi32(_mm_mul_ps(left[r], _mm_loadu_ps(naturalMultipliers + 8 * r)));
        const __m128i b = _mm_cvtps_epi32(_mm_mul_ps(right[r], _mm_loadu_ps(naturalMultipliers + 8 * r + 4)));
        outOfRange = _mm_or_si128(outOfRange, _mm_or_si128(_mm_cmpgt_epi32(a, high), _mm_cmplt_epi32(a, low)));
        outOfRange = _mm_or_si128(outOfRange, _mm_or_si128(_mm_cmpgt_epi32(b, high), _mm_cmplt_epi32(b, low)));
        _mm_store_si128(reinterpret_cast<__m128i*>(values + 8 * r), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(values + 8 * r + 4), b);
    }
    if (_mm_movemask_epi8(outOfRange) != 0) throw OverflowError();
    for (int n = 0; n < 64; ++n) zigzag[kZigZagIndex[n]] = static_cast<std::int16_t>(values[n]);
#else
    ForwardDct(block);
    QuantizeBlock(block, naturalMultipliers, zigzag);
#endif
}

}  // namespace quorvane::jpeg
