#include "imaging/Resampler.h"

#include "platform/ParallelFor.h"
#include "platform/ProcessorFeatures.h"
#include "platform/UninitialisedAllocator.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if QUORVANE_VECTOR_KERNELS
// (The Windows build writes aligned vector moves as unaligned ones; see
// CMakeLists.txt.)
#include <immintrin.h>
#endif

namespace quorvane {
namespace {

// Weights are fixed-point with 16 fraction bits, never negative, and sum to
// exactly 65536 for every output pixel, so each output is a true weighted
// average that lies between the smallest and largest input it reads. 16 bits
// keep every tap of the largest reduction the picture limits allow (16384
// source pixels onto one) at 4 units or more. Integer arithmetic keeps results
// identical everywhere.
constexpr int kWeightBits = 16;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;

// The horizontal pass keeps 8 fraction bits (values up to 255·256); the
// vertical pass sums weight × value in 32 unsigned bits.
constexpr std::uint32_t kRowValueMax = 255u << 8;
static_assert(std::uint64_t(kWeightOne) * 255 + (1u << (kWeightBits - 9)) <= 0x7FFFFFFF);
static_assert(std::uint64_t(kWeightOne) * kRowValueMax + (1u << (kWeightBits + 7)) <= 0xFFFFFFFF);

struct Taps {
    std::vector<int> first;             // first source index of each output pixel
    std::vector<int> count;             // number of source pixels it reads
    std::vector<std::uint32_t> weight;  // `maxCount` weights per output pixel
    int maxCount = 1;
    // The same taps by tap number, for eight output pixels at a time: entry
    // [k · outputs + i] is tap k of output pixel i, a byte offset (3 × source
    // index) and a weight. Taps beyond an output's count have weight 0 and
    // point at its first pixel, so every tap reads inside the row.
    std::vector<std::int32_t> offsetByTap;
    std::vector<std::uint32_t> weightByTap;
    // The output pixels [0, vectorEnd), a multiple of eight, whose taps may be
    // read four bytes at a time without passing the row's end.
    int vectorEnd = 0;
};

// Fills the layout by tap number (see Taps).
void LayOutByTap(Taps& taps, int sourceLength) {
    const int outputs = static_cast<int>(taps.first.size());
    taps.offsetByTap.assign(std::size_t(outputs) * taps.maxCount, 0);
    taps.weightByTap.assign(std::size_t(outputs) * taps.maxCount, 0);
    int readable = 0;  // outputs whose every tap is at most the second-last source pixel
    while (readable < outputs && taps.first[readable] + taps.count[readable] - 1 <= sourceLength - 2) ++readable;
    taps.vectorEnd = readable / 8 * 8;
    for (int i = 0; i < outputs; ++i)
        for (int k = 0; k < taps.maxCount; ++k) {
            const std::size_t at = std::size_t(k) * outputs + i;
            const bool real = k < taps.count[i];
            taps.offsetByTap[at] = 3 * (taps.first[i] + (real ? k : 0));
            taps.weightByTap[at] = real ? taps.weight[std::size_t(i) * taps.maxCount + k] : 0;
        }
}

// Turns exact integer coverages (summing to `total`) into weights summing to
// kWeightOne. Each weight is the difference of the rounded running sums, so no
// weight is negative and the rounding error never accumulates past half a
// unit; rounding each weight alone and giving the remainder to one tap drives
// that tap below zero once there are a few hundred taps.
void NormaliseWeights(std::uint32_t* weights, const std::int64_t* coverage, int count, std::int64_t total) {
    std::int64_t covered = 0, before = 0;
    for (int k = 0; k < count; ++k) {
        covered += coverage[k];
        const std::int64_t upTo = (covered * kWeightOne + total / 2) / total;
        weights[k] = static_cast<std::uint32_t>(upTo - before);
        before = upTo;
    }
    assert(covered == total && before == kWeightOne);
}

template <typename T>
T Saturate(std::uint32_t value) {
    return static_cast<T>(std::min<std::uint32_t>(value, std::numeric_limits<T>::max()));
}

// Reduction: output pixel i covers [i·N, (i+1)·N) and source pixel j covers
// [j·D, (j+1)·D), both in units of 1/D source pixels, so coverages are exact
// integers. Coverage beyond the last source pixel counts for the last pixel.
Taps MakeReductionTaps(int sourceLength, int targetLength, std::int64_t N, std::int64_t D) {
    Taps taps;
    taps.first.resize(targetLength);
    taps.count.resize(targetLength);
    taps.maxCount = static_cast<int>((N + D - 1) / D) + 1;
    taps.weight.assign(std::size_t(targetLength) * taps.maxCount, 0);
    std::vector<std::int64_t> coverage(taps.maxCount);
    for (int i = 0; i < targetLength; ++i) {
        const std::int64_t begin = i * N, end = (i + 1) * N;
        const int first = static_cast<int>(begin / D);
        const int last = std::min(static_cast<int>((end - 1) / D), sourceLength - 1);
        for (int j = first; j <= last; ++j)
            coverage[j - first] = std::min(end, (j + 1) * D) - std::max(begin, j * D);
        if (end > std::int64_t(sourceLength) * D) coverage[last - first] += end - std::max(begin, sourceLength * D);
        taps.first[i] = first;
        taps.count[i] = last - first + 1;
        NormaliseWeights(&taps.weight[std::size_t(i) * taps.maxCount], coverage.data(), taps.count[i], N);
    }
    LayOutByTap(taps, sourceLength);
    return taps;
}

Taps MakeTaps(int sourceLength, int targetLength) {
    if (targetLength < sourceLength) return MakeReductionTaps(sourceLength, targetLength, sourceLength, targetLength);
    Taps taps;
    taps.first.resize(targetLength);
    taps.count.resize(targetLength);
    // Centre of output pixel i sits at ((2i+1)·S − T) / (2T) in source
    // pixel coordinates; edges clamp to the outermost source pixel.
    const std::int64_t S = sourceLength, T = targetLength;
    taps.maxCount = 2;
    taps.weight.assign(std::size_t(targetLength) * 2, 0);
    for (int i = 0; i < targetLength; ++i) {
        const std::int64_t position = std::max<std::int64_t>((2 * i + 1) * S - T, 0);
        const int left = static_cast<int>(position / (2 * T));
        const std::int64_t fraction = position % (2 * T);
        std::uint32_t* w = &taps.weight[std::size_t(i) * 2];
        taps.first[i] = left;
        if (left + 1 >= sourceLength || fraction == 0) {
            taps.count[i] = 1;
            w[0] = kWeightOne;
        } else {
            const std::int64_t coverage[2] = {2 * T - fraction, fraction};
            taps.count[i] = 2;
            NormaliseWeights(w, coverage, 2, 2 * T);
        }
    }
    LayOutByTap(taps, sourceLength);
    return taps;
}

// The horizontal pass keeps each row as three planes (all blue values, then
// green, then red), so that eight outputs of one colour are side by side.
constexpr int kHorizontalShift = kWeightBits - 8;
constexpr int kVerticalShift = kWeightBits + 8;

// Horizontal pass of output pixels [from, taps' end) of one source row into
// values scaled by 256, in planes of `width` values.
void ResampleRowFrom(std::size_t from, const std::uint8_t* source, const Taps& taps, std::uint16_t* out) {
    constexpr std::uint32_t half = 1u << (kHorizontalShift - 1);
    const std::size_t width = taps.first.size();
    for (std::size_t i = from; i < width; ++i) {
        const std::uint8_t* p = source + 3 * std::size_t(taps.first[i]);
        const std::uint32_t* w = &taps.weight[i * taps.maxCount];
        std::uint32_t b = 0, g = 0, r = 0;
        for (int k = 0; k < taps.count[i]; ++k, p += 3) {
            b += w[k] * p[0];
            g += w[k] * p[1];
            r += w[k] * p[2];
        }
        out[i] = Saturate<std::uint16_t>((b + half) >> kHorizontalShift);
        out[width + i] = Saturate<std::uint16_t>((g + half) >> kHorizontalShift);
        out[2 * width + i] = Saturate<std::uint16_t>((r + half) >> kHorizontalShift);
    }
}

// Vertical pass of output pixels [from, width) of one output row, from
// `count` horizontally resampled rows (in planes), into blue-green-red bytes.
void CombineRowsFrom(std::size_t from, const std::uint16_t* const* rows, const std::uint32_t* w, int count,
                     std::size_t width, std::uint8_t* out) {
    constexpr std::uint32_t half = 1u << (kVerticalShift - 1);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t x = from; x < width; ++x) {
            std::uint32_t sum = 0;
            for (int k = 0; k < count; ++k) sum += w[k] * rows[k][c * width + x];
            out[3 * x + c] = Saturate<std::uint8_t>((sum + half) >> kVerticalShift);
        }
}

// The passes of one vector level (see platform/ProcessorFeatures.h): a
// source row resampled across into planar 16-bit values (blue, green, red
// planes of `taps`' output width); an output row from `count` such rows
// weighted by `w`; a row of the 2×2 reduction, `pairs` output pixels.
struct Kernels {
    VectorLevel level;
    void (*resampleRow)(const std::uint8_t* source, const Taps& taps, std::uint16_t* out);
    void (*combineRows)(const std::uint16_t* const* rows, const std::uint32_t* w, int count, std::size_t width,
                        std::uint8_t* out);
    void (*halveRow)(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out, int pairs);
};

// Both passes' portable forms, for the whole row.
void ResampleRowPortable(const std::uint8_t* source, const Taps& taps, std::uint16_t* out) {
    ResampleRowFrom(0, source, taps, out);
}
void CombineRowsPortable(const std::uint16_t* const* rows, const std::uint32_t* w, int count, std::size_t width,
                         std::uint8_t* out) {
    CombineRowsFrom(0, rows, w, count, width, out);
}

// The 2×2 reduction of output pixels [from, pairs) of a row: each weight of
// the general reduction is kWeightOne / 2, so its two-pass result reduces
// exactly to (a + b + c + d + 2) >> 2.
void HalveRowFrom(int from, const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out, int pairs) {
    upper += 6 * from, lower += 6 * from, out += 3 * from;
    for (int x = from; x < pairs; ++x, upper += 6, lower += 6, out += 3)
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>((upper[c] + upper[c + 3] + lower[c] + lower[c + 3] + 2) >> 2);
}
void HalveRowPortable(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out, int pairs) {
    HalveRowFrom(0, upper, lower, out, pairs);
}

#if QUORVANE_VECTOR_KERNELS
#define AVX2 QUORVANE_TARGET_AVX2

// Eight outputs of one plane, saturated to 16 bits and stored.
AVX2 inline void StoreWords(std::uint16_t* at, __m256i values) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(values, values), _MM_SHUFFLE(3, 1, 2, 0))));
}

// The horizontal pass, eight output pixels at a time for [0, vectorEnd):
// each tap's bytes are gathered four at a time and the low byte kept. The
// arithmetic is that of ResampleRowFrom, value for value.
AVX2 void ResampleRowAvx2(const std::uint8_t* source, const Taps& taps, std::uint16_t* out) {
    const std::size_t width = taps.first.size();
    const __m256i lowByte = _mm256_set1_epi32(0xFF), half = _mm256_set1_epi32(1 << (kHorizontalShift - 1));
    const int* blue = reinterpret_cast<const int*>(source);
    const int* green = reinterpret_cast<const int*>(source + 1);
    const int* red = reinterpret_cast<const int*>(source + 2);
    for (std::size_t i = 0; i < std::size_t(taps.vectorEnd); i += 8) {
        __m256i b = _mm256_setzero_si256(), g = b, r = b;
        for (int k = 0; k < taps.maxCount; ++k) {
            const std::size_t at = std::size_t(k) * width + i;
            const __m256i offset = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&taps.offsetByTap[at]));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&taps.weightByTap[at]));
            b = _mm256_add_epi32(b, _mm256_mullo_epi32(_mm256_and_si256(_mm256_i32gather_epi32(blue, offset, 1), lowByte), w));
            g = _mm256_add_epi32(g, _mm256_mullo_epi32(_mm256_and_si256(_mm256_i32gather_epi32(green, offset, 1), lowByte), w));
            r = _mm256_add_epi32(r, _mm256_mullo_epi32(_mm256_and_si256(_mm256_i32gather_epi32(red, offset, 1), lowByte), w));
        }
        StoreWords(out + i, _mm256_srli_epi32(_mm256_add_epi32(b, half), kHorizontalShift));
        StoreWords(out + width + i, _mm256_srli_epi32(_mm256_add_epi32(g, half), kHorizontalShift));
        StoreWords(out + 2 * width + i, _mm256_srli_epi32(_mm256_add_epi32(r, half), kHorizontalShift));
    }
    ResampleRowFrom(std::size_t(taps.vectorEnd), source, taps, out);
}

// The vertical pass, eight pixels at a time; the sums are those of
// CombineRowsFrom (weights and values are unsigned and the sums fit in 32
// bits, see the static_asserts above).
AVX2 void CombineRowsAvx2(const std::uint16_t* const* rows, const std::uint32_t* w, int count, std::size_t width,
                          std::uint8_t* out) {
    const __m256i half = _mm256_set1_epi32(1 << (kVerticalShift - 1));
    const std::size_t whole = width / 8 * 8;
    alignas(32) std::uint32_t planes[3][8];
    for (std::size_t i = 0; i < whole; i += 8) {
        for (int c = 0; c < 3; ++c) {
            __m256i sum = _mm256_setzero_si256();
            for (int k = 0; k < count; ++k) {
                const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + c * width + i));
                sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(values), _mm256_set1_epi32(int(w[k]))));
            }
            // At most 255 after the shift: a weighted average of bytes.
            _mm256_store_si256(reinterpret_cast<__m256i*>(planes[c]), _mm256_srli_epi32(_mm256_add_epi32(sum, half), kVerticalShift));
        }
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) out[3 * (i + x) + c] = static_cast<std::uint8_t>(planes[c][x]);
    }
    CombineRowsFrom(whole, rows, w, count, width, out);
}
#endif

// One output row from `count` rows resampled across, weighted by `w`.
void CombineDown(const Kernels& kernels, const std::uint16_t* const* rows, const std::uint32_t* w, int count,
                 std::size_t width, std::uint8_t* out) {
    if (count == 1) {
        const std::uint16_t* in = rows[0];
        for (std::size_t i = 0; i < width; ++i)
            for (int c = 0; c < 3; ++c) out[3 * i + c] = Saturate<std::uint8_t>((in[c * width + i] + 128u) >> 8);
        return;
    }
    kernels.combineRows(rows, w, count, width, out);
}

// Output rows [firstRow, endRow), written to `band` (whose row 0 is output row firstRow).
void ResampleRows(const PixelRows& source, const PixelRows& band, const Taps& across, const Taps& down,
                  int firstRow, int endRow, const Kernels& kernels) {
    // Horizontally resampled source rows, kept in a ring just large enough for
    // the rows one output row reads; every source row is resampled once.
    const std::size_t width = std::size_t(band.width), rowValues = 3 * width;
    const int ringSize = down.maxCount;
    std::vector<std::uint16_t> ring(rowValues * ringSize);
    int nextSourceRow = 0;
    auto ringRow = [&](int sourceRow) { return &ring[rowValues * std::size_t(sourceRow % ringSize)]; };
    std::vector<const std::uint16_t*> rows(static_cast<std::size_t>(ringSize));

    for (int y = firstRow; y < endRow; ++y) {
        const int first = down.first[y], count = down.count[y];
        nextSourceRow = std::max(nextSourceRow, first);
        for (; nextSourceRow < first + count; ++nextSourceRow)
            kernels.resampleRow(source.row(nextSourceRow), across, ringRow(nextSourceRow));
        for (int k = 0; k < count; ++k) rows[k] = ringRow(first + k);
        CombineDown(kernels, rows.data(), &down.weight[std::size_t(y) * down.maxCount], count, width,
                    band.row(y - firstRow));
    }
}

// Enough rows per thread to pay for starting it.
constexpr long kRowsPerPart = 32;

// Rows [first, end) of `destination` as a band of their own.
PixelRows Band(const PixelRows& destination, int first, int end) {
    return {destination.row(first), destination.step, destination.width, end - first};
}

void Resample(const PixelRows& source, const PixelRows& destination, const Taps& across, const Taps& down,
              const Kernels& kernels) {
    ParallelFor(destination.height, kRowsPerPart, [&](long firstRow, long endRow, int) {
        const int first = static_cast<int>(firstRow), end = static_cast<int>(endRow);
        ResampleRows(source, Band(destination, first, end), across, down, first, end, kernels);
    });
}

#if QUORVANE_VECTOR_KERNELS
#define AVX512 QUORVANE_TARGET_AVX512_VBMI __attribute__((always_inline))
#define AVX512_ENTRY QUORVANE_TARGET_AVX512_VBMI
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start from deliberately undefined registers,
// which its own uninitialised-value warnings flag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Byte indexes of the even (or odd) pixels among sixteen BGR pixels.
AVX512_ENTRY __m512i MakePixelIndexes(int firstPixel) {
    alignas(64) std::uint8_t indexes[64] = {};
    for (int k = 0; k < 24; ++k) indexes[k] = static_cast<std::uint8_t>(6 * (k / 3) + 3 * firstPixel + k % 3);
    return _mm512_load_si512(indexes);
}

// The chosen pixels of sixteen, one 16-bit value per byte.
AVX512 inline __m512i Widened(__m512i pixels, __m512i indexes) {
    return _mm512_cvtepu8_epi16(_mm512_castsi512_si256(_mm512_permutexvar_epi8(indexes, pixels)));
}

// Eight output pixels at a time: the even and odd pixels of both rows are
// gathered by byte permutes and summed in 16 bits.
AVX512_ENTRY void HalveRowAvx512(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out, int pairs) {
    const std::uint8_t *const upperStart = upper, *const lowerStart = lower;
    std::uint8_t* const outStart = out;
    static const __m512i even = MakePixelIndexes(0), odd = MakePixelIndexes(1);
    constexpr __mmask64 kSixteenPixels = 0x0000FFFFFFFFFFFFull;  // 48 bytes
    constexpr int kPairsReadByAFullLoad = (64 + 5) / 6;  // 6 source bytes an output pixel
    // Eight output pixels' source bytes (48 a row) ahead, and more: measured on 4K pictures.
    constexpr int kPrefetchBytes = 512;
    const __m512i two = _mm512_set1_epi16(2);
    int x = 0;
    for (; x + 8 <= pairs; x += 8, upper += 48, lower += 48, out += 24) {
        _mm_prefetch(reinterpret_cast<const char*>(upper) + kPrefetchBytes, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(lower) + kPrefetchBytes, _MM_HINT_T0);
        // A full 64-byte load reads 16 bytes past the sixteen pixels; it stays
        // in the row while 64 bytes, 11 output pixels' source, remain.
        const bool roomForAFullLoad = x + kPairsReadByAFullLoad <= pairs;
        const __m512i up = roomForAFullLoad ? _mm512_loadu_si512(upper) : _mm512_maskz_loadu_epi8(kSixteenPixels, upper);
        const __m512i down = roomForAFullLoad ? _mm512_loadu_si512(lower) : _mm512_maskz_loadu_epi8(kSixteenPixels, lower);
        const __m512i sum = _mm512_add_epi16(_mm512_add_epi16(Widened(up, even), Widened(up, odd)),
                                             _mm512_add_epi16(_mm512_add_epi16(Widened(down, even), Widened(down, odd)), two));
        _mm256_mask_storeu_epi8(out, 0x00FFFFFF, _mm512_cvtepi16_epi8(_mm512_srli_epi16(sum, 2)));
    }
    HalveRowFrom(x, upperStart, lowerStart, outStart, pairs);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

const Kernels kKernels[] = {
    {VectorLevel::Portable, ResampleRowPortable, CombineRowsPortable, HalveRowPortable},
#if QUORVANE_VECTOR_KERNELS
    {VectorLevel::Avx2, ResampleRowAvx2, CombineRowsAvx2, HalveRowPortable},
    {VectorLevel::Avx512Vbmi, ResampleRowAvx2, CombineRowsAvx2, HalveRowAvx512},
#endif
};

const Kernels& KernelsFor(VectorLevel level) { return RowForLevel(kKernels, level); }

// The common 2×2 reduction (4:2:0 chroma): output rows [firstRow, endRow)
// into `band`, whose row 0 is output row firstRow.
void HalveRows(const PixelRows& source, const PixelRows& band, int firstRow, int endRow, const Kernels& kernels) {
    const int lastRow = source.height - 1;
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* upper = source.row(std::min(2 * y, lastRow));
        const std::uint8_t* lower = source.row(std::min(2 * y + 1, lastRow));
        std::uint8_t* out = band.row(y - firstRow);
        const int pairs = std::min(band.width, source.width / 2);
        kernels.halveRow(upper, lower, out, pairs);
        if (pairs < band.width) {  // an odd width repeats the last column
            upper += 6 * pairs, lower += 6 * pairs, out += 3 * pairs;
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((2 * upper[c] + 2 * lower[c] + 2) >> 2);
        }
    }
}

}  // namespace

void ResampleSmooth(const PixelRows& source, const PixelRows& destination, VectorLevel level) {
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0) return;
    if (source.width == destination.width && source.height == destination.height) {
        for (int y = 0; y < source.height; ++y)
            std::memcpy(destination.row(y), source.row(y), 3 * std::size_t(source.width));
        return;
    }
    Resample(source, destination, MakeTaps(source.width, destination.width),
             MakeTaps(source.height, destination.height), KernelsFor(level));
}

void ResampleSmoothOnto(const PixelRows& source, std::span<const PixelRows> destinations, VectorLevel level) {
    const Kernels& kernels = KernelsFor(level);
    std::vector<bool> done(destinations.size(), false);
    for (std::size_t d = 0; d < destinations.size(); ++d) {
        if (done[d]) continue;
        const int width = destinations[d].width;
        std::vector<std::size_t> group;
        for (std::size_t e = d; e < destinations.size(); ++e)
            if (!done[e] && destinations[e].width == width) group.push_back(e), done[e] = true;
        if (group.size() == 1 || width == source.width || source.width <= 0 || source.height <= 0 || width <= 0) {
            for (std::size_t e : group) ResampleSmooth(source, destinations[e], level);
            continue;
        }
        // Every source row resampled across once, for all of the group.
        const Taps across = MakeTaps(source.width, width);
        const std::size_t rowValues = 3 * std::size_t(width);
        std::vector<std::uint16_t, UninitialisedAllocator<std::uint16_t>> acrossRows(rowValues * std::size_t(source.height));
        ParallelFor(source.height, kRowsPerPart, [&](long first, long end, int) {
            for (long y = first; y < end; ++y)
                kernels.resampleRow(source.row(static_cast<int>(y)), across,
                                    acrossRows.data() + rowValues * std::size_t(y));
        });
        for (std::size_t e : group) {
            const PixelRows& destination = destinations[e];
            if (destination.height <= 0) continue;
            const Taps down = MakeTaps(source.height, destination.height);
            ParallelFor(destination.height, kRowsPerPart, [&](long first, long end, int) {
                std::vector<const std::uint16_t*> rows(static_cast<std::size_t>(down.maxCount));
                for (long y = first; y < end; ++y) {
                    const int count = down.count[y];
                    for (int k = 0; k < count; ++k)
                        rows[k] = acrossRows.data() + rowValues * std::size_t(down.first[y] + k);
                    CombineDown(kernels, rows.data(), &down.weight[std::size_t(y) * down.maxCount], count,
                                std::size_t(width), destination.row(static_cast<int>(y)));
                }
            });
        }
    }
}

struct GridReduction::Tables {
    Taps across, down;
};

GridReduction::GridReduction(const PixelRows& source, int width, int height, Ratio across, Ratio down,
                             VectorLevel level)
    : source_(source),
      level_(level),
      halving_(across.numerator == 2 && across.denominator == 1 && down.numerator == 2 && down.denominator == 1) {
    if (!halving_ && source.width > 0 && source.height > 0 && width > 0 && height > 0)
        tables_ = std::make_unique<const Tables>(
            Tables{MakeReductionTaps(source.width, width, across.numerator, across.denominator),
                 MakeReductionTaps(source.height, height, down.numerator, down.denominator)});
}

GridReduction::~GridReduction() = default;

void GridReduction::Rows(int first, int end, const PixelRows& band) const {
    if (source_.width <= 0 || source_.height <= 0 || band.width <= 0 || first >= end) return;
    if (halving_) {
        HalveRows(source_, band, first, end, KernelsFor(level_));
    } else if (tables_) {
        ResampleRows(source_, band, tables_->across, tables_->down, first, end, KernelsFor(level_));
    }
}

void ResampleOnGrid(const PixelRows& source, const PixelRows& destination, Ratio across, Ratio down,
                    VectorLevel level) {
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0) return;
    const GridReduction reduction(source, destination.width, destination.height, across, down, level);
    ParallelFor(destination.height, kRowsPerPart, [&](long firstRow, long endRow, int) {
        const int first = static_cast<int>(firstRow), end = static_cast<int>(endRow);
        reduction.Rows(first, end, Band(destination, first, end));
    });
}

}  // namespace quorvane
