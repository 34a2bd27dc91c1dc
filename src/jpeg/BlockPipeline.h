// One 8×8 block from pixels to quantized coefficients: colour conversion,
// forward DCT and quantization, with fast paths where the processor has AVX2
// or AVX-512. Every path gives the same coefficients as the reference
// functions of ForwardDct.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jpeg/JpegTables.h"

namespace quorvane::jpeg {

// Converts, transforms and quantizes the block whose top-left pixel is at
// `topLeft`; `step` is the byte distance to the pixel below. All 8×8 pixels
// must be real (no padding). Returns the block's nonzero mask (NonzeroMask).
using InteriorBlockFunction = std::uint64_t (*)(const std::uint8_t* topLeft, std::ptrdiff_t step,
                                                const ColourRow& colour, const float* naturalMultipliers,
                                                std::int16_t* zigzag);

// The fastest implementation this processor runs.
InteriorBlockFunction SelectInteriorBlockFunction();

// Two horizontally adjacent interior blocks at once, the second starting 8
// pixels right of `topLeft`: `zigzag` receives 128 coefficients (the first
// block's 64, then the second's) and `nonzero` their two nonzero masks.
using InteriorPairFunction = void (*)(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                      const float* naturalMultipliers, std::int16_t* zigzag,
                                      std::uint64_t nonzero[2]);

// The pair implementation this processor runs, or nullptr where blocks are
// best taken one at a time.
InteriorPairFunction SelectInteriorPairFunction();

// Every implementation this processor runs, slowest (the portable one) first.
std::vector<InteriorBlockFunction> InteriorBlockFunctions();

// The portable implementation, for comparison.
std::uint64_t InteriorBlockPortable(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                    const float* naturalMultipliers, std::int16_t* zigzag);

}  // namespace quorvane::jpeg
