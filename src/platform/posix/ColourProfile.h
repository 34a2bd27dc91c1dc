// Pictures with an embedded colour profile (Display P3 from phones, Adobe RGB
// from cameras) are turned into sRGB, which the game shows; pictures without
// one are sRGB already and pass untouched.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/Dib.h"

namespace quorvane {

// Converts a 24-bit picture from the RGB colour space `profile` describes
// (an ICC profile) to sRGB, in place. A profile that does not read, is not
// RGB, or maps every colour onto itself changes nothing.
void ConvertToSrgb(DibBitmap& picture, std::span<const std::uint8_t> profile);

// The ICC profile in a PNG file's iCCP chunk, or nothing.
std::vector<std::uint8_t> PngColourProfile(std::span<const std::uint8_t> png);

}  // namespace quorvane
