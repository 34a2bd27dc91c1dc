#include "jpeg/ForwardDct.h"

#include <cmath>

#include "jpeg/AanButterfly.h"
#include "jpeg/JpegTables.h"
#include "platform/NumberedError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::jpeg {
namespace {

#if defined(__SSE2__)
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
    for (int column = 0; column < 8; ++column) {
        float d[8];
        for (int v = 0; v < 8; ++v) d[v] = block[v * 8 + column];
        aan::Dct8(d);
        for (int v = 0; v < 8; ++v) block[v * 8 + column] = d[v];
    }
    for (int row = 0; row < 8; ++row) aan::Dct8(block + row * 8);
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
    aan::Dct8(left);
    aan::Dct8(right);
    // Row pass on the transposed block, transposed back afterwards.
    Transpose8(left, right);
    aan::Dct8(left);
    aan::Dct8(right);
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
