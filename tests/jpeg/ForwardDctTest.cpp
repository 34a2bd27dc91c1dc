/*
 * Tests the JPEG encoder's forward DCT and quantization. The float transform is checked against
 * the T.81 formula once the AAN scale is undone, and quantization is checked for ties rounding to
 * even and for values beyond 16 bits throwing. The fused transform, the interior-block kernels at
 * every vector level the processor can run, and the two-block pair kernel must each give the
 * portable result to the bit, including the nonzero masks. The generators are seeded, so a failing
 * trial repeats with the same number.
 */
#include "jpeg/ForwardDct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "jpeg/BlockPipeline.h"
#include "jpeg/Huffman.h"
#include "jpeg/JpegTables.h"
#include "platform/NumberedError.h"

namespace quorvane::jpeg {
namespace {

TEST(ForwardDct, FlatBlockHasOnlyADcTerm) {
    // Samples cover the signed range a level-shifted byte takes; a flat block puts all its energy
    // in the DC term, which comes out unnormalised as 64*s.
    for (float s : {-128.0f, -3.0f, 0.0f, 57.0f, 127.0f}) {
        float block[64];
        std::fill(block, block + 64, s);
        ForwardDct(block);
        EXPECT_NEAR(block[0], 64 * s, 1e-3f * std::abs(s) + 1e-4f);
        for (int n = 1; n < 64; ++n) EXPECT_NEAR(block[n], 0.0f, 1e-3f) << n;

        float multipliers[64];
        std::fill(multipliers, multipliers + 64, 1.0f);
        // This DC multiplier undoes the transform's scale, so quantizing returns s itself, e.g. 57
        // for s = 57.
        multipliers[0] = static_cast<float>(kAanScale[0] * kAanScale[0] / 8);
        std::int16_t out[64];
        QuantizeBlock(block, multipliers, out);
        EXPECT_EQ(out[0], static_cast<std::int16_t>(std::nearbyint(s)));
    }
}

TEST(ForwardDct, MatchesTheStandardTransformUpToTheAanScale) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-128, 127);
    float block[64];
    double input[64];
    // The input is kept in double for the reference sum, while the float block is transformed in
    // place.
    for (int n = 0; n < 64; ++n) block[n] = static_cast<float>(input[n] = sample(random));
    ForwardDct(block);
    const double pi = std::acos(-1.0);
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;  // T.81 A.3.3
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += input[y * 8 + x] * std::cos((2 * x + 1) * u * pi / 16) * std::cos((2 * y + 1) * v * pi / 16);
            // Zero frequencies get the 1/sqrt(2) normalisation, so the reference DC is
            // 0.25*0.5*sum, one eighth of the plain sum.
            const double cu = u == 0 ? 1 / std::sqrt(2.0) : 1, cv = v == 0 ? 1 / std::sqrt(2.0) : 1;
            const double reference = 0.25 * cu * cv * sum;
            // Undo the AAN scale: 8·a[v]·a[u] = 1 / (f[v]·f[u]).
            const double scaled = block[v * 8 + u] * kAanScale[v] * kAanScale[u];
            EXPECT_NEAR(scaled, reference, 0.01) << "v " << v << " u " << u;
        }
}

TEST(ForwardDct, QuantizationRoundsTiesToEvenAndRejectsOverflow) {
    // The unlisted entries are zero. Ties must round to even: 2.5 gives 2, -3.5 gives -4, 0.5 and
    // -0.5 give 0, and 1.5 gives 2, while the int16 limits pass through unchanged.
    float block[64] = {2.5f, -3.5f, 0.5f, -0.5f, 1.5f, 32767.0f, -32768.0f};
    float multipliers[64];
    std::fill(multipliers, multipliers + 64, 1.0f);
    std::int16_t out[64];
    QuantizeBlock(block, multipliers, out);
    const int expected[] = {2, -4, 0, 0, 2, 32767, -32768};  // natural 0..6 → zig-zag
    // Input is in natural order and output in zig-zag order, so each value is looked up through
    // kZigZagIndex.
    for (int n = 0; n < 7; ++n) EXPECT_EQ(out[kZigZagIndex[n]], expected[n]) << n;

    // A tie at 32767.5 rounds to the even 32768, which no int16 holds, so both the plain and the
    // fused paths must throw.
    block[3] = 32767.5f;  // rounds to 32768
    EXPECT_THROW(QuantizeBlock(block, multipliers, out), NumberedError);
    EXPECT_THROW(TransformAndQuantize(block, multipliers, out), NumberedError);
}

TEST(ForwardDct, FastPathIsBitIdenticalToTheReference) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> multiplier(0.001f, 0.2f);
    std::uniform_int_distribution<int> pixel(0, 255);
    float multipliers[64];
    for (float& m : multipliers) m = multiplier(random);
    // Each sample is formed from random RGB with the first colour row's weights and offset, so the
    // fused path sees the same float values the sampler produces.
    const ColourRow& y = kColourRows[0];
    for (int trial = 0; trial < 20000; ++trial) {
        float reference[64], fast[64];
        for (int n = 0; n < 64; ++n) {
            // Samples formed as the sampler forms them, so that every rounding path is exercised.
            const float r = float(pixel(random)), g = float(pixel(random)), b = float(pixel(random));
            reference[n] = fast[n] = r * y.red + g * y.green + b * y.blue + y.offset;
        }
        std::int16_t expected[64], actual[64];
        ForwardDct(reference);
        QuantizeBlock(reference, multipliers, expected);
        TransformAndQuantize(fast, multipliers, actual);
        // Equality is exact: the fused transform may not differ from the two-step one by even one
        // rounding step.
        ASSERT_TRUE(std::equal(expected, expected + 64, actual)) << "trial " << trial;
    }
}

TEST(ForwardDct, EveryInteriorBlockPathIsBitIdentical) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> multiplier(0.001f, 0.2f);
    float multipliers[64];
    for (float& m : multipliers) m = multiplier(random);
    std::vector<std::uint8_t> pixels(8 * 30);
    for (int trial = 0; trial < 20000; ++trial) {
        // Every seventh trial uses only 0 and 255, pushing coefficients to their extremes; the
        // rest use random bytes. The buffer holds eight rows of 30 bytes, so the stride is wider
        // than the 24 bytes a block reads.
        for (auto& p : pixels) p = static_cast<std::uint8_t>(trial % 7 == 0 ? 255 * (byte(random) > 127) : byte(random));
        // Trials cycle through all three colour rows.
        const ColourRow& colour = kColourRows[trial % 3];
        std::int16_t expected[64], actual[64];
        const std::uint64_t expectedMask = InteriorBlockPortable(pixels.data(), 30, colour, multipliers, expected);
        // The portable mask is first checked against the coefficients it came from; each vector
        // level must then match both the coefficients and the mask.
        ASSERT_EQ(expectedMask, NonzeroMask(expected));
        for (VectorLevel level : RunnableVectorLevels()) {
            const std::uint64_t mask = BlockKernelsFor(level).block(pixels.data(), 30, colour, multipliers, actual);
            ASSERT_TRUE(std::equal(expected, expected + 64, actual)) << VectorLevelName(level) << ", trial " << trial;
            ASSERT_EQ(mask, expectedMask) << VectorLevelName(level) << ", trial " << trial;
        }
    }
}

TEST(ForwardDct, ThePairPathIsBitIdenticalToTwoSingleBlocks) {
    const InteriorPairFunction pair = BlockKernelsFor(ProcessorVectorLevel()).pair;
    if (!pair) GTEST_SKIP() << "no pair implementation on this processor";
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> multiplier(0.001f, 0.2f);
    float multipliers[64];
    for (float& m : multipliers) m = multiplier(random);
    // A 53-byte stride covers two blocks 24 bytes apart, plus spare bytes, so the row step differs
    // from the width read.
    constexpr std::ptrdiff_t step = 16 * 3 + 5;
    std::vector<std::uint8_t> pixels(8 * step);
    for (int trial = 0; trial < 10000; ++trial) {
        for (auto& p : pixels) p = static_cast<std::uint8_t>(trial % 5 == 0 ? 255 * (byte(random) > 127) : byte(random));
        const ColourRow& colour = kColourRows[trial % 3];
        std::int16_t expected[128], actual[128];
        std::uint64_t expectedMasks[2], masks[2];
        for (int block = 0; block < 2; ++block)
            expectedMasks[block] =
                InteriorBlockPortable(pixels.data() + 24 * block, step, colour, multipliers, expected + 64 * block);
        pair(pixels.data(), step, colour, multipliers, actual, masks);
        ASSERT_TRUE(std::equal(expected, expected + 128, actual)) << "trial " << trial;
        ASSERT_EQ(masks[0], expectedMasks[0]) << "trial " << trial;
        ASSERT_EQ(masks[1], expectedMasks[1]) << "trial " << trial;
    }
}

TEST(ForwardDct, EveryInteriorBlockPathRefusesAnOverflow) {
    // A white block quantized with a huge multiplier gives a DC far beyond 16 bits.
    std::vector<std::uint8_t> pixels(8 * 24, 255);
    float multipliers[64];
    std::fill(std::begin(multipliers), std::end(multipliers), 1000.0f);
    std::int16_t out[64];
    for (VectorLevel level : RunnableVectorLevels())
        EXPECT_THROW(BlockKernelsFor(level).block(pixels.data(), 24, kColourRows[0], multipliers, out), NumberedError)
            << VectorLevelName(level);
    // The pair kernel is tested only where the processor's level provides one, on rows wide enough
    // for two blocks.
    if (const InteriorPairFunction pair = BlockKernelsFor(ProcessorVectorLevel()).pair) {
        std::vector<std::uint8_t> wide(8 * 48, 255);
        std::int16_t pairOut[128];
        std::uint64_t masks[2];
        EXPECT_THROW(pair(wide.data(), 48, kColourRows[0], multipliers, pairOut, masks), NumberedError);
    }
}

}  // namespace
}  // namespace quorvane::jpeg
