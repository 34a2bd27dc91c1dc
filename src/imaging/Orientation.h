// Pictures from phones and cameras are stored as the sensor saw them, with an
// orientation tag (EXIF 0x0112) saying how to turn them upright; every viewer
// honours it, and so do we, on every platform alike.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/Dib.h"

namespace quorvane {

// The orientation a JPEG file's EXIF block gives (1 to 8), or 1 when it has
// none or a damaged one.
int ExifOrientation(std::span<const std::uint8_t> jpeg);

// The 24-bit picture as it shows upright for an orientation value: 2 mirrored,
// 3 turned half round, 4 flipped, 5 transposed, 6 turned a quarter clockwise,
// 7 transversed, 8 turned a quarter anticlockwise; anything else as it is.
DibBitmap Upright(DibBitmap picture, int orientation);

}  // namespace quorvane
