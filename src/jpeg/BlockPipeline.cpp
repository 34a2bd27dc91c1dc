#include "jpeg/BlockPipeline.h"

#if defined(__GNUC__)  // GCC and Clang
// The butterfly's wide vectors pass by value only between always-inlined
// functions, so no call ever crosses the ABI the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <array>

#include "jpeg/AanButterfly.h"
#include "jpeg/ForwardDct.h"
#include "jpeg/Huffman.h"
#include "platform/NumberedError.h"
#include "platform/ProcessorFeatures.h"

#if QUORVANE_VECTOR_KERNELS
// (The Windows build writes aligned vector moves as unaligned ones; see
// CMakeLists.txt.)
#include <immintrin.h>

#include "platform/Transpose8x8.h"
#endif

namespace quorvane::jpeg {

std::uint64_t InteriorBlockPortable(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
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
    return NonzeroMask(zigzag);
}

#if QUORVANE_VECTOR_KERNELS
namespace {

// How far ahead of the row being read the next blocks' pixels are fetched:
// four blocks of 24 bytes a row, then some, measured best on 4K pictures.
constexpr int kPrefetchBytes = 256;

#define AVX2 QUORVANE_TARGET_AVX2 __attribute__((always_inline))
#define AVX2_ENTRY QUORVANE_TARGET_AVX2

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

// Colour-converts the block's pixels and transforms them: rows[v] holds row
// v of the transformed block.
AVX2 inline void ConvertAndTransform(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                     __m256 rows[8]) {
    static const ChannelShuffle blue = MakeShuffle(0), green = MakeShuffle(1), red = MakeShuffle(2);
    const __m256 cr = _mm256_set1_ps(colour.red), cg = _mm256_set1_ps(colour.green);
    const __m256 cb = _mm256_set1_ps(colour.blue), offset = _mm256_set1_ps(colour.offset);
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t* p = topLeft + step * j;
        _mm_prefetch(reinterpret_cast<const char*>(p) + kPrefetchBytes, _MM_HINT_T0);
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m256 r = Channel(first, second, red), g = Channel(first, second, green), b = Channel(first, second, blue);
        rows[j] = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, cr), _mm256_mul_ps(g, cg)),
                                              _mm256_mul_ps(b, cb)), offset);
    }
    aan::Dct8(rows);  // columns: each vector is one row, lanes run along the columns
    Transpose8x8(rows);
    aan::Dct8(rows);  // rows
    Transpose8x8(rows);
}

AVX2_ENTRY std::uint64_t InteriorBlockAvx2(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                           const float* naturalMultipliers, std::int16_t* zigzag) {
    __m256 rows[8];
    ConvertAndTransform(topLeft, step, colour, rows);

    alignas(32) std::int16_t values[64];
    __m256i outOfRange = _mm256_setzero_si256();
    const __m256i high = _mm256_set1_epi32(32767), low = _mm256_set1_epi32(-32768);
#pragma GCC unroll 8
    for (int r = 0; r < 8; r += 2) {
        // cvtps rounds with the current mode: to nearest, ties to even.
        const __m256i a = _mm256_cvtps_epi32(_mm256_mul_ps(rows[r], _mm256_loadu_ps(naturalMultipliers + 8 * r)));
        const __m256i b = _mm256_cvtps_epi32(_mm256_mul_ps(rows[r + 1], _mm256_loadu_ps(naturalMultipliers + 8 * r + 8)));
        outOfRange = _mm256_or_si256(outOfRange, _mm256_or_si256(_mm256_cmpgt_epi32(a, high), _mm256_cmpgt_epi32(low, a)));
        outOfRange = _mm256_or_si256(outOfRange, _mm256_or_si256(_mm256_cmpgt_epi32(b, high), _mm256_cmpgt_epi32(low, b)));
        // packs works within 128-bit lanes; the permute restores row order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(values + 8 * r), packed);
    }
    if (!_mm256_testz_si256(outOfRange, outOfRange)) throw OverflowError();
    for (int k = 0; k < 64; ++k) zigzag[k] = values[kNaturalOrder[k]];
    return NonzeroMask(zigzag);
}

#define AVX512 QUORVANE_TARGET_AVX512 __attribute__((always_inline))
#define AVX512_ENTRY QUORVANE_TARGET_AVX512
#define AVX512_PAIR QUORVANE_TARGET_AVX512_VBMI __attribute__((always_inline))
#define AVX512_PAIR_ENTRY QUORVANE_TARGET_AVX512_VBMI

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start from deliberately undefined registers,
// which its own uninitialised-value warnings flag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The zig-zag sequence as word indexes into the 64 natural-order coefficients
// held in two 512-bit registers (bit 5 of an index picks the second one).
constexpr std::array<std::uint16_t, 64> MakeZigZagWordIndexes() {
    std::array<std::uint16_t, 64> indexes{};
    for (int k = 0; k < 64; ++k) indexes[k] = kNaturalOrder[k];
    return indexes;
}
alignas(64) constexpr std::array<std::uint16_t, 64> kZigZagWordIndexes = MakeZigZagWordIndexes();

// Stores a block given as its rows 0-3 and 4-7 (natural order, 16-bit) in
// zig-zag order and returns its nonzero mask in `nonzero`.
AVX512 inline void StoreInZigZag(__m512i upper, __m512i lower, std::int16_t* zigzag, std::uint64_t& nonzero) {
    const __m512i first = _mm512_permutex2var_epi16(upper, _mm512_load_si512(kZigZagWordIndexes.data()), lower);
    const __m512i second = _mm512_permutex2var_epi16(upper, _mm512_load_si512(kZigZagWordIndexes.data() + 32), lower);
    _mm512_storeu_si512(zigzag, first);
    _mm512_storeu_si512(zigzag + 32, second);
    nonzero = std::uint64_t(_mm512_test_epi16_mask(first, first)) |
              std::uint64_t(_mm512_test_epi16_mask(second, second)) << 32;
}

// The AVX2 block with its double-precision products eight lanes wide, the
// quantized values packed and put in zig-zag order by two word permutes, and
// the nonzero mask read off the result.
AVX512_ENTRY std::uint64_t InteriorBlockAvx512(const std::uint8_t* topLeft, std::ptrdiff_t step,
                                               const ColourRow& colour, const float* naturalMultipliers,
                                               std::int16_t* zigzag) {
    __m256 rows[8];
    ConvertAndTransform(topLeft, step, colour, rows);

    const __m512i high = _mm512_set1_epi32(32767), low = _mm512_set1_epi32(-32768);
    __mmask16 outOfRange = 0;
    __m256i pairs[4];  // rows 2i and 2i + 1 as sixteen words
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        const __m512 values = _mm512_insertf32x8(_mm512_castps256_ps512(rows[2 * i]), rows[2 * i + 1], 1);
        // cvtps rounds with the current mode: to nearest, ties to even.
        const __m512i rounded = _mm512_cvtps_epi32(_mm512_mul_ps(values, _mm512_loadu_ps(naturalMultipliers + 16 * i)));
        outOfRange |= _mm512_cmpgt_epi32_mask(rounded, high) | _mm512_cmplt_epi32_mask(rounded, low);
        pairs[i] = _mm512_cvtepi32_epi16(rounded);
    }
    if (outOfRange) throw OverflowError();
    std::uint64_t nonzero;
    StoreInZigZag(_mm512_inserti64x4(_mm512_castsi256_si512(pairs[0]), pairs[1], 1),
                  _mm512_inserti64x4(_mm512_castsi256_si512(pairs[2]), pairs[3], 1), zigzag, nonzero);
    return nonzero;
}

// Byte indexes that move one channel of sixteen BGR pixels (48 bytes) to the
// low bytes of sixteen 32-bit lanes; the other bytes are zeroed by the mask.
AVX512_PAIR_ENTRY __m512i MakeChannelIndexes(int channel) {
    alignas(64) std::uint8_t indexes[64] = {};
    for (int i = 0; i < 16; ++i) indexes[4 * i] = static_cast<std::uint8_t>(3 * i + channel);
    return _mm512_load_si512(indexes);
}

AVX512_PAIR inline __m512 ChannelOf16(__m512i pixels, __m512i indexes) {
    constexpr __mmask64 kLowBytes = 0x1111111111111111ull;
    return _mm512_cvtepi32_ps(_mm512_maskz_permutexvar_epi8(kLowBytes, indexes, pixels));
}

// Transposes two 8×8 blocks side by side: lanes 0-7 of r[j] are row j of the
// first block, lanes 8-15 row j of the second. The steps of Transpose8x8, with
// the last one (128-bit halves) as a two-register permute.
AVX512_PAIR inline void TransposePair(__m512 r[8]) {
    const __m512 t0 = _mm512_unpacklo_ps(r[0], r[1]), t1 = _mm512_unpackhi_ps(r[0], r[1]);
    const __m512 t2 = _mm512_unpacklo_ps(r[2], r[3]), t3 = _mm512_unpackhi_ps(r[2], r[3]);
    const __m512 t4 = _mm512_unpacklo_ps(r[4], r[5]), t5 = _mm512_unpackhi_ps(r[4], r[5]);
    const __m512 t6 = _mm512_unpacklo_ps(r[6], r[7]), t7 = _mm512_unpackhi_ps(r[6], r[7]);
    const __m512 s0 = _mm512_shuffle_ps(t0, t2, 0x44), s1 = _mm512_shuffle_ps(t0, t2, 0xEE);
    const __m512 s2 = _mm512_shuffle_ps(t1, t3, 0x44), s3 = _mm512_shuffle_ps(t1, t3, 0xEE);
    const __m512 s4 = _mm512_shuffle_ps(t4, t6, 0x44), s5 = _mm512_shuffle_ps(t4, t6, 0xEE);
    const __m512 s6 = _mm512_shuffle_ps(t5, t7, 0x44), s7 = _mm512_shuffle_ps(t5, t7, 0xEE);
    // Lower 128-bit halves of each block's rows of s and s + 4, then the upper ones.
    const __m512i lower = _mm512_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
    const __m512i upper = _mm512_setr_epi32(4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
    r[0] = _mm512_permutex2var_ps(s0, lower, s4);
    r[1] = _mm512_permutex2var_ps(s1, lower, s5);
    r[2] = _mm512_permutex2var_ps(s2, lower, s6);
    r[3] = _mm512_permutex2var_ps(s3, lower, s7);
    r[4] = _mm512_permutex2var_ps(s0, upper, s4);
    r[5] = _mm512_permutex2var_ps(s1, upper, s5);
    r[6] = _mm512_permutex2var_ps(s2, upper, s6);
    r[7] = _mm512_permutex2var_ps(s3, upper, s7);
}

// Two horizontally adjacent blocks in sixteen lanes: one masked load and
// three byte permutes per row give the colour channels of both blocks, and
// the butterfly's double-precision products run eight lanes per register.
AVX512_PAIR_ENTRY void InteriorPairAvx512(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                          const float* naturalMultipliers, std::int16_t* zigzag,
                                          std::uint64_t nonzero[2]) {
    static const __m512i blue = MakeChannelIndexes(0), green = MakeChannelIndexes(1), red = MakeChannelIndexes(2);
    const __m512 cr = _mm512_set1_ps(colour.red), cg = _mm512_set1_ps(colour.green);
    const __m512 cb = _mm512_set1_ps(colour.blue), offset = _mm512_set1_ps(colour.offset);
    __m512 rows[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t* p = topLeft + step * j;
        _mm_prefetch(reinterpret_cast<const char*>(p) + kPrefetchBytes, _MM_HINT_T0);
        constexpr __mmask64 kSixteenPixels = 0x0000FFFFFFFFFFFFull;  // 48 bytes
        const __m512i pixels = _mm512_maskz_loadu_epi8(kSixteenPixels, p);
        const __m512 r = ChannelOf16(pixels, red), g = ChannelOf16(pixels, green), b = ChannelOf16(pixels, blue);
        rows[j] = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(r, cr), _mm512_mul_ps(g, cg)),
                                              _mm512_mul_ps(b, cb)), offset);
    }
    aan::Dct8(rows);  // columns
    TransposePair(rows);
    aan::Dct8(rows);  // rows
    TransposePair(rows);

    const __m512i high = _mm512_set1_epi32(32767), low = _mm512_set1_epi32(-32768);
    __mmask16 outOfRange = 0;
    __m256i words[8];  // row j of both blocks
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        const __m512 multipliers = _mm512_broadcast_f32x8(_mm256_loadu_ps(naturalMultipliers + 8 * j));
        // cvtps rounds with the current mode: to nearest, ties to even.
        const __m512i rounded = _mm512_cvtps_epi32(_mm512_mul_ps(rows[j], multipliers));
        outOfRange |= _mm512_cmpgt_epi32_mask(rounded, high) | _mm512_cmplt_epi32_mask(rounded, low);
        words[j] = _mm512_cvtepi32_epi16(rounded);
    }
    if (outOfRange) throw OverflowError();
    // 128-bit lanes [A0 B0 A1 B1] for rows 0-1, and so on; then each block's rows gathered.
    __m512i rowPairs[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        rowPairs[i] = _mm512_inserti64x4(_mm512_castsi256_si512(words[2 * i]), words[2 * i + 1], 1);
    // Block A's 128-bit lanes are the even ones, block B's the odd ones.
    StoreInZigZag(_mm512_shuffle_i64x2(rowPairs[0], rowPairs[1], _MM_SHUFFLE(2, 0, 2, 0)),
                  _mm512_shuffle_i64x2(rowPairs[2], rowPairs[3], _MM_SHUFFLE(2, 0, 2, 0)), zigzag, nonzero[0]);
    StoreInZigZag(_mm512_shuffle_i64x2(rowPairs[0], rowPairs[1], _MM_SHUFFLE(3, 1, 3, 1)),
                  _mm512_shuffle_i64x2(rowPairs[2], rowPairs[3], _MM_SHUFFLE(3, 1, 3, 1)), zigzag + 64, nonzero[1]);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace
#endif

namespace {

const BlockKernels kBlockKernels[] = {
    {VectorLevel::Portable, InteriorBlockPortable, nullptr},
#if QUORVANE_VECTOR_KERNELS
    {VectorLevel::Avx2, InteriorBlockAvx2, nullptr},
    {VectorLevel::Avx512, InteriorBlockAvx512, nullptr},
    {VectorLevel::Avx512Vbmi, InteriorBlockAvx512, InteriorPairAvx512},
#endif
};

}  // namespace

const BlockKernels& BlockKernelsFor(VectorLevel level) { return RowForLevel(kBlockKernels, level); }

const BlockKernels& ChosenBlockKernels() {
    static const BlockKernels& chosen = BlockKernelsFor(ChosenVectorLevel());
    return chosen;
}

}  // namespace quorvane::jpeg
