// Instruction sets beyond the build's x86-64 baseline that both the processor
// and the system (which must save the wider registers) offer, for code that
// chooses a path at run time. False on other processors.
#pragma once

namespace quorvane {

// Which instructions a path with vector variants may use: the processor's
// vector units where it has them, or none (the reference the vector paths
// must equal to the bit, for tests).
enum class VectorUnits { Best, None };

#if defined(__x86_64__)
inline bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

// AVX-512 Foundation with its byte/word, vector-length and doubleword/quadword
// extensions, which every processor with AVX-512 since 2017 has.
inline bool HasAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
}

// The above and the byte permutes (VBMI).
inline bool HasAvx512Vbmi() { return HasAvx512() && __builtin_cpu_supports("avx512vbmi"); }
#else
inline bool HasAvx2() { return false; }
inline bool HasAvx512() { return false; }
inline bool HasAvx512Vbmi() { return false; }
#endif

}  // namespace quorvane
