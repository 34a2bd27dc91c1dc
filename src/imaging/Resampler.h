// Smooth resampling of 24-bit pixels, deterministic to the bit on every
// platform. Reducing, each destination pixel is the coverage-weighted average
// of the source area it covers (fractional edges weighted), so a flat area
// stays exactly flat; enlarging, it is a linear interpolation between the two
// nearest source pixel centres. Each axis is handled on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/ProcessorFeatures.h"

namespace quorvane {

// Rows of blue-green-red pixels; `step` is the byte distance from one row to
// the row below it (negative for bottom-up bitmaps).
struct PixelRows {
    std::uint8_t* top;
    std::ptrdiff_t step;
    int width, height;

    std::uint8_t* row(int y) const { return top + step * y; }
};

// `level`: the vector code used (see platform/ProcessorFeatures.h); every
// level gives the same pixels.
void ResampleSmooth(const PixelRows& source, const PixelRows& destination, VectorLevel level = ChosenVectorLevel());

// ResampleSmooth of one source onto each of several destinations, with the
// same pixels; destinations of one width share the resampling across, which
// is then done once for them all.
void ResampleSmoothOnto(const PixelRows& source, std::span<const PixelRows> destinations,
                        VectorLevel level = ChosenVectorLevel());

// Reduces by fixed ratios instead of the ratio of the sizes: destination pixel
// i covers source pixels [i·r, (i+1)·r) with r = numerator / denominator, and
// any part of that beyond the source's edge repeats the edge pixel. This is
// the sample grid of JPEG's subsampled components (T.81 A.1.1), where the
// destination is ⌈source / r⌉ pixels long. Ratios must be at least 1.
struct Ratio {
    int numerator = 1, denominator = 1;
};
void ResampleOnGrid(const PixelRows& source, const PixelRows& destination, Ratio across, Ratio down,
                    VectorLevel level = ChosenVectorLevel());

// The same reduction made a band of rows at a time, so that each band can be
// used while it is still in the cache: Rows(first, end, band) writes
// destination rows [first, end) of a `width` × `height` destination into
// `band`, whose row 0 is row `first`. Bands may be made on several threads.
class GridReduction {
public:
    GridReduction(const PixelRows& source, int width, int height, Ratio across, Ratio down,
                  VectorLevel level = ChosenVectorLevel());
    ~GridReduction();
    GridReduction(const GridReduction&) = delete;
    GridReduction& operator=(const GridReduction&) = delete;

    void Rows(int first, int end, const PixelRows& band) const;

private:
    struct Tables;
    PixelRows source_;
    VectorLevel level_;
    bool halving_;
    std::unique_ptr<const Tables> tables_;  // the taps of other ratios
};

}  // namespace quorvane
