#include "jpeg/BlockPipeline.h"

#include "jpeg/ForwardDct.h"
#include "platform/NumberedError.h"

#if defined(__x86_64__) && !defined(_WIN32)
// MinGW does not align the stack for 32-byte vectors, so the AVX2 path is
// built for the other x86-64 targets only.
#define QUORVANE_AVX2 1
#include <immintrin.h>
#endif

namespace quorvane::jpeg {

void InteriorBlockPortable(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                           const float* naturalMultipliers, std::int16_t* zigzag) {
    alignas(16) float block[64];
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t* p = topLeft + step * j;
        for (int k = 0; k < 8; ++k, p += 3) {
            // Single-precision products and sums, left to right.
            const float blue = p[0], green = p[1], red = p[2];
            block[j * 8 + k] = red * colour.red + green * colour.green + blue * colour.blue + colour.offset;
        }
    }
    TransformAndQuantize(block, naturalMultipliers, zigzag);
}

#ifdef QUORVANE_AVX2
namespace {

#define AVX2 __attribute__((target("avx2"), always_inline))
#define AVX2_ENTRY __attribute__((target("avx2")))

AVX2 inline __m256 Times(__m256 value, double constant) {
    const __m256d c = _mm256_set1_pd(constant);
    const __m128 low = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(value)), c));
    const __m128 high = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(value, 1)), c));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

AVX2 inline __m256 TimesPlus(__m256 value, double constant, __m256 addend) {
    const __m256d c = _mm256_set1_pd(constant);
    const __m128 low = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(value)), c),
                                                     _mm256_cvtps_pd(_mm256_castps256_ps128(addend))));
    const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(value, 1)), c),
                                                      _mm256_cvtps_pd(_mm256_extractf128_ps(addend, 1))));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// The same operations as the scalar transform, eight lanes at a time.
AVX2 inline void Dct8(__m256 d[8]) {
    const __m256 tmp0 = _mm256_add_ps(d[0], d[7]), tmp7 = _mm256_sub_ps(d[0], d[7]);
    const __m256 tmp1 = _mm256_add_ps(d[1], d[6]), tmp6 = _mm256_sub_ps(d[1], d[6]);
    const __m256 tmp2 = _mm256_add_ps(d[2], d[5]), tmp5 = _mm256_sub_ps(d[2], d[5]);
    const __m256 tmp3 = _mm256_add_ps(d[3], d[4]), tmp4 = _mm256_sub_ps(d[3], d[4]);

    const __m256 tmp10 = _mm256_add_ps(tmp0, tmp3), tmp13 = _mm256_sub_ps(tmp0, tmp3);
    const __m256 tmp11 = _mm256_add_ps(tmp1, tmp2);
    d[0] = _mm256_add_ps(tmp10, tmp11);
    d[4] = _mm256_sub_ps(tmp10, tmp11);
    const __m256 z1 = Times(_mm256_add_ps(_mm256_sub_ps(tmp1, tmp2), tmp13), kC4);
    d[2] = _mm256_add_ps(tmp13, z1);
    d[6] = _mm256_sub_ps(tmp13, z1);

    const __m256 p10 = _mm256_add_ps(tmp4, tmp5), p11 = _mm256_add_ps(tmp5, tmp6), p12 = _mm256_add_ps(tmp6, tmp7);
    const __m256 z5 = Times(_mm256_sub_ps(p10, p12), kC6);
    const __m256 z2 = TimesPlus(p10, kC2MinusC6, z5);
    const __m256 z4 = TimesPlus(p12, kC2PlusC6, z5);
    const __m256 z3 = Times(p11, kC4);
    const __m256 z11 = _mm256_add_ps(tmp7, z3), z13 = _mm256_sub_ps(tmp7, z3);
    d[5] = _mm256_add_ps(z13, z2);
    d[3] = _mm256_sub_ps(z13, z2);
    d[1] = _mm256_add_ps(z11, z4);
    d[7] = _mm256_sub_ps(z11, z4);
}

AVX2 inline void Transpose(__m256 r[8]) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// Byte shuffles that pick one channel of eight BGR pixels out of the two
// overlapping 16-byte loads at offsets 0 and 8 of the pixels' 24 bytes.
struct ChannelShuffle {
    __m128i fromFirst, fromSecond;
};

AVX2_ENTRY ChannelShuffle MakeShuffle(int channel) {
    alignas(16) std::int8_t first[16], second[16];
    for (int i = 0; i < 16; ++i) first[i] = second[i] = -128;  // zero the byte
    for (int i = 0; i < 8; ++i) {
        const int position = 3 * i + channel;
        if (position < 16) first[i] = static_cast<std::int8_t>(position);
        else second[i] = static_cast<std::int8_t>(position - 8);
    }
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(first)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(second))};
}

AVX2 inline __m256 Channel(__m128i first, __m128i second, const ChannelShuffle& shuffle) {
    const __m128i bytes = _mm_or_si128(_mm_shuffle_epi8(first, shuffle.fromFirst), _mm_shuffle_epi8(second, shuffle.fromSecond));
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
}

AVX2_ENTRY void InteriorBlockAvx2(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                            const float* naturalMultipliers, std::int16_t* zigzag) {
    static const ChannelShuffle blue = MakeShuffle(0), green = MakeShuffle(1), red = MakeShuffle(2);
    const __m256 cr = _mm256_set1_ps(colour.red), cg = _mm256_set1_ps(colour.green);
    const __m256 cb = _mm256_set1_ps(colour.blue), offset = _mm256_set1_ps(colour.offset);
    __m256 rows[8];
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t* p = topLeft + step * j;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m256 r = Channel(first, second, red), g = Channel(first, second, green), b = Channel(first, second, blue);
        rows[j] = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, cr), _mm256_mul_ps(g, cg)),
                                              _mm256_mul_ps(b, cb)), offset);
    }
    Dct8(rows);  // columns: each vector is one row, lanes run along the columns
    Transpose(rows);
    Dct8(rows);  // rows
    Transpose(rows);

    alignas(32) std::int16_t values[64];
    __m256i outOfRange = _mm256_setzero_si256();
    const __m256i high = _mm256_set1_epi32(32767), low = _mm256_set1_epi32(-32768);
    for (int r = 0; r < 8; r += 2) {
        // cvtps rounds with the current mode: to nearest, ties to even.
        const __m256i a = _mm256_cvtps_epi32(_mm256_mul_ps(rows[r], _mm256_loadu_ps(naturalMultipliers + 8 * r)));
        const __m256i b = _mm256_cvtps_epi32(_mm256_mul_ps(rows[r + 1], _mm256_loadu_ps(naturalMultipliers + 8 * r + 8)));
        outOfRange = _mm256_or_si256(outOfRange, _mm256_or_si256(_mm256_cmpgt_epi32(a, high), _mm256_cmpgt_epi32(low, a)));
        outOfRange = _mm256_or_si256(outOfRange, _mm256_or_si256(_mm256_cmpgt_epi32(b, high), _mm256_cmpgt_epi32(low, b)));
        // packs works within 128-bit lanes; the permute restores row order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_store_si256(reinterpret_cast<__m256i*>(values + 8 * r), packed);
    }
    if (!_mm256_testz_si256(outOfRange, outOfRange)) throw OverflowError();
    for (int k = 0; k < 64; ++k) zigzag[k] = values[kNaturalOrder[k]];
}

}  // namespace
#endif

InteriorBlockFunction SelectInteriorBlockFunction() {
#ifdef QUORVANE_AVX2
    if (__builtin_cpu_supports("avx2")) return InteriorBlockAvx2;
#endif
    return InteriorBlockPortable;
}

}  // namespace quorvane::jpeg
