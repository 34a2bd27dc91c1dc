// How close two pictures are, for tests that decode what the encoder wrote.
#pragma once

#include "imaging/Dib.h"

namespace quorvane::testing {

// Peak signal-to-noise ratio in dB over all three channels of two 24-bit
// bitmaps of the same size (99 when they are equal).
double Psnr(const DibBitmap& a, const DibBitmap& b);

}  // namespace quorvane::testing
