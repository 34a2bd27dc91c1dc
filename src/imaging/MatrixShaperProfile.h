// Colour profiles of the matrix-and-curves kind (ICC.1, "three-component
// matrix-based" RGB: Display P3, Adobe RGB, sRGB itself and most camera and
// phone profiles), applied without any colour-management library: each
// channel through its tone curve to linear light, a matrix to the D50
// connection space, the sRGB matrix and curve back out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/Dib.h"

namespace quorvane {

class MatrixShaperProfile {
public:
    // Nothing when the bytes are not an RGB profile of this kind.
    static std::optional<MatrixShaperProfile> Read(std::span<const std::uint8_t> icc);

    // Whether converting to sRGB leaves a grid of colours through the whole
    // cube exactly as it is (the profile is sRGB, or as good as).
    bool IsSrgb() const;
    // Converts a 24-bit picture to sRGB in place.
    void ConvertToSrgb(DibBitmap& picture) const;

private:
    void Convert(const std::uint8_t* bgr, std::uint8_t* out) const;

    std::array<std::array<float, 256>, 3> linear_{};  // red, green, blue stored values to linear light
    std::array<std::array<double, 3>, 3> toSrgb_{};   // linear profile RGB to linear sRGB
};

// Colours through the whole cube, 8 apart in each channel with both ends
// included, as blue-green-red samples (and an opaque alpha byte each when
// `withAlpha`): what a colour transform must leave as it is to count as
// changing nothing.
std::vector<std::uint8_t> ColourCubeGrid(bool withAlpha);

// The ICC profile a JPEG file carries in its APP2 "ICC_PROFILE" segments
// (put back together in their numbered order), or nothing when it has none or
// the pieces do not add up.
std::vector<std::uint8_t> JpegIccProfile(std::span<const std::uint8_t> jpeg);

}  // namespace quorvane
