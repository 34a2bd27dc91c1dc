// Pixels from a JPEG's quantized coefficients, made as libjpeg-turbo makes
// them with its default settings: integer inverse DCT, smooth ("fancy")
// 4:2:0 and 4:2:2 chroma upsampling, fixed-point YCbCr to RGB. For an encoder
// that goes on working with what a decoder will see of its stream, and for a
// decoder that reads the coefficients on one core and makes the pixels on all
// of them. Exact for the coefficients an encoder makes of real pixels; for
// coefficients far outside that range (where libjpeg-turbo's own vector and
// plain paths already part ways) the pixels may differ, never the safety.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/Dib.h"
#include "platform/ProcessorFeatures.h"

namespace quorvane {

enum class CoefficientOrder { ZigZag, Natural };

struct CoefficientComponent {
    std::int32_t blocksWide = 0, blocksHigh = 0;
    // Each block row's first block; a row's blocks follow one another, 64
    // coefficients each.
    std::vector<const std::int16_t*> blockRows;
    const std::int16_t* quant = nullptr;  // 64 values, in the coefficients' order
};

// How chroma is sampled against luminance: 4:4:4, 4:2:2 (luminance sampled
// 2×1) or 4:2:0 (2×2).
enum class ChromaSize { Full, HalfWidth, Half };

// The chroma size of three components sampled lumaH × lumaV, cbH × cbV and
// crH × crV; nothing for a sampling the decoder has no rule for here.
std::optional<ChromaSize> ChromaSizeOf(int lumaH, int lumaV, int cbH, int cbV, int crH, int crV);

// Three components, Y, Cb and Cr. Blocks cover the padded planes of T.81 A.2.
struct CoefficientFrame {
    std::int32_t width = 0, height = 0;
    ChromaSize chroma = ChromaSize::Full;
    CoefficientOrder order = CoefficientOrder::ZigZag;
    std::array<CoefficientComponent, 3> components;
};

// Into `pixels`, made 24-bit at the frame's size unless it is already (its
// memory then serves). `releaseAsUsed`: gives the coefficients' memory back
// to the system as it is used (large blocks whose rows follow one another
// only); they are garbage afterwards.
void DecodeCoefficients(const CoefficientFrame& frame, DibBitmap& pixels, bool releaseAsUsed = false,
                        VectorLevel level = ChosenVectorLevel());

// The steps, a row of kernels for each vector level (see
// platform/ProcessorFeatures.h).
namespace coefficient_decoder {

// A block row: `count` blocks of 64 coefficients, one after another, and
// their table (in the coefficients' order) to 8 rows of 8 × `count` samples,
// `step` bytes from row to row.
using InverseRowFunction = void (*)(const std::int16_t* blocks, std::int32_t count, const std::int16_t* quant,
                                    std::uint8_t* out, std::ptrdiff_t step);
// One row of 4:2:0 chroma at twice the size: `near` is the chroma row the
// output row lies in, `far` the one beyond it (itself at the picture's
// edge); `width` samples in, 2 × `width` out.
using UpsampleRowFunction = void (*)(const std::uint8_t* near, const std::uint8_t* far, std::int32_t width,
                                     std::uint8_t* out);
// One row of 4:2:2 chroma at twice the width: `width` samples in, 2 ×
// `width` out.
using UpsampleAcrossFunction = void (*)(const std::uint8_t* row, std::int32_t width, std::uint8_t* out);
// One row of Y, Cb and Cr samples to blue-green-red pixels.
using ConvertRowFunction = void (*)(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr,
                                    std::int32_t width, std::uint8_t* bgr);

struct Kernels {
    VectorLevel level;
    std::array<InverseRowFunction, 2> inverseRow;  // by CoefficientOrder
    UpsampleRowFunction upsampleRow;
    UpsampleAcrossFunction upsampleAcross;
    ConvertRowFunction convertRow;
};

const Kernels& KernelsFor(VectorLevel level);

// A chroma row at twice the width by repeating samples, as the decoder does
// when a row has two samples or fewer.
void UpsampleRowPlain(const std::uint8_t* near, std::int32_t width, std::uint8_t* out);

}  // namespace coefficient_decoder
}  // namespace quorvane
