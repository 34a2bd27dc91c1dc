// Pixels from a JPEG's quantized coefficients as the decoders of the IJG
// family make them with their default settings, step for step: the integer
// ("islow") inverse DCT with its range limiting, the triangle ("fancy")
// upsampling of 4:2:0 and 4:2:2 chroma, and the fixed-point YCbCr to RGB
// conversion.
// libjpeg-turbo's SIMD paths give the same pixels as its C code, so one
// description serves. The AVX2 paths here are held bit for bit to the
// portable ones by the tests.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/CoefficientDecoder.h"
#include "imaging/Dib.h"
#include "platform/ParallelFor.h"
#include "platform/ProcessorFeatures.h"
#include "platform/UninitialisedAllocator.h"

#if QUORVANE_VECTOR_KERNELS
#include <immintrin.h>

#include "platform/Transpose8x8.h"
#endif

namespace quorvane::coefficient_decoder {
namespace {

// For each zig-zag index, its natural (row-major) position in the block
// (ITU-T T.81 Figure A.6).
constexpr std::array<std::uint8_t, 64> kNaturalPosition = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Fixed-point constants of the integer inverse DCT: 13 fraction bits, and two
// more bits kept between the passes.
constexpr int kConstBits = 13, kPass1Bits = 2;
constexpr std::int32_t Fix(double x) { return static_cast<std::int32_t>(x * (1 << kConstBits) + 0.5); }
constexpr std::int32_t kFix0_298631336 = Fix(0.298631336), kFix0_390180644 = Fix(0.390180644),
                       kFix0_541196100 = Fix(0.541196100), kFix0_765366865 = Fix(0.765366865),
                       kFix0_899976223 = Fix(0.899976223), kFix1_175875602 = Fix(1.175875602),
                       kFix1_501321110 = Fix(1.501321110), kFix1_847759065 = Fix(1.847759065),
                       kFix1_961570560 = Fix(1.961570560), kFix2_053119869 = Fix(2.053119869),
                       kFix2_562915447 = Fix(2.562915447), kFix3_072711026 = Fix(3.072711026);

constexpr std::int64_t Descale(std::int64_t x, int bits) { return (x + (std::int64_t(1) << (bits - 1))) >> bits; }

// The decoder's limit after the inverse DCT: the low ten bits as a signed
// number, shifted by 128 and clamped to a sample.
constexpr std::uint8_t RangeLimit(std::int64_t x) {
    const int wrapped = static_cast<int>(x & 1023);
    return static_cast<std::uint8_t>(std::clamp((wrapped >= 512 ? wrapped - 1024 : wrapped) + 128, 0, 255));
}

// One eight-point inverse transform. Pass 1 works on columns and keeps
// kPass1Bits extra bits; pass 2 on rows, removing them and the factor 8.
// Written for any value type with sums, differences and products by
// constants, so that the bound below is worked out on these very steps.
template <class Value, class Store>
constexpr void InverseEightPoints(const Value in[8], Store store) {
    Value z2 = in[2], z3 = in[6];
    Value z1 = (z2 + z3) * kFix0_541196100;
    const Value tmp2e = z1 + z3 * -kFix1_847759065;
    const Value tmp3e = z1 + z2 * kFix0_765366865;
    const Value tmp0e = (in[0] + in[4]) * (std::int64_t(1) << kConstBits);
    const Value tmp1e = (in[0] - in[4]) * (std::int64_t(1) << kConstBits);
    const Value tmp10 = tmp0e + tmp3e, tmp13 = tmp0e - tmp3e;
    const Value tmp11 = tmp1e + tmp2e, tmp12 = tmp1e - tmp2e;

    Value tmp0 = in[7], tmp1 = in[5], tmp2 = in[3], tmp3 = in[1];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    Value z4 = tmp1 + tmp3;
    const Value z5 = (z3 + z4) * kFix1_175875602;
    tmp0 = tmp0 * kFix0_298631336;
    tmp1 = tmp1 * kFix2_053119869;
    tmp2 = tmp2 * kFix3_072711026;
    tmp3 = tmp3 * kFix1_501321110;
    z1 = z1 * -kFix0_899976223;
    z2 = z2 * -kFix2_562915447;
    z3 = z3 * -kFix1_961570560 + z5;
    z4 = z4 * -kFix0_390180644 + z5;
    tmp0 = tmp0 + (z1 + z3);
    tmp1 = tmp1 + (z2 + z4);
    tmp2 = tmp2 + (z2 + z3);
    tmp3 = tmp3 + (z1 + z4);

    store(0, tmp10 + tmp3);
    store(7, tmp10 - tmp3);
    store(1, tmp11 + tmp2);
    store(6, tmp11 - tmp2);
    store(2, tmp12 + tmp1);
    store(5, tmp12 - tmp1);
    store(3, tmp13 + tmp0);
    store(4, tmp13 - tmp0);
}

// A value of InverseEightPoints as a linear form of its eight inputs.
struct LinearForm {
    std::array<std::int64_t, 8> weights{};
    friend constexpr LinearForm operator+(LinearForm a, const LinearForm& b) {
        for (int i = 0; i < 8; ++i) a.weights[i] += b.weights[i];
        return a;
    }
    friend constexpr LinearForm operator-(LinearForm a, const LinearForm& b) {
        for (int i = 0; i < 8; ++i) a.weights[i] -= b.weights[i];
        return a;
    }
    friend constexpr LinearForm operator*(LinearForm a, std::int64_t factor) {
        for (std::int64_t& w : a.weights) w *= factor;
        return a;
    }
};

// The largest sum of absolute weights among the outputs: |output| is at most
// this times the largest |input|.
constexpr std::int64_t OutputGain() {
    LinearForm inputs[8];
    for (int i = 0; i < 8; ++i) inputs[i].weights[i] = 1;
    std::int64_t gain = 0;
    InverseEightPoints(inputs, [&gain](int, const LinearForm& output) {
        std::int64_t sum = 0;
        for (std::int64_t w : output.weights) sum += w < 0 ? -w : w;
        gain = std::max(gain, sum);
    });
    return gain;
}
constexpr std::int64_t kOutputGain = OutputGain();  // about 7.5 · 2^13

// Whether both passes, on dequantized coefficients (coefficient times table
// value) of at most `largest` in size, keep each pass's outputs and their
// rounding within 32 bits, the size of the vector lanes. Intermediate sums
// may wrap: lane arithmetic is modular, and only the outputs are shifted.
constexpr bool PassesFitIn32Bits(std::int64_t largest) {
    constexpr std::int64_t kLimit = (std::int64_t(1) << 31) - 1;
    const std::int64_t pass1 = largest * kOutputGain + (std::int64_t(1) << (kConstBits - kPass1Bits - 1));
    const std::int64_t between = pass1 / (std::int64_t(1) << (kConstBits - kPass1Bits)) + 1;
    const std::int64_t pass2 = between * kOutputGain + (std::int64_t(1) << (kConstBits + kPass1Bits + 3 - 1));
    return pass1 <= kLimit && pass2 <= kLimit;
}

// The largest dequantized coefficient of blocks made of 8-bit pixels: no
// DCT coefficient of samples in [-128, 127] exceeds 1024 in size (the DC is
// 8 times their mean, and no AC basis weighs the samples more), and rounding
// to a multiple of a table value of at most 255 adds at most half of it.
constexpr std::int64_t kLargestDequantized = 1024 + 255 / 2 + 1;
static_assert(PassesFitIn32Bits(kLargestDequantized));
// The margin is thin: the vector lanes are exact up to here only.
static_assert(!PassesFitIn32Bits(kLargestDequantized + 32));

template <CoefficientOrder kOrder>
void InverseDctPortable(const std::int16_t* coefficients, const std::int16_t* quant, std::uint8_t* out,
                        std::ptrdiff_t step) {
    std::int64_t natural[64];
    for (int k = 0; k < 64; ++k)
        natural[kOrder == CoefficientOrder::ZigZag ? kNaturalPosition[k] : k] = std::int64_t(coefficients[k]) * quant[k];
    std::int64_t work[64];
    for (int column = 0; column < 8; ++column) {
        std::int64_t in[8];
        for (int r = 0; r < 8; ++r) in[r] = natural[r * 8 + column];
        InverseEightPoints(in, [&](int r, std::int64_t v) {
            work[r * 8 + column] = Descale(v, kConstBits - kPass1Bits);
        });
    }
    for (int row = 0; row < 8; ++row) {
        std::uint8_t* outRow = out + row * step;
        InverseEightPoints(work + row * 8, [&](int c, std::int64_t v) {
            outRow[c] = RangeLimit(Descale(v, kConstBits + kPass1Bits + 3));
        });
    }
}

template <CoefficientOrder kOrder>
void InverseRowPortable(const std::int16_t* blocks, std::int32_t count, const std::int16_t* quant,
                        std::uint8_t* out, std::ptrdiff_t step) {
    for (std::int32_t b = 0; b < count; ++b) InverseDctPortable<kOrder>(blocks + 64 * b, quant, out + 8 * b, step);
}

}  // namespace

void UpsampleRowPortable(const std::uint8_t* near, const std::uint8_t* far, std::int32_t width, std::uint8_t* out) {
    // Each chroma sample is 3/4 its own row and 1/4 the row beyond, then 3/4
    // its own column and 1/4 the column beyond; the two halves round with 8
    // and 7, as the decoder does, so that errors do not pile up one way.
    auto sum = [&](std::int32_t i) {
        i = std::clamp(i, 0, width - 1);
        return 3 * int(near[i]) + int(far[i]);
    };
    for (std::int32_t i = 0; i < width; ++i) {
        const int here = sum(i);
        out[2 * i] = static_cast<std::uint8_t>((3 * here + sum(i - 1) + 8) >> 4);
        out[2 * i + 1] = static_cast<std::uint8_t>((3 * here + sum(i + 1) + 7) >> 4);
    }
}

void UpsampleAcrossPortable(const std::uint8_t* row, std::int32_t width, std::uint8_t* out) {
    // 3/4 the sample's own column and 1/4 the column beyond, rounding with
    // 1 and 2.
    auto at = [&](std::int32_t i) { return int(row[std::clamp(i, 0, width - 1)]); };
    for (std::int32_t i = 0; i < width; ++i) {
        out[2 * i] = static_cast<std::uint8_t>((3 * at(i) + at(i - 1) + 1) >> 2);
        out[2 * i + 1] = static_cast<std::uint8_t>((3 * at(i) + at(i + 1) + 2) >> 2);
    }
}

void UpsampleRowPlain(const std::uint8_t* near, std::int32_t width, std::uint8_t* out) {
    for (std::int32_t i = 0; i < width; ++i) out[2 * i] = out[2 * i + 1] = near[i];
}

namespace {

// The decoder's colour conversion: 16 fraction bits, tables of the products
// rounded as it rounds them.
constexpr int kScaleBits = 16;
constexpr std::int32_t Fix16(double x) { return static_cast<std::int32_t>(x * (1 << kScaleBits) + 0.5); }
constexpr std::int32_t kCrToRed = Fix16(1.40200), kCbToBlue = Fix16(1.77200), kCrToGreen = Fix16(0.71414),
                       kCbToGreen = Fix16(0.34414), kHalf = 1 << (kScaleBits - 1);
// The vector conversion's 32-bit lanes hold every product and sum: chroma
// less its centre lies in [-128, 127].
static_assert(std::int64_t(128) * (kCbToBlue + kCrToRed + kCbToGreen + kCrToGreen) + kHalf + 255 < (std::int64_t(1) << 31));

inline std::uint8_t Clamp255(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

void ConvertRowPortable(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr,
                        std::int32_t width, std::uint8_t* bgr) {
    for (std::int32_t x = 0; x < width; ++x, bgr += 3) {
        const int y = luma[x], b = cb[x] - 128, r = cr[x] - 128;
        bgr[0] = Clamp255(y + ((kCbToBlue * b + kHalf) >> kScaleBits));
        bgr[1] = Clamp255(y + ((-kCbToGreen * b + kHalf - kCrToGreen * r) >> kScaleBits));
        bgr[2] = Clamp255(y + ((kCrToRed * r + kHalf) >> kScaleBits));
    }
}

#if QUORVANE_VECTOR_KERNELS
#define AVX2 QUORVANE_TARGET_AVX2 __attribute__((always_inline)) inline
#define AVX2_ENTRY QUORVANE_TARGET_AVX2

namespace {

AVX2 __m256i Times(__m256i v, std::int32_t constant) { return _mm256_mullo_epi32(v, _mm256_set1_epi32(constant)); }

AVX2 __m256i Descale(__m256i v, int bits) {
    return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(1 << (bits - 1))), bits);
}

// InverseEightPoints on eight lanes at once, in 32 bits: exact for
// dequantized coefficients up to kLargestDequantized (see PassesFitIn32Bits),
// which covers every block an encoder makes of 8-bit pixels. Beyond it the
// lanes wrap: the pixels may then differ from the portable code's, never
// the memory touched.
AVX2 void InverseEightLanes(const __m256i in[8], __m256i out[8], int descaleBits) {
    __m256i z2 = in[2], z3 = in[6];
    __m256i z1 = Times(_mm256_add_epi32(z2, z3), kFix0_541196100);
    const __m256i tmp2e = _mm256_add_epi32(z1, Times(z3, -kFix1_847759065));
    const __m256i tmp3e = _mm256_add_epi32(z1, Times(z2, kFix0_765366865));
    const __m256i tmp0e = _mm256_slli_epi32(_mm256_add_epi32(in[0], in[4]), kConstBits);
    const __m256i tmp1e = _mm256_slli_epi32(_mm256_sub_epi32(in[0], in[4]), kConstBits);
    const __m256i tmp10 = _mm256_add_epi32(tmp0e, tmp3e), tmp13 = _mm256_sub_epi32(tmp0e, tmp3e);
    const __m256i tmp11 = _mm256_add_epi32(tmp1e, tmp2e), tmp12 = _mm256_sub_epi32(tmp1e, tmp2e);

    __m256i tmp0 = in[7], tmp1 = in[5], tmp2 = in[3], tmp3 = in[1];
    z1 = _mm256_add_epi32(tmp0, tmp3);
    z2 = _mm256_add_epi32(tmp1, tmp2);
    z3 = _mm256_add_epi32(tmp0, tmp2);
    __m256i z4 = _mm256_add_epi32(tmp1, tmp3);
    const __m256i z5 = Times(_mm256_add_epi32(z3, z4), kFix1_175875602);
    tmp0 = Times(tmp0, kFix0_298631336);
    tmp1 = Times(tmp1, kFix2_053119869);
    tmp2 = Times(tmp2, kFix3_072711026);
    tmp3 = Times(tmp3, kFix1_501321110);
    z1 = Times(z1, -kFix0_899976223);
    z2 = Times(z2, -kFix2_562915447);
    z3 = _mm256_add_epi32(Times(z3, -kFix1_961570560), z5);
    z4 = _mm256_add_epi32(Times(z4, -kFix0_390180644), z5);
    tmp0 = _mm256_add_epi32(tmp0, _mm256_add_epi32(z1, z3));
    tmp1 = _mm256_add_epi32(tmp1, _mm256_add_epi32(z2, z4));
    tmp2 = _mm256_add_epi32(tmp2, _mm256_add_epi32(z2, z3));
    tmp3 = _mm256_add_epi32(tmp3, _mm256_add_epi32(z1, z4));

    out[0] = Descale(_mm256_add_epi32(tmp10, tmp3), descaleBits);
    out[7] = Descale(_mm256_sub_epi32(tmp10, tmp3), descaleBits);
    out[1] = Descale(_mm256_add_epi32(tmp11, tmp2), descaleBits);
    out[6] = Descale(_mm256_sub_epi32(tmp11, tmp2), descaleBits);
    out[2] = Descale(_mm256_add_epi32(tmp12, tmp1), descaleBits);
    out[5] = Descale(_mm256_sub_epi32(tmp12, tmp1), descaleBits);
    out[3] = Descale(_mm256_add_epi32(tmp13, tmp0), descaleBits);
    out[4] = Descale(_mm256_sub_epi32(tmp13, tmp0), descaleBits);
}

}  // namespace

// Bit k set when coefficient k of the block is not zero.
AVX2 std::uint64_t NonzeroMaskAvx2(const std::int16_t* block) {
    std::uint64_t zeros = 0;
    for (int i = 0; i < 2; ++i) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * i + 16));
        // packs works within 128-bit halves: put the words back in order.
        const __m256i bytes = _mm256_permute4x64_epi64(
            _mm256_packs_epi16(_mm256_cmpeq_epi16(a, _mm256_setzero_si256()), _mm256_cmpeq_epi16(b, _mm256_setzero_si256())),
            _MM_SHUFFLE(3, 1, 2, 0));
        zeros |= std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes))) << (32 * i);
    }
    return ~zeros;
}

template <CoefficientOrder kOrder>
AVX2 void InverseDctAvx2(const std::int16_t* coefficients, const std::int16_t* quant, std::uint8_t* out,
                         std::ptrdiff_t step) {
    // Most blocks hold a few coefficients, many only their DC.
    std::uint64_t nonzero = NonzeroMaskAvx2(coefficients);
    if ((nonzero >> 1) == 0) {
        // Both passes reduce to one value: the DC times 4 after the first,
        // descaled by 32 after the second.
        const std::int64_t dc = std::int64_t(coefficients[0]) * quant[0];
        const std::uint64_t row = 0x0101010101010101u * RangeLimit(Descale(4 * dc, kPass1Bits + 3));
        for (int r = 0; r < 8; ++r) std::memcpy(out + r * step, &row, 8);
        return;
    }
    alignas(32) std::int32_t natural[64];
    if constexpr (kOrder == CoefficientOrder::Natural) {
        for (int i = 0; i < 64; i += 8) {
            const __m256i c = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i)));
            const __m256i q = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(quant + i)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(natural + i), _mm256_mullo_epi32(c, q));
        }
    } else {
        for (int r = 0; r < 8; ++r)
            _mm256_store_si256(reinterpret_cast<__m256i*>(natural + 8 * r), _mm256_setzero_si256());
        for (; nonzero != 0; nonzero &= nonzero - 1) {
            const int k = __builtin_ctzll(nonzero);
            natural[kNaturalPosition[k]] = std::int32_t(coefficients[k]) * quant[k];
        }
    }
    __m256i v[8], w[8];
    for (int r = 0; r < 8; ++r) v[r] = _mm256_load_si256(reinterpret_cast<const __m256i*>(natural + 8 * r));
    InverseEightLanes(v, w, kConstBits - kPass1Bits);  // w[r]: work row r, all columns
    Transpose8x8(w);                                      // w[c]: work column c, all rows
    InverseEightLanes(w, v, kConstBits + kPass1Bits + 3);  // v[c]: output column c, all rows
    Transpose8x8(v);                                          // v[r]: output row r
    // The low ten bits as a signed number, plus 128, clamped.
    const __m256i centre = _mm256_set1_epi32(128);
    for (int r = 0; r < 8; r += 2) {
        const __m256i a = _mm256_add_epi32(_mm256_srai_epi32(_mm256_slli_epi32(v[r], 22), 22), centre);
        const __m256i b = _mm256_add_epi32(_mm256_srai_epi32(_mm256_slli_epi32(v[r + 1], 22), 22), centre);
        // packs: [a0-3 b0-3 | a4-7 b4-7] as words, then bytes.
        const __m256i words = _mm256_packs_epi32(a, b);
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        // bytes: a0-3 b0-3 a4-7 b4-7
        const __m128i rows = _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + r * step), rows);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (r + 1) * step), _mm_unpackhi_epi64(rows, rows));
    }
}

template <CoefficientOrder kOrder>
AVX2_ENTRY void InverseRowAvx2(const std::int16_t* blocks, std::int32_t count, const std::int16_t* quant,
                               std::uint8_t* out, std::ptrdiff_t step) {
    for (std::int32_t b = 0; b < count; ++b) InverseDctAvx2<kOrder>(blocks + 64 * b, quant, out + 8 * b, step);
}

namespace {

// The smoothing's 16-bit lanes: a column sum 3·near + far of samples is at
// most 1020, and 3·sum + sum + 8 of those stays below 2^15.
constexpr int kLargestColumnSum = 4 * 255;
static_assert(4 * kLargestColumnSum + 8 < (1 << 15));

// Two output samples from each of `width` values (sum[-1] and sum[width]
// repeat the ends): (3·sum[i] + sum[i−1] + evenRound) >> shift, then the same
// with sum[i+1] and oddRound.
template <int kEvenRound, int kOddRound, int kShift>
AVX2 void SmoothPairs(const std::int16_t* sum, std::int32_t width, std::uint8_t* out) {
    const __m256i three = _mm256_set1_epi16(3), evenRound = _mm256_set1_epi16(kEvenRound),
                  oddRound = _mm256_set1_epi16(kOddRound);
    std::int32_t i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m256i here = _mm256_mullo_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + i)), three);
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + i - 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + i + 1));
        const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(here, before), evenRound), kShift);
        const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(here, after), oddRound), kShift);
        // Within each 128-bit half the pairs interleave and pack back in order.
        const __m256i packed =
            _mm256_packus_epi16(_mm256_unpacklo_epi16(even, odd), _mm256_unpackhi_epi16(even, odd));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
    }
    for (; i < width; ++i) {
        out[2 * i] = static_cast<std::uint8_t>((3 * sum[i] + sum[i - 1] + kEvenRound) >> kShift);
        out[2 * i + 1] = static_cast<std::uint8_t>((3 * sum[i] + sum[i + 1] + kOddRound) >> kShift);
    }
}

// 3·near + far for each sample, or the samples themselves without `far`,
// into sum[0, width) with the ends repeated at sum[-1] and sum[width].
AVX2 void ColumnSums(const std::uint8_t* near, const std::uint8_t* far, std::int32_t width, std::int16_t* sum) {
    const __m256i three = _mm256_set1_epi16(3);
    std::int32_t i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m256i n = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(near + i)));
        if (!far) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + i), n);
            continue;
        }
        const __m256i f = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(far + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + i), _mm256_add_epi16(_mm256_mullo_epi16(n, three), f));
    }
    for (; i < width; ++i) sum[i] = static_cast<std::int16_t>(far ? 3 * near[i] + far[i] : near[i]);
    sum[-1] = sum[0];
    sum[width] = sum[width - 1];
}

}  // namespace

namespace {

// Room for a row's column sums and their repeated ends, kept by each thread
// for all its rows.
std::int16_t* SumsFor(std::int32_t width) {
    thread_local std::vector<std::int16_t> sums;
    if (sums.size() < std::size_t(width) + 2) sums.resize(std::size_t(width) + 2);
    return sums.data() + 1;
}

}  // namespace

AVX2_ENTRY void UpsampleRowAvx2(const std::uint8_t* near, const std::uint8_t* far, std::int32_t width,
                                std::uint8_t* out) {
    std::int16_t* sums = SumsFor(width);
    ColumnSums(near, far, width, sums);
    SmoothPairs<8, 7, 4>(sums, width, out);
}

AVX2_ENTRY void UpsampleAcrossAvx2(const std::uint8_t* row, std::int32_t width, std::uint8_t* out) {
    std::int16_t* samples = SumsFor(width);
    ColumnSums(row, nullptr, width, samples);
    SmoothPairs<1, 2, 2>(samples, width, out);
}

namespace {

// Sixteen pixels' blue, green and red bytes interleaved into 48 bytes.
AVX2 void StoreBgr(__m128i b, __m128i g, __m128i r, std::uint8_t* out) {
    // Output byte j takes plane j % 3's byte j / 3; -1 leaves a zero.
    auto take = [](int from, int plane) {
        alignas(16) std::int8_t index[16];
        for (int j = 0; j < 16; ++j) {
            const int byte = from + j;
            index[j] = static_cast<std::int8_t>(byte % 3 == plane ? byte / 3 : -1);
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(index));
    };
    static const __m128i masks[3][3] = {{take(0, 0), take(0, 1), take(0, 2)},
                                        {take(16, 0), take(16, 1), take(16, 2)},
                                        {take(32, 0), take(32, 1), take(32, 2)}};
    for (int part = 0; part < 3; ++part) {
        const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, masks[part][0]), _mm_shuffle_epi8(g, masks[part][1])),
                                           _mm_shuffle_epi8(r, masks[part][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part), bytes);
    }
}

// Eight pixels of one colour: y + ((multiplier · c + add) >> 16).
AVX2 __m256i Channel(__m256i y, __m256i products) { return _mm256_add_epi32(y, _mm256_srai_epi32(products, kScaleBits)); }

// Sixteen 32-bit values in two vectors as bytes, clamped to 0..255. The packs
// work within 128-bit halves, so the words are put back in order first.
AVX2 __m128i ClampedBytes(__m256i first, __m256i second) {
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), _MM_SHUFFLE(3, 1, 2, 0));
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

}  // namespace

AVX2_ENTRY void ConvertRowAvx2(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr,
                               std::int32_t width, std::uint8_t* bgr) {
    std::int32_t x = 0;
    const __m256i centre = _mm256_set1_epi32(128), half = _mm256_set1_epi32(kHalf);
    for (; x + 16 <= width; x += 16) {
        __m256i blue[2], green[2], red[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i y = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x + 8 * h)));
            const __m256i b = _mm256_sub_epi32(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x + 8 * h))), centre);
            const __m256i r = _mm256_sub_epi32(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x + 8 * h))), centre);
            blue[h] = Channel(y, _mm256_add_epi32(Times(b, kCbToBlue), half));
            green[h] = Channel(y, _mm256_sub_epi32(_mm256_add_epi32(Times(b, -kCbToGreen), half), Times(r, kCrToGreen)));
            red[h] = Channel(y, _mm256_add_epi32(Times(r, kCrToRed), half));
        }
        StoreBgr(ClampedBytes(blue[0], blue[1]), ClampedBytes(green[0], green[1]), ClampedBytes(red[0], red[1]),
                 bgr + 3 * std::size_t(x));
    }
    ConvertRowPortable(luma + x, cb + x, cr + x, width - x, bgr + 3 * std::size_t(x));
}
#endif

namespace {

const Kernels kKernels[] = {
    {VectorLevel::Portable,
     {InverseRowPortable<CoefficientOrder::ZigZag>, InverseRowPortable<CoefficientOrder::Natural>},
     UpsampleRowPortable, UpsampleAcrossPortable, ConvertRowPortable},
#if QUORVANE_VECTOR_KERNELS
    {VectorLevel::Avx2,
     {InverseRowAvx2<CoefficientOrder::ZigZag>, InverseRowAvx2<CoefficientOrder::Natural>},
     UpsampleRowAvx2, UpsampleAcrossAvx2, ConvertRowAvx2},
#endif
};

}  // namespace

const Kernels& KernelsFor(VectorLevel level) { return RowForLevel(kKernels, level); }

}  // namespace quorvane::coefficient_decoder

namespace quorvane {

std::optional<ChromaSize> ChromaSizeOf(int lumaH, int lumaV, int cbH, int cbV, int crH, int crV) {
    if (cbH != 1 || cbV != 1 || crH != 1 || crV != 1) return std::nullopt;
    if (lumaH == 1 && lumaV == 1) return ChromaSize::Full;
    if (lumaH == 2 && lumaV == 1) return ChromaSize::HalfWidth;
    if (lumaH == 2 && lumaV == 2) return ChromaSize::Half;
    return std::nullopt;
}

void DecodeCoefficients(const CoefficientFrame& frame, DibBitmap& pixels, bool releaseAsUsed, VectorLevel level) {
    const std::int32_t width = frame.width, height = frame.height;
    if (pixels.width() != width || pixels.height() != height || pixels.bitCount() != 24)
        pixels = DibBitmap(width, height, 24, DibBitmap::Uninitialised);
    const coefficient_decoder::Kernels& kernels = coefficient_decoder::KernelsFor(level);
    const coefficient_decoder::InverseRowFunction inverseRow = kernels.inverseRow[std::size_t(frame.order)];
    const bool halfAcross = frame.chroma != ChromaSize::Full, halfDown = frame.chroma == ChromaSize::Half;
    // The chroma plane's picture part (T.81 A.1.1) and whether its rows are
    // smoothed: the decoder repeats samples when a row has two or fewer.
    const std::int32_t chromaWidth = halfAcross ? (width + 1) / 2 : width;
    const std::int32_t chromaHeight = halfDown ? (height + 1) / 2 : height;
    const bool smooth = halfAcross && chromaWidth > 2;
    const CoefficientComponent& luma = frame.components[0];
    const CoefficientComponent& cb = frame.components[1];
    const CoefficientComponent& cr = frame.components[2];
    const std::int32_t lumaRowsPerMcu = halfDown ? 2 : 1;
    const std::int32_t rowsPerMcu = 8 * lumaRowsPerMcu;
    const long mcuRows = (height + rowsPerMcu - 1) / rowsPerMcu;
    const std::int32_t chromaBlockRows = cb.blocksHigh;

    auto inverseBlockRow = [&](const CoefficientComponent& component, std::int32_t blockRow, std::uint8_t* out,
                               std::ptrdiff_t step) {
        inverseRow(component.blockRows[std::size_t(blockRow)], component.blocksWide, component.quant, out, step);
    };
    // The memory of block rows [first, end) of a component, whose rows follow one another.
    auto rowsFrom = [](const CoefficientComponent& component, std::int32_t first) {
        return component.blockRows[std::size_t(first)];
    };
    auto rowsEnd = [](const CoefficientComponent& component, std::int32_t end) {
        return component.blockRows[std::size_t(end - 1)] + std::size_t(component.blocksWide) * 64;
    };

    using Bytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;
    // Each part decodes the chroma rows at its edges again, so parts are not too small.
    constexpr long kMcuRowsPerPart = 4;
    ParallelFor(mcuRows, kMcuRowsPerPart, [&](long firstMcu, long endMcu, int) {
        const std::ptrdiff_t lumaStep = std::ptrdiff_t(luma.blocksWide) * 8;
        Bytes lumaRows(std::size_t(lumaStep) * rowsPerMcu);
        // Three chroma block rows in turn: an MCU row's own and, for the
        // smoothing, the ones above and below it.
        constexpr int kChromaSlots = 3;
        const std::ptrdiff_t chromaStep = std::ptrdiff_t(cb.blocksWide) * 8;
        const std::size_t slotBytes = std::size_t(chromaStep) * 8;
        Bytes cbRows(slotBytes * kChromaSlots), crRows(slotBytes * kChromaSlots);
        auto chromaRow = [&](const Bytes& rows, std::int32_t y) {
            return rows.data() + slotBytes * std::size_t((y / 8) % kChromaSlots) + std::size_t(y % 8) * chromaStep;
        };
        std::int32_t chromaDone = static_cast<std::int32_t>(std::max(firstMcu - (halfDown ? 1 : 0), 0L));
        // Coefficients go as they are used, but for the chroma block rows at
        // the part's edges, which the neighbouring parts read too.
        large_block::ReleaseAsConsumed lumaUsed, cbUsed, crUsed;
        const auto firstReleasedChroma = static_cast<std::int32_t>(firstMcu) + 1;
        Bytes upCb(std::size_t(chromaWidth) * 2), upCr(upCb.size());

        for (long mcu = firstMcu; mcu < endMcu; ++mcu) {
            const auto firstY = static_cast<std::int32_t>(mcu * rowsPerMcu);
            const std::int32_t endY = std::min(firstY + rowsPerMcu, height);
            for (std::int32_t r = 0; r < lumaRowsPerMcu; ++r) {
                const std::int32_t blockRow = static_cast<std::int32_t>(mcu * lumaRowsPerMcu + r);
                if (blockRow < luma.blocksHigh)
                    inverseBlockRow(luma, blockRow, lumaRows.data() + 8 * r * lumaStep, lumaStep);
            }
            const std::int32_t chromaNeeded =
                std::min(static_cast<std::int32_t>(mcu) + (halfDown ? 2 : 1), chromaBlockRows);
            for (; chromaDone < chromaNeeded; ++chromaDone) {
                const std::size_t slot = slotBytes * std::size_t(chromaDone % kChromaSlots);
                inverseBlockRow(cb, chromaDone, cbRows.data() + slot, chromaStep);
                inverseBlockRow(cr, chromaDone, crRows.data() + slot, chromaStep);
            }
            for (std::int32_t y = firstY; y < endY; ++y) {
                const std::uint8_t* lumaRow = lumaRows.data() + std::size_t(y - firstY) * lumaStep;
                const std::uint8_t *cbRow, *crRow;
                if (!halfAcross) {
                    cbRow = chromaRow(cbRows, y);
                    crRow = chromaRow(crRows, y);
                } else if (!halfDown) {
                    if (smooth) {
                        kernels.upsampleAcross(chromaRow(cbRows, y), chromaWidth, upCb.data());
                        kernels.upsampleAcross(chromaRow(crRows, y), chromaWidth, upCr.data());
                    } else {
                        coefficient_decoder::UpsampleRowPlain(chromaRow(cbRows, y), chromaWidth, upCb.data());
                        coefficient_decoder::UpsampleRowPlain(chromaRow(crRows, y), chromaWidth, upCr.data());
                    }
                    cbRow = upCb.data();
                    crRow = upCr.data();
                } else {
                    const std::int32_t near = y / 2;
                    const std::int32_t far = std::clamp(y % 2 == 0 ? near - 1 : near + 1, 0, chromaHeight - 1);
                    if (smooth) {
                        kernels.upsampleRow(chromaRow(cbRows, near), chromaRow(cbRows, far), chromaWidth, upCb.data());
                        kernels.upsampleRow(chromaRow(crRows, near), chromaRow(crRows, far), chromaWidth, upCr.data());
                    } else {
                        coefficient_decoder::UpsampleRowPlain(chromaRow(cbRows, near), chromaWidth, upCb.data());
                        coefficient_decoder::UpsampleRowPlain(chromaRow(crRows, near), chromaWidth, upCr.data());
                    }
                    cbRow = upCb.data();
                    crRow = upCr.data();
                }
                kernels.convertRow(lumaRow, cbRow, crRow, width, pixels.row(y));
            }
            if (releaseAsUsed) {
                const bool last = mcu + 1 == endMcu;
                lumaUsed.Consumed(rowsFrom(luma, static_cast<std::int32_t>(firstMcu * lumaRowsPerMcu)),
                                  rowsEnd(luma, std::min(static_cast<std::int32_t>((mcu + 1) * lumaRowsPerMcu), luma.blocksHigh)),
                                  last);
                const std::int32_t releasable = std::min(chromaDone, static_cast<std::int32_t>(endMcu) - 1);
                if (firstReleasedChroma < releasable) {
                    cbUsed.Consumed(rowsFrom(cb, firstReleasedChroma), rowsEnd(cb, releasable), last);
                    crUsed.Consumed(rowsFrom(cr, firstReleasedChroma), rowsEnd(cr, releasable), last);
                }
            }
        }
    });
}

}  // namespace quorvane
