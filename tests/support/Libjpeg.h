// libjpeg-turbo as an outside reference: it decodes what our encoder writes
// and encodes the same pixels for comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Dib.h"
#include "support/Psnr.h"

namespace quorvane::testing {

struct DecodedJpeg {
    DibBitmap pixels;  // 24-bit
    int components = 0;
    std::vector<std::string> comments;
};

// Decodes with libjpeg-turbo; throws std::runtime_error with libjpeg's message.
DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& bytes);

// What else libjpeg-turbo may make of the pixels, for files that are valid
// JPEG but not what the game client reads.
enum class LibjpegVariant {
    Baseline,     // sequential, colour
    Progressive,  // progressive scans (T.81 G)
    Greyscale,    // one component
};

// Encodes a 24-bit bitmap as libjpeg-turbo does with float DCT, optimised
// Huffman tables, 4:2:0 sampling and the given quality. `lumaH` and `lumaV`
// sample luminance against chroma at 1×1 otherwise; `scans` cuts a
// progression short after that many scans (0: all), leaving coefficients
// unrefined.
std::vector<std::uint8_t> EncodeWithLibjpeg(const DibBitmap& pixels, int quality,
                                            LibjpegVariant variant = LibjpegVariant::Baseline, int lumaH = 2,
                                            int lumaV = 2, int scans = 0);

}  // namespace quorvane::testing
