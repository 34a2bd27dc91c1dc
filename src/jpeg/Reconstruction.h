// The steps of cJpeg::ReconstructPicture, each with a portable form and the
// fast forms the processor runs, for the tests that hold them equal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ProcessorFeatures.h"

namespace quorvane::jpeg {

// One block: 64 quantized coefficients in zig-zag order and their table
// (zig-zag order) to 8×8 samples, `step` bytes from row to row.
using InverseDctFunction = void (*)(const std::int16_t* zigzag, const std::int16_t* quantZigzag, std::uint8_t* out,
                                    std::ptrdiff_t step);
// One row of 4:2:0 chroma at twice the size: `near` is the chroma row the
// output row lies in, `far` the one beyond it (itself at the picture's
// edge); `width` samples in, 2 × `width` out.
using UpsampleRowFunction = void (*)(const std::uint8_t* near, const std::uint8_t* far, std::int32_t width,
                                     std::uint8_t* out);
// One row of Y, Cb and Cr samples to blue-green-red pixels.
using ConvertRowFunction = void (*)(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr,
                                    std::int32_t width, std::uint8_t* bgr);

struct ReconstructionKernels {
    InverseDctFunction inverseDct;
    UpsampleRowFunction upsampleRow;
    ConvertRowFunction convertRow;
};

ReconstructionKernels SelectReconstructionKernels(VectorUnits units);

// The chroma row at twice the size by repeating samples, as the decoder
// does when a row has two samples or fewer.
void UpsampleRowPlain(const std::uint8_t* near, std::int32_t width, std::uint8_t* out);

}  // namespace quorvane::jpeg
