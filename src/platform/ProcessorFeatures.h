// The vector instructions code may choose at run time, one way for every
// module that has vector kernels:
//
//  - each module keeps a table of kernels, one row per VectorLevel it has
//    code for, the portable row first;
//  - KernelsFor(level) in the module returns the highest row at or below
//    `level`, and the module's product code takes the row for
//    ChosenVectorLevel() once per process;
//  - tests and benchmarks run every level in RunnableVectorLevels() and hold
//    each to the portable row, to the bit;
//  - QUORVANE_VECTORS=portable (or avx2, avx512) in the environment caps the
//    chosen level, for tests and benchmarks of the portable code.
//
// A kernel for a level is compiled with that level's target attribute below,
// next to the check that gates it, and called only when the check passed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvane {

// Lowest first; each level has every instruction of the ones below it.
enum class VectorLevel : std::uint8_t {
    Portable,    // the build's baseline, and the reference the others equal
    Avx2,        // AVX2 (2013 on)
    Avx512,      // AVX-512 F, BW, VL and DQ: every processor with AVX-512 since 2017
    Avx512Vbmi,  // the above and the byte permutes (VBMI): 2019 on
};

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORVANE_VECTOR_KERNELS 1
#define QUORVANE_TARGET_AVX2 __attribute__((target("avx2")))
#define QUORVANE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))
#define QUORVANE_TARGET_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi")))
#else
#define QUORVANE_VECTOR_KERNELS 0
#endif

// The highest level both the processor and the system (which must save the
// wider registers) run; Portable on other processors.
VectorLevel ProcessorVectorLevel();

// ProcessorVectorLevel capped by QUORVANE_VECTORS, read once per process.
VectorLevel ChosenVectorLevel();

// Every level up to ProcessorVectorLevel, Portable first.
std::vector<VectorLevel> RunnableVectorLevels();

std::string_view VectorLevelName(VectorLevel level);
std::optional<VectorLevel> VectorLevelNamed(std::string_view name);

// The highest row of `rows` (each with a `level` member, sorted upwards, the
// first Portable) whose level is at most `level`.
template <class Row, std::size_t N>
const Row& RowForLevel(const Row (&rows)[N], VectorLevel level) {
    static_assert(N > 0);
    const Row* chosen = &rows[0];
    for (const Row& row : rows)
        if (row.level <= level) chosen = &row;
    return *chosen;
}

}  // namespace quorvane
