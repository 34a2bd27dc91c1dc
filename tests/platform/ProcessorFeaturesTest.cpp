/*
 * Tests the vector-level helpers: each level's name maps back to that level, the runnable levels
 * run from Portable up to the processor's level, the chosen level stays at or below it, and
 * RowForLevel gives a level the highest row at or below it.
 */
#include "platform/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(ProcessorFeatures, LevelsAreNamedBothWaysAndRunnableOnesStartPortable) {
    for (VectorLevel level : {VectorLevel::Portable, VectorLevel::Avx2, VectorLevel::Avx512, VectorLevel::Avx512Vbmi})
        EXPECT_EQ(VectorLevelNamed(VectorLevelName(level)), level) << VectorLevelName(level);
    // Names not produced by VectorLevelName, here "AVX2" and the empty string, give no level.
    EXPECT_EQ(VectorLevelNamed("AVX2"), std::nullopt);
    EXPECT_EQ(VectorLevelNamed(""), std::nullopt);

    const std::vector<VectorLevel> runnable = RunnableVectorLevels();
    ASSERT_FALSE(runnable.empty());
    EXPECT_EQ(runnable.front(), VectorLevel::Portable);
    EXPECT_EQ(runnable.back(), ProcessorVectorLevel());
    EXPECT_LE(ChosenVectorLevel(), ProcessorVectorLevel());
}

// A module's table need not have a row for every level: a level takes the
// highest row at or below it.
TEST(ProcessorFeatures, ALevelTakesTheHighestRowAtOrBelowIt) {
    struct Row {
        VectorLevel level;
        int kernel;
    };
    const Row rows[] = {{VectorLevel::Portable, 0}, {VectorLevel::Avx2, 2}, {VectorLevel::Avx512Vbmi, 5}};
    const struct {
        VectorLevel asked;
        int expected;
    } cases[] = {{VectorLevel::Portable, 0}, {VectorLevel::Avx2, 2}, {VectorLevel::Avx512, 2},
                 {VectorLevel::Avx512Vbmi, 5}};
    // Avx512 has no row of its own, so it takes the Avx2 row and kernel 2.
    for (const auto& c : cases) EXPECT_EQ(RowForLevel(rows, c.asked).kernel, c.expected) << VectorLevelName(c.asked);
    const Row portableOnly[] = {{VectorLevel::Portable, 7}};
    // With only the Portable row, even Avx512Vbmi falls back to it and gets 7.
    EXPECT_EQ(RowForLevel(portableOnly, VectorLevel::Avx512Vbmi).kernel, 7);
}

}  // namespace
}  // namespace quorvane
