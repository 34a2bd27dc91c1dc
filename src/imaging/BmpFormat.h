// Reading and writing Windows bitmap (.bmp) files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/Dib.h"

namespace quorvane {

// Decodes an uncompressed BMP of 1, 4, 8, 16, 24 or 32 bits per pixel,
// bottom-up or top-down, into a 24-bit bitmap. Pixels with an alpha channel
// are composited onto black. Throws PictureError.
DibBitmap ReadBmp(std::span<const std::uint8_t> file);

// A 24-bit bottom-up BMP file of the bitmap (whatever its own depth).
std::vector<std::uint8_t> WriteBmp24(const DibBitmap& bitmap);

bool LooksLikeBmp(std::span<const std::uint8_t> file);

}  // namespace quorvane
