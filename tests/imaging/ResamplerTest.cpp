#include "imaging/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "imaging/Dib.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

// The rows of a bottom-up bitmap, top row first.
PixelRows Rows(DibBitmap& bitmap) {
    return PixelRows{bitmap.row(0), -std::ptrdiff_t(bitmap.stride()), bitmap.width(), bitmap.height()};
}

TEST(Resampler, FlatStaysFlatAndTheMeanHolds) {
    for (auto [sw, sh, dw, dh] : {std::array{1000, 700, 512, 223}, std::array{100, 100, 1280, 735},
                                  std::array{37, 21, 19, 11}, std::array{5, 5, 5, 17}}) {
        DibBitmap flat(sw, sh, 24), ramp(sw, sh, 24);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                flat.SetPixel(x, y, {201, 7, 99});
                ramp.SetPixel(x, y, {static_cast<std::uint8_t>(x * 255 / (sw - 1)), 0, 0});
            }
        DibBitmap flatOut(dw, dh, 24), rampOut(dw, dh, 24);
        ResampleSmooth(Rows(flat), Rows(flatOut));
        ResampleSmooth(Rows(ramp), Rows(rampOut));
        double inMean = 0, outMean = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                ASSERT_EQ(flatOut.PixelAt(x, y), (Rgb{201, 7, 99}));
                outMean += rampOut.PixelAt(x, y).red;
            }
        for (int x = 0; x < sw; ++x) inMean += ramp.PixelAt(x, 0).red;
        EXPECT_NEAR(outMean / (dw * dh), inMean / sw, 1.0) << sw << "->" << dw;
    }
}

// Lines side by side (250 for a reduction), bright with a dark pixel every
// 250 pixels, line k's first at k, resampled along the lines from `from` to
// `to` pixels. Every source position is dark in one line, and no output of a
// reduction by less than 250 reads two dark pixels of one line, so a tap
// weighted below zero lifts its output above the bright level (or wraps it
// round below the dark one). Checks that every output lies between dark and
// bright, that each line keeps its mean, and that flat stays exactly flat.
void CheckResamplingAlongLines(int from, int to, bool down) {
    constexpr int kPeriod = 250;
    const int lineCount = from > to ? kPeriod : 3;
    constexpr std::uint8_t kDark = 10, kBright = 250;
    const Rgb colour{201, 7, 99};
    const auto xy = [&](int line, int along) { return down ? std::pair{line, along} : std::pair{along, line}; };
    const auto [sw, sh] = xy(lineCount, from);
    const auto [dw, dh] = xy(lineCount, to);
    const auto [flatW, flatH] = xy(3, from);
    const auto [flatOutW, flatOutH] = xy(3, to);

    DibBitmap lines(sw, sh, 24), flat(flatW, flatH, 24);
    std::fill_n(lines.bits(), lines.sizeInBytes(), kBright);
    std::vector<double> inMean(lineCount, kBright);
    for (int line = 0; line < lineCount; ++line)
        for (int along = line; along < from; along += kPeriod) {
            const auto [x, y] = xy(line, along);
            lines.SetPixel(x, y, {kDark, kDark, kDark});
            inMean[line] -= double(kBright - kDark) / from;
        }
    for (int y = 0; y < flatH; ++y)
        for (int x = 0; x < flatW; ++x) flat.SetPixel(x, y, colour);

    DibBitmap linesOut(dw, dh, 24), flatOut(flatOutW, flatOutH, 24);
    ResampleSmooth(Rows(lines), Rows(linesOut));
    ResampleSmooth(Rows(flat), Rows(flatOut));
    for (int line = 0; line < lineCount; ++line) {
        double sum = 0;
        for (int along = 0; along < to; ++along) {
            const auto [x, y] = xy(line, along);
            const Rgb p = linesOut.PixelAt(x, y);
            ASSERT_TRUE(p.red >= kDark && p.red <= kBright) << int(p.red) << " at " << x << "," << y;
            sum += p.red;
        }
        ASSERT_NEAR(sum / to, inMean[line], 1.0) << "line " << line;
    }
    for (int y = 0; y < flatOutH; ++y)
        for (int x = 0; x < flatOutW; ++x) ASSERT_EQ(flatOut.PixelAt(x, y), colour) << x << "," << y;
}

// The extreme ratios that the picture limits allow, down and across: a tall
// or wide picture onto the Headboard's 69 or the Footer's 100 pixels, 16384
// onto 1 and 1 onto 16384.
TEST(Resampler, ExtremeRatiosStayWithinTheInputRange) {
    const struct {
        int from, to;
    } cases[] = {{16148, 69}, {13879, 100}, {16384, 1}, {1, 16384}};
    for (const auto& c : cases)
        for (bool down : {true, false}) {
            SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + (down ? " down" : " across"));
            CheckResamplingAlongLines(c.from, c.to, down);
        }
}

// The vector paths give the portable arithmetic's result to the bit: noisy
// pictures reduced, enlarged and both, at widths around the eight-pixel
// groups and the row's end, and the sizes a run resamples to.
TEST(Resampler, VectorPathsEqualThePortableOne) {
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{3840, 2160, 1280, 735}, {3840, 2160, 800, 69}, {1000, 700, 512, 223}, {37, 21, 19, 11},
                 {17, 9, 16, 8},          {9, 9, 8, 3},          {100, 100, 1280, 735}, {5, 5, 5, 17},
                 {300, 7, 41, 90},        {2, 2, 1, 1},          {16148, 3, 69, 2},     {8, 8, 9, 7}};
    for (const auto& c : cases) {
        DibBitmap source = testing::NoisePicture(c.sw, c.sh);
        DibBitmap portable(c.dw, c.dh, 24);
        ResampleSmooth(Rows(source), Rows(portable), VectorLevel::Portable);
        for (VectorLevel level : RunnableVectorLevels()) {
            DibBitmap vector(c.dw, c.dh, 24);
            ResampleSmooth(Rows(source), Rows(vector), level);
            ASSERT_TRUE(std::equal(vector.bits(), vector.bits() + vector.sizeInBytes(), portable.bits()))
                << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << ", " << VectorLevelName(level);
        }
    }
}

// The 2×2 shortcut must give what the general grid reduction gives.
TEST(Resampler, HalvingMatchesTheGeneralGridReduction) {
    // Widths around the vector loop's sixteen-pixel loads and its end.
    for (auto [w, h] : {std::pair{17, 9}, std::pair{64, 48}, std::pair{1, 1}, std::pair{3, 2}, std::pair{101, 5},
                        std::pair{15, 2}, std::pair{16, 2}, std::pair{22, 3}, std::pair{23, 3}, std::pair{49, 4}}) {
        DibBitmap source(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.SetPixel(x, y, {static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * y),
                                       static_cast<std::uint8_t>(255 - x * 5)});
        const int hw = (w + 1) / 2, hh = (h + 1) / 2;
        DibBitmap general(hw, hh, 24);
        ResampleOnGrid(Rows(source), Rows(general), Ratio{4, 2}, Ratio{6, 3}, VectorLevel::Portable);  // same ratio
        for (VectorLevel level : RunnableVectorLevels()) {
            DibBitmap fast(hw, hh, 24);
            ResampleOnGrid(Rows(source), Rows(fast), Ratio{2, 1}, Ratio{2, 1}, level);
            for (int y = 0; y < hh; ++y)
                for (int x = 0; x < hw; ++x)
                    ASSERT_EQ(fast.PixelAt(x, y), general.PixelAt(x, y)) << w << "x" << h << ", " << VectorLevelName(level);
        }
    }
}

// Resampling onto several destinations at once (destinations of one width
// share the pass across) gives each what resampling onto it alone gives, at
// every vector level: one width or several, reductions, enlargements, a
// destination as wide as the source, empty ones.
TEST(Resampler, OntoSeveralDestinationsEqualsOneAtATime) {
    const struct {
        int sw, sh;
        std::vector<std::pair<int, int>> destinations;
    } cases[] = {
        {1600, 900, {{800, 150}, {800, 100}, {800, 600}}},  // one width, as the run's 800-wide kinds
        {640, 480, {{800, 150}, {1024, 768}, {800, 69}, {640, 100}}},
        {37, 21, {{19, 11}, {19, 40}, {74, 5}}},
        {9, 9, {{8, 3}, {8, 8}, {0, 4}, {8, 0}}},
    };
    for (const auto& c : cases) {
        DibBitmap source = testing::NoisePicture(c.sw, c.sh, 777);
        for (VectorLevel level : RunnableVectorLevels()) {
            std::vector<DibBitmap> together, alone;
            std::vector<PixelRows> rows;
            for (auto [w, h] : c.destinations) {
                together.emplace_back(std::max(w, 1), std::max(h, 1), 24);
                alone.emplace_back(std::max(w, 1), std::max(h, 1), 24);
            }
            for (std::size_t d = 0; d < together.size(); ++d) {
                PixelRows r = Rows(together[d]);
                r.width = c.destinations[d].first, r.height = c.destinations[d].second;
                rows.push_back(r);
                PixelRows a = Rows(alone[d]);
                a.width = r.width, a.height = r.height;
                ResampleSmooth(Rows(source), a, VectorLevel::Portable);
            }
            ResampleSmoothOnto(Rows(source), rows, level);
            for (std::size_t d = 0; d < together.size(); ++d)
                ASSERT_TRUE(std::equal(together[d].bits(), together[d].bits() + together[d].sizeInBytes(),
                                       alone[d].bits()))
                    << c.sw << "x" << c.sh << " onto destination " << d << ", " << VectorLevelName(level);
        }
    }
}

}  // namespace
}  // namespace quorvane
