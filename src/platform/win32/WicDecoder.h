// Pictures decoded by the Windows Imaging Component with their transparency:
// 32-bit premultiplied blue-green-red-alpha, top-down, as AlphaBlend takes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/MatrixShaperProfile.h"

namespace quorvane {

struct PremultipliedPixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    // The picture's own colour profile when it is of the matrix-and-curves
    // kind and not sRGB: the pixels are still in its colours.
    std::optional<MatrixShaperProfile> colours;
};

// Throws PictureError when the bytes are no picture the system can decode.
PremultipliedPixels DecodePremultiplied(std::span<const std::uint8_t> bytes);

// Whether a decoder of the system knows `head`, a file's first bytes, by its
// signature: a quick answer before a file is read and decoded whole. It may
// still fail to decode.
bool SystemRecognisesPicture(std::span<const std::uint8_t> head);

}  // namespace quorvane
