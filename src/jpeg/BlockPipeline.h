// One 8×8 block from pixels to quantized coefficients: colour conversion,
// forward DCT and quantization, with fast paths where the processor has AVX2
// or AVX-512. Every path gives the same coefficients as the reference
// functions of ForwardDct.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jpeg/JpegTables.h"
#include "platform/ProcessorFeatures.h"

namespace quorvane::jpeg {

// Converts, transforms and quantizes the block whose top-left pixel is at
// `topLeft`; `step` is the byte distance to the pixel below. All 8×8 pixels
// must be real (no padding). Returns the block's nonzero mask (NonzeroMask).
using InteriorBlockFunction = std::uint64_t (*)(const std::uint8_t* topLeft, std::ptrdiff_t step,
                                                const ColourRow& colour, const float* naturalMultipliers,
                                                std::int16_t* zigzag);

// Two horizontally adjacent interior blocks at once, the second starting 8
// pixels right of `topLeft`: `zigzag` receives 128 coefficients (the first
// block's 64, then the second's) and `nonzero` their two nonzero masks.
using InteriorPairFunction = void (*)(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                      const float* naturalMultipliers, std::int16_t* zigzag,
                                      std::uint64_t nonzero[2]);

// The kernels of one vector level; `pair` is nullptr where blocks are best
// taken one at a time.
struct BlockKernels {
    VectorLevel level;
    InteriorBlockFunction block;
    InteriorPairFunction pair;
};

// The row for `level` (see platform/ProcessorFeatures.h).
const BlockKernels& BlockKernelsFor(VectorLevel level);

// The row for ChosenVectorLevel(), chosen once.
const BlockKernels& ChosenBlockKernels();

// The portable implementation, for comparison.
std::uint64_t InteriorBlockPortable(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                    const float* naturalMultipliers, std::int16_t* zigzag);

}  // namespace quorvane::jpeg
