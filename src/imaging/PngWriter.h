// PNG files of our own writing (ISO/IEC 15948), the same bytes on every
// platform: 8-bit truecolour with or without alpha, not interlaced, no
// ancillary chunks. Each row takes the filter that leaves the smallest sum
// of absolute differences. The rows are one zlib stream (RFC 1950, 1951):
// deflated whole by libdeflate, or, for a large picture, in bands by zlib,
// each band on the next free core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

// How a pixel's bytes lie in memory.
enum class PngSource : std::uint8_t {
    Bgr,   // blue, green, red: written as an RGB picture (colour type 2)
    Bgra,  // blue, green, red, straight alpha: written as RGBA (colour type 6)
};

struct PngPixels {
    const std::uint8_t* top = nullptr;  // the first pixel of the top row
    std::ptrdiff_t stride = 0;          // bytes from one row to the row below it (negative for rows bottom-up)
    std::int32_t width = 0, height = 0;
    PngSource source = PngSource::Bgr;
};

// A picture of more filtered rows than this (a row's bytes and its filter
// type) is deflated in bands of at least this many bytes, whole rows each.
// Where a band starts depends on the picture alone, never on the number of
// cores, so every machine writes the same file.
inline constexpr std::size_t kPngBandBytes = std::size_t(4) << 20;

// The PNG file. Throws PictureError for a size PNG cannot hold (none, or
// more than 2^31 - 1 pixels a side).
std::vector<std::uint8_t> WritePng(const PngPixels& pixels);

}  // namespace quorvane
