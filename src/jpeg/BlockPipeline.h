// One 8×8 block from pixels to quantized coefficients: colour conversion,
// forward DCT and quantization, with a fast path where the processor has
// AVX2. Every path gives the same coefficients as the reference functions of
// ForwardDct.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jpeg/JpegTables.h"

namespace quorvane::jpeg {

// Converts, transforms and quantizes the block whose top-left pixel is at
// `topLeft`; `step` is the byte distance to the pixel below. All 8×8 pixels
// must be real (no padding).
using InteriorBlockFunction = void (*)(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                                       const float* naturalMultipliers, std::int16_t* zigzag);

// The fastest implementation this processor runs.
InteriorBlockFunction SelectInteriorBlockFunction();

// The portable implementation, for comparison.
void InteriorBlockPortable(const std::uint8_t* topLeft, std::ptrdiff_t step, const ColourRow& colour,
                           const float* naturalMultipliers, std::int16_t* zigzag);

}  // namespace quorvane::jpeg
