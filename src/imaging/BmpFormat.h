// Reading and writing Windows bitmap (.bmp) files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/Dib.h"
#include "platform/UninitialisedAllocator.h"

namespace quorvane {

// Decodes an uncompressed BMP of 1, 4, 8, 16, 24 or 32 bits per pixel,
// bottom-up or top-down, into a 24-bit bitmap. Pixels with an alpha channel
// are composited onto black. Throws PictureError.
DibBitmap ReadBmp(std::span<const std::uint8_t> file);

using BmpFile = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// A 24-bit bottom-up BMP file of the bitmap (whatever its own depth).
BmpFile WriteBmp24(const DibBitmap& bitmap);

// The 54-byte file and information headers of a 24-bit bottom-up BMP. For a
// 24-bit DibBitmap, these followed by the bitmap's own pixel buffer are the
// whole file, since both share the same row layout.
std::array<std::uint8_t, 54> Bmp24Header(std::int32_t width, std::int32_t height);

bool LooksLikeBmp(std::span<const std::uint8_t> file);

}  // namespace quorvane
