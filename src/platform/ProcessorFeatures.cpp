/*
 * Finds the highest vector level the processor runs, once per process, and lets the
 * QUORVANE_VECTORS environment variable lower it. It also turns levels into names and back.
 * ChosenVectorLevel and RunnableVectorLevels both build on the cached ProcessorVectorLevel.
 */
#include "platform/ProcessorFeatures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace quorvane {
namespace {

// Indexed by the VectorLevel value, so the order here must follow the enum's; both name functions
// rely on it.
constexpr std::array<std::string_view, 4> kLevelNames = {"portable", "avx2", "avx512", "avx512vbmi"};

VectorLevel DetectLevel() {
#if QUORVANE_VECTOR_KERNELS
    // __builtin_cpu_supports also asks the system whether it saves the
    // registers (XGETBV), so a level it reports can be used.
    if (!__builtin_cpu_supports("avx2")) return VectorLevel::Portable;
    // All four AVX-512 subsets must be present; a processor with only some of them gets Avx2.
    if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")))
        return VectorLevel::Avx2;
    if (!__builtin_cpu_supports("avx512vbmi")) return VectorLevel::Avx512;
    return VectorLevel::Avx512Vbmi;
#else
    return VectorLevel::Portable;
#endif
}

}  // namespace

VectorLevel ProcessorVectorLevel() {
    static const VectorLevel level = DetectLevel();
    return level;
}

VectorLevel ChosenVectorLevel() {
    static const VectorLevel level = [] {
        const char* cap = std::getenv("QUORVANE_VECTORS");
        if (!cap || !*cap) return ProcessorVectorLevel();
        const std::optional<VectorLevel> named = VectorLevelNamed(cap);
        if (!named) {
            std::fprintf(stderr, "QUORVANE_VECTORS=%s names no vector level (portable, avx2, avx512, avx512vbmi); "
                                 "ignored\n", cap);
            return ProcessorVectorLevel();
        }
        // The cap can only lower the level: avx512vbmi on an Avx2 processor gives Avx2.
        return std::min(*named, ProcessorVectorLevel());
    }();
    return level;
}

std::vector<VectorLevel> RunnableVectorLevels() {
    std::vector<VectorLevel> levels;
    // Relies on the enum values running from 0 without gaps: on an Avx512 processor this yields
    // Portable, Avx2, Avx512.
    for (int level = 0; level <= int(ProcessorVectorLevel()); ++level) levels.push_back(VectorLevel(level));
    return levels;
}

std::string_view VectorLevelName(VectorLevel level) { return kLevelNames.at(std::size_t(level)); }

std::optional<VectorLevel> VectorLevelNamed(std::string_view name) {
    for (std::size_t i = 0; i < kLevelNames.size(); ++i)
        if (kLevelNames[i] == name) return VectorLevel(i);
    return std::nullopt;
}

}  // namespace quorvane
