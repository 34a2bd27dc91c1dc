// SampleHDC: pixels to quantized coefficient blocks. Each component's plane
// is the source at the component's sampled size (the source itself at full
// size, reduced on the sample grid below it, a band of rows at a time),
// padded to whole blocks by repeating its last column and then its last row;
// every block is colour-converted, transformed and quantized as soon as it is
// read.
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "imaging/Resampler.h"
#include "jpeg/BlockPipeline.h"
#include "jpeg/EncoderState.h"
#include "jpeg/ForwardDct.h"
#include "jpeg/Huffman.h"
#include "jpeg/JpegTables.h"
#include "platform/NumberedError.h"
#include "platform/ParallelFor.h"
#include "platform/UninitialisedAllocator.h"

namespace quorvane {
namespace {

using jpeg::Component;

std::int32_t CheckedInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        throw OverflowError();
    return static_cast<std::int32_t>(value);
}

std::int32_t RoundUpToBlock(std::int64_t value) { return CheckedInt32((value + 7) / 8 * 8); }

using Bytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Enough work per thread to pay for starting it.
constexpr long kMcuRowsPerPart = 8;

// Reads the 8×8 block at (bx, by) of the plane and converts it with `colour`.
void ReadBlock(const PixelRows& plane, int bx, int by, const jpeg::ColourRow& colour, float block[64]) {
    alignas(16) float red[64], green[64], blue[64];
    const int x0 = bx * 8;
    const bool inside = x0 + 8 <= plane.width;
    for (int j = 0; j < 8; ++j) {
        const int y = std::min(by * 8 + j, plane.height - 1);
        const std::uint8_t* row = plane.row(y);
        if (inside) {
            const std::uint8_t* p = row + 3 * std::size_t(x0);
            for (int k = 0; k < 8; ++k, p += 3) {
                blue[j * 8 + k] = p[0];
                green[j * 8 + k] = p[1];
                red[j * 8 + k] = p[2];
            }
        } else {
            for (int k = 0; k < 8; ++k) {
                const std::uint8_t* p = row + 3 * std::size_t(std::min(x0 + k, plane.width - 1));
                blue[j * 8 + k] = p[0];
                green[j * 8 + k] = p[1];
                red[j * 8 + k] = p[2];
            }
        }
    }
    // Single-precision products and sums, left to right.
    for (int n = 0; n < 64; ++n)
        block[n] = red[n] * colour.red + green[n] * colour.green + blue[n] * colour.blue + colour.offset;
}

// Converts, transforms and quantizes block rows [firstRow, endRow) of a
// component and counts their AC symbols. `plane` holds the component's pixel
// rows from block row `planeFirstRow` on, up to its last real row at most;
// reads beyond its width and height repeat its last column and row.
void SampleBlockRows(const PixelRows& plane, std::int32_t planeFirstRow, Component& component,
                     const jpeg::ColourRow& colour, const float* multipliers, std::int32_t firstRow,
                     std::int32_t endRow, std::uint32_t* acCounts) {
    const jpeg::InteriorBlockFunction interiorBlock = jpeg::ChosenBlockKernels().block;
    const jpeg::InteriorPairFunction interiorPair = jpeg::ChosenBlockKernels().pair;
    const std::int32_t wholeColumns = plane.width / 8, wholeRows = plane.height / 8;
    std::int16_t* out = component.coefficients.data() + std::size_t(firstRow) * component.blocksWide * 64;
    std::int16_t* dc = component.dcValues.data() + std::size_t(firstRow) * component.blocksWide;
    alignas(16) float block[64];
    for (std::int32_t row = firstRow; row < endRow; ++row) {
        const std::int32_t by = row - planeFirstRow;
        for (std::int32_t bx = 0; bx < component.blocksWide;) {
            std::uint64_t nonzero[2];
            int blocks = 1;
            if (by >= wholeRows || bx >= wholeColumns) {
                ReadBlock(plane, bx, by, colour, block);
                jpeg::TransformAndQuantize(block, multipliers, out);
                nonzero[0] = jpeg::NonzeroMask(out);
            } else if (interiorPair && bx + 1 < wholeColumns) {
                interiorPair(plane.row(by * 8) + 24 * std::ptrdiff_t(bx), plane.step, colour, multipliers, out, nonzero);
                blocks = 2;
            } else {
                nonzero[0] = interiorBlock(plane.row(by * 8) + 24 * std::ptrdiff_t(bx), plane.step, colour, multipliers,
                                           out);
            }
            for (int i = 0; i < blocks; ++i, ++bx, out += 64, ++dc) {
                jpeg::CountAcSymbols(out, nonzero[i], acCounts);
                *dc = out[0];
            }
        }
    }
}

// The bytes of rows [first, end), whichever way the rows run in memory.
std::pair<const std::uint8_t*, const std::uint8_t*> RowBytes(const PixelRows& rows, int first, int end) {
    const std::uint8_t* a = rows.row(first);
    const std::uint8_t* b = rows.row(end - 1);
    return {std::min(a, b), std::max(a, b) + 3 * std::size_t(rows.width)};
}

// A 24-bit view of the source rectangle: the source bitmap itself when it is
// 24-bit and holds the whole rectangle, otherwise a copy in which pixels
// outside the source stay black.
struct SourceView {
    PixelRows rows{};
    DibBitmap copy;
};

std::optional<SourceView> ViewSource(SurfaceHandle surface, std::int32_t width, std::int32_t height,
                                     std::int32_t left, std::int32_t top) {
    DibBitmap& bitmap = *surface->bitmap();
    SourceView view;
    if (bitmap.bitCount() == 24 && left >= 0 && top >= 0 && std::int64_t(left) + width <= bitmap.width() &&
        std::int64_t(top) + height <= bitmap.height()) {
        view.rows = {bitmap.row(top) + 3 * std::ptrdiff_t(left), -std::ptrdiff_t(bitmap.stride()), width, height};
        return view;
    }
    view.copy = DibBitmap(width, height, 24);
    DrawingSurface copySurface;
    copySurface.SelectBitmap(&view.copy);
    if (!BitBlt(&copySurface, 0, 0, width, height, surface, left, top)) return std::nullopt;
    view.rows = {view.copy.row(0), -std::ptrdiff_t(view.copy.stride()), width, height};
    return view;
}

}  // namespace

std::int32_t cJpeg::SampleHDC(SurfaceHandle lHDC, std::int32_t lWidth, std::int32_t lHeight, std::int32_t lSrcLeft,
                              std::int32_t lSrcTop) {
    State& s = *state_;
    s.precision = 8;
    s.height = lHeight;
    s.width = lWidth;
    RoundUpToBlock(lWidth);
    RoundUpToBlock(lHeight);
    if (!lHDC || !lHDC->bitmap() || lWidth <= 0 || lHeight <= 0) return kSampleFailed;

    try {
        std::optional<SourceView> source = ViewSource(lHDC, lWidth, lHeight, lSrcLeft, lSrcTop);
        if (!source) return kSampleFailed;

        // Everything is built aside and committed at the end, so a failure
        // leaves the previous coefficients as they were.
        std::vector<Component> sampled = s.components;
        const std::size_t count = sampled.size();
        // Each component reads the source itself (at full size) or one of the
        // reduced planes; components of the same sampling share a plane.
        struct ReducedPlane {
            std::int32_t h, v, width, height;
            std::unique_ptr<GridReduction> reduction;
        };
        std::vector<ReducedPlane> planes;
        std::vector<int> planeOf(count, -1);
        for (std::size_t c = 0; c < count; ++c) {
            Component& component = sampled[c];
            component.id = static_cast<std::int32_t>(c + 1);
            const auto cw = CheckedInt32(static_cast<std::int64_t>(std::ceil(double(component.h) * lWidth / s.hMax)));
            const auto ch = CheckedInt32(static_cast<std::int64_t>(std::ceil(double(component.v) * lHeight / s.vMax)));
            const std::int32_t pw = RoundUpToBlock(cw), ph = RoundUpToBlock(ch);
            component.blocksWide = pw / 8;
            component.blocksHigh = ph / 8;
            // Every block is written below, so the arrays are left uninitialised.
            component.coefficients = jpeg::CoefficientArray(std::size_t(pw) * std::size_t(ph));
            component.dcValues = jpeg::CoefficientArray(component.coefficients.size() / 64);
            component.acCounts.fill(0);
            if (cw == lWidth && ch == lHeight) continue;
            for (std::size_t p = 0; p < planes.size() && planeOf[c] < 0; ++p)
                if (planes[p].h == component.h && planes[p].v == component.v) planeOf[c] = static_cast<int>(p);
            if (planeOf[c] >= 0) continue;
            planeOf[c] = static_cast<int>(planes.size());
            // On the sample grid of T.81 A.1.1, so that chroma sample i sits
            // where decoders expect it even when the size is odd.
            planes.push_back({component.h, component.v, cw, ch,
                              std::make_unique<GridReduction>(source->rows, cw, ch, Ratio{s.hMax, component.h},
                                                              Ratio{s.vMax, component.v})});
        }

        // The picture is taken an MCU row at a time (vMax block rows of the
        // full-size plane): its source rows are read for the full-size
        // components and then, still in the cache, reduced into a band for
        // the others. MCU rows are independent, so parts of the picture go to
        // threads of their own with their own symbol counts, added up after.
        const long mcuRows = (std::int64_t(lHeight) + 8 * s.vMax - 1) / (8 * s.vMax);
        // Only the caller's own bitmap, not a copy made here.
        const bool releases = s.releasesSampledRows && source->copy.empty();
        std::vector<std::vector<std::array<std::uint32_t, 256>>> partCounts(ParallelParts());
        ParallelFor(mcuRows, kMcuRowsPerPart, [&](long firstMcuRow, long endMcuRow, int part) {
            // Counted locally, away from the other parts' cache lines.
            std::vector<std::array<std::uint32_t, 256>> counts(count);
            for (auto& c : counts) c.fill(0);
            std::vector<Bytes> bands(planes.size());
            for (std::size_t p = 0; p < planes.size(); ++p)
                bands[p] = Bytes(std::size_t(8) * planes[p].v * 3 * std::size_t(planes[p].width));
            std::vector<PixelRows> bandRows(planes.size());
            large_block::ReleaseAsConsumed sampledRows;
            for (long mcuRow = firstMcuRow; mcuRow < endMcuRow; ++mcuRow) {
                for (std::size_t p = 0; p < planes.size(); ++p) {
                    const ReducedPlane& plane = planes[p];
                    const std::int32_t first = static_cast<std::int32_t>(8 * plane.v * mcuRow);
                    const std::int32_t end = std::min(first + 8 * plane.v, plane.height);
                    bandRows[p] = {bands[p].data(), 3 * std::ptrdiff_t(plane.width), plane.width, end - first};
                    if (first < end) plane.reduction->Rows(first, end, bandRows[p]);
                }
                for (std::size_t c = 0; c < count; ++c) {
                    Component& component = sampled[c];
                    const std::int32_t firstRow = static_cast<std::int32_t>(component.v * mcuRow);
                    const std::int32_t endRow = std::min(firstRow + component.v, component.blocksHigh);
                    if (firstRow >= endRow) continue;
                    const float* multipliers = s.quant[component.quantTable].naturalMultipliers.data();
                    if (planeOf[c] < 0)
                        SampleBlockRows(source->rows, 0, component, jpeg::kColourRows[c], multipliers, firstRow,
                                        endRow, counts[c].data());
                    else
                        SampleBlockRows(bandRows[planeOf[c]], firstRow, component, jpeg::kColourRows[c], multipliers,
                                        firstRow, endRow, counts[c].data());
                }
                // Every component has read this MCU row's source rows: no
                // other MCU row reads them (a chroma row covers source rows of
                // its own MCU row only), so this part's rows so far can go.
                if (releases) {
                    const long rowsPerMcu = 8 * s.vMax;
                    const long endRow = std::min<long>(rowsPerMcu * (mcuRow + 1), source->rows.height);
                    const auto [low, high] = RowBytes(source->rows, static_cast<int>(rowsPerMcu * firstMcuRow),
                                                      static_cast<int>(endRow));
                    sampledRows.Consumed(low, high, mcuRow + 1 == endMcuRow);
                }
            }
            partCounts[part] = std::move(counts);
        });
        for (const auto& counts : partCounts)  // empty for parts that were not needed
            for (std::size_t c = 0; c < counts.size(); ++c)
                for (int symbol = 0; symbol < 256; ++symbol) sampled[c].acCounts[symbol] += counts[c][symbol];
        s.components = std::move(sampled);
        return kSampled;
    } catch (const std::bad_alloc&) {
        return kSampleFailed;  // as a drawing surface that cannot be created
    }
}

}  // namespace quorvane
