#include "imaging/Resampler.h"

#include "platform/ParallelFor.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <vector>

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
};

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
    return taps;
}

// Horizontal pass of one source row into values scaled by 256.
void ResampleRow(const std::uint8_t* source, const Taps& taps, std::uint16_t* out) {
    constexpr int shift = kWeightBits - 8;
    constexpr std::uint32_t half = 1u << (shift - 1);
    const std::size_t width = taps.first.size();
    for (std::size_t i = 0; i < width; ++i) {
        const std::uint8_t* p = source + 3 * std::size_t(taps.first[i]);
        const std::uint32_t* w = &taps.weight[i * taps.maxCount];
        std::uint32_t b = 0, g = 0, r = 0;
        for (int k = 0; k < taps.count[i]; ++k, p += 3) {
            b += w[k] * p[0];
            g += w[k] * p[1];
            r += w[k] * p[2];
        }
        out[3 * i] = Saturate<std::uint16_t>((b + half) >> shift);
        out[3 * i + 1] = Saturate<std::uint16_t>((g + half) >> shift);
        out[3 * i + 2] = Saturate<std::uint16_t>((r + half) >> shift);
    }
}

// Output rows [firstRow, endRow).
void ResampleRows(const PixelRows& source, const PixelRows& destination, const Taps& across, const Taps& down,
                  int firstRow, int endRow) {
    // Horizontally resampled source rows, kept in a ring just large enough for
    // the rows one output row reads; every source row is resampled once.
    const std::size_t rowValues = 3 * std::size_t(destination.width);
    const int ringSize = down.maxCount;
    std::vector<std::uint16_t> ring(rowValues * ringSize);
    int nextSourceRow = 0;
    auto ringRow = [&](int sourceRow) { return &ring[rowValues * std::size_t(sourceRow % ringSize)]; };
    std::vector<const std::uint16_t*> rows(static_cast<std::size_t>(ringSize));

    for (int y = firstRow; y < endRow; ++y) {
        const int first = down.first[y], count = down.count[y];
        nextSourceRow = std::max(nextSourceRow, first);
        for (; nextSourceRow < first + count; ++nextSourceRow)
            ResampleRow(source.row(nextSourceRow), across, ringRow(nextSourceRow));

        const std::uint32_t* w = &down.weight[std::size_t(y) * down.maxCount];
        std::uint8_t* out = destination.row(y);
        if (count == 1) {
            const std::uint16_t* in = ringRow(first);
            for (std::size_t i = 0; i < rowValues; ++i) out[i] = Saturate<std::uint8_t>((in[i] + 128u) >> 8);
            continue;
        }
        constexpr int shift = kWeightBits + 8;
        constexpr std::uint32_t half = 1u << (shift - 1);
        for (int k = 0; k < count; ++k) rows[k] = ringRow(first + k);
        for (std::size_t i = 0; i < rowValues; ++i) {
            std::uint32_t sum = 0;
            for (int k = 0; k < count; ++k) sum += w[k] * rows[k][i];
            out[i] = Saturate<std::uint8_t>((sum + half) >> shift);
        }
    }
}

void Resample(const PixelRows& source, const PixelRows& destination, const Taps& across, const Taps& down) {
    ParallelFor(destination.height, 32, [&](long firstRow, long endRow, int) {
        ResampleRows(source, destination, across, down, static_cast<int>(firstRow), static_cast<int>(endRow));
    });
}

void HalveRows(const PixelRows& source, const PixelRows& destination, int firstRow, int endRow);

// The common 2×2 reduction (4:2:0 chroma). Each weight is kWeightOne / 2, so
// the general two-pass result reduces exactly to (a + b + c + d + 2) >> 2.
void HalveBothWays(const PixelRows& source, const PixelRows& destination) {
    ParallelFor(destination.height, 64, [&](long firstRow, long endRow, int) {
        HalveRows(source, destination, static_cast<int>(firstRow), static_cast<int>(endRow));
    });
}

void HalveRows(const PixelRows& source, const PixelRows& destination, int firstRow, int endRow) {
    const int lastRow = source.height - 1;
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* upper = source.row(std::min(2 * y, lastRow));
        const std::uint8_t* lower = source.row(std::min(2 * y + 1, lastRow));
        std::uint8_t* out = destination.row(y);
        const int pairs = std::min(destination.width, source.width / 2);
        for (int x = 0; x < pairs; ++x, upper += 6, lower += 6, out += 3)
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((upper[c] + upper[c + 3] + lower[c] + lower[c + 3] + 2) >> 2);
        if (pairs < destination.width)  // an odd width repeats the last column
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((2 * upper[c] + 2 * lower[c] + 2) >> 2);
    }
}

}  // namespace

void ResampleSmooth(const PixelRows& source, const PixelRows& destination) {
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0) return;
    if (source.width == destination.width && source.height == destination.height) {
        for (int y = 0; y < source.height; ++y)
            std::memcpy(destination.row(y), source.row(y), 3 * std::size_t(source.width));
        return;
    }
    Resample(source, destination, MakeTaps(source.width, destination.width),
             MakeTaps(source.height, destination.height));
}

void ResampleOnGrid(const PixelRows& source, const PixelRows& destination, Ratio across, Ratio down) {
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0) return;
    if (across.numerator == 2 && across.denominator == 1 && down.numerator == 2 && down.denominator == 1) {
        HalveBothWays(source, destination);
        return;
    }
    Resample(source, destination,
             MakeReductionTaps(source.width, destination.width, across.numerator, across.denominator),
             MakeReductionTaps(source.height, destination.height, down.numerator, down.denominator));
}

}  // namespace quorvane
