// Pictures decoded by the Windows Imaging Component with their transparency:
// 32-bit premultiplied blue-green-red-alpha, top-down, as AlphaBlend takes them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvane {

struct PremultipliedPixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
};

// Throws PictureError when the bytes are no picture the system can decode.
PremultipliedPixels DecodePremultiplied(std::span<const std::uint8_t> bytes);

}  // namespace quorvane
