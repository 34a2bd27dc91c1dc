#include "imaging/cImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imaging/Resampler.h"
#include "platform/NumberedError.h"

namespace quorvane {
namespace {

TEST(cImage, StrideFollowsTheBitmapFormat) {
    struct Case {
        int width, bits, stride;
    };
    const Case cases[] = {{1, 24, 4}, {4, 24, 12}, {5, 24, 16}, {33, 1, 8}, {9, 4, 8}, {5, 8, 8}, {4, 8, 4}};
    for (const Case& c : cases) EXPECT_EQ(DibStride(c.width, c.bits), c.stride) << c.width << "@" << c.bits;
    EXPECT_THROW(DibStride(0x7FFFFFFF, 24), NumberedError);
}

TEST(cImage, CreateMakesBottomUpBgrOrAGreyRamp) {
    cImage image;
    ASSERT_TRUE(image.Create(3, 2, 24));
    EXPECT_EQ(image.BytesPerScanLine(), 12);
    image.hDC()->bitmap()->SetPixel(0, 1, {10, 20, 30});  // bottom-left
    EXPECT_EQ(image.DIBitsPtr()[0], 30);                  // blue first
    EXPECT_EQ(image.DIBitsPtr()[2], 10);

    ASSERT_TRUE(image.Create(10, 10, 8));
    EXPECT_EQ(image.ColourTable()[128], (RgbQuad{128, 128, 128, 0}));
    ASSERT_TRUE(image.Create(10, 10, 4));
    EXPECT_EQ(image.ColourTable()[1], (RgbQuad{17, 17, 17, 0}));

    EXPECT_FALSE(image.Create(10, 10, 32));
    EXPECT_EQ(image.hDC(), nullptr);
    EXPECT_EQ(image.BitCount(), 4);  // an unsupported depth keeps the old header
    EXPECT_FALSE(image.Create(0, 10, 24));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.hDC(), nullptr);
}

TEST(cImage, CopyStdPictureWidensSixteenAndRefusesThirtyTwo) {
    DibBitmap sixteen(4, 3, 16);
    sixteen.SetPixel(1, 1, {248, 0, 8});
    cImage image;
    std::int16_t bits = 0;
    ASSERT_TRUE(image.CopyStdPicture(sixteen, bits));
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(image.hDC()->bitmap()->PixelAt(1, 1), (Rgb{255, 0, 8}));

    DibBitmap thirtyTwo(4, 3, 32);
    cImage fresh;
    bits = 0;
    EXPECT_FALSE(fresh.CopyStdPicture(thirtyTwo, bits));
    EXPECT_EQ(fresh.Width(), 0);
    EXPECT_EQ(fresh.hDC(), nullptr);
}

TEST(cImage, RotateAndMirrorMoveEveryPixel) {
    cImage image;
    ASSERT_TRUE(image.Create(3, 2, 24));
    DibBitmap& pixels = *image.hDC()->bitmap();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pixels.SetPixel(x, y, {static_cast<std::uint8_t>(y * 3 + x), 0, 0});
    auto at = [](const cImage& i, int x, int y) { return i.hDC()->bitmap()->PixelAt(x, y).red; };

    const auto left = image.Rotate(90);  // counter-clockwise: top-right comes to top-left
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Width(), 2);
    EXPECT_EQ(at(*left, 0, 0), 2);
    EXPECT_EQ(at(*left, 1, 2), 3);
    const auto right = image.Rotate(-90);
    ASSERT_TRUE(right);
    EXPECT_EQ(at(*right, 0, 0), 3);  // bottom-left comes to top-left
    EXPECT_EQ(at(*image.Rotate(180), 0, 0), 5);
    EXPECT_EQ(image.Rotate(45), nullptr);
    EXPECT_EQ(at(*image.Mirror(false), 0, 0), 2);
    EXPECT_EQ(at(*image.Mirror(true), 0, 0), 3);
    EXPECT_EQ(at(*image.Greyscale(), 2, 1), 2);  // (5, 0, 0) is nearest to grey (2, 2, 2)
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
        auto rows = [](DibBitmap& b) { return PixelRows{b.row(0), -std::ptrdiff_t(b.stride()), b.width(), b.height()}; };
        ResampleSmooth(rows(flat), rows(flatOut));
        ResampleSmooth(rows(ramp), rows(rampOut));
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
    auto rows = [](DibBitmap& b) { return PixelRows{b.row(0), -std::ptrdiff_t(b.stride()), b.width(), b.height()}; };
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
    ResampleSmooth(rows(lines), rows(linesOut));
    ResampleSmooth(rows(flat), rows(flatOut));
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
    std::uint32_t noise = 12345;
    auto next = [&] { return static_cast<std::uint8_t>((noise = noise * 1103515245u + 12345u) >> 24); };
    auto rows = [](DibBitmap& b) { return PixelRows{b.row(0), -std::ptrdiff_t(b.stride()), b.width(), b.height()}; };
    for (const auto& c : cases) {
        DibBitmap source(c.sw, c.sh, 24);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) source.SetPixel(x, y, {next(), next(), next()});
        DibBitmap best(c.dw, c.dh, 24), portable(c.dw, c.dh, 24);
        ResampleSmooth(rows(source), rows(best), ChosenVectorLevel());
        ResampleSmooth(rows(source), rows(portable), VectorLevel::Portable);
        ASSERT_TRUE(std::equal(best.bits(), best.bits() + best.sizeInBytes(), portable.bits()))
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

// The 2×2 shortcut must give what the general grid reduction gives.
TEST(Resampler, HalvingMatchesTheGeneralGridReduction) {
    for (auto [w, h] : {std::pair{17, 9}, std::pair{64, 48}, std::pair{1, 1}, std::pair{3, 2}, std::pair{101, 5}}) {
        DibBitmap source(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.SetPixel(x, y, {static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * y),
                                       static_cast<std::uint8_t>(255 - x * 5)});
        const int hw = (w + 1) / 2, hh = (h + 1) / 2;
        DibBitmap fast(hw, hh, 24), general(hw, hh, 24);
        auto rows = [](DibBitmap& b) { return PixelRows{b.row(0), -std::ptrdiff_t(b.stride()), b.width(), b.height()}; };
        ResampleOnGrid(rows(source), rows(fast), Ratio{2, 1}, Ratio{2, 1});
        ResampleOnGrid(rows(source), rows(general), Ratio{4, 2}, Ratio{6, 3});  // same ratio, general path
        for (int y = 0; y < hh; ++y)
            for (int x = 0; x < hw; ++x) ASSERT_EQ(fast.PixelAt(x, y), general.PixelAt(x, y)) << w << "x" << h;
    }
}

}  // namespace
}  // namespace quorvane
