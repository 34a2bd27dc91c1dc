// Device-independent bitmaps in the Windows DIB memory layout: rows bottom-up,
// each padded to a multiple of 4 bytes; 24-bit pixels stored blue, green, red;
// 1-, 4- and 8-bit pixels as colour-table indices packed most significant
// bits first; 16-bit pixels as 5-5-5 RGB; 32-bit pixels as blue, green, red, unused.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/UninitialisedAllocator.h"

namespace quorvane {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One colour-table entry, in the byte order of the DIB format.
struct RgbQuad {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// Bytes per row for `width` pixels of `bitCount` bits. Throws the overflow
// error when the result does not fit 32 bits.
std::int32_t DibStride(std::int32_t width, int bitCount);

class DibBitmap {
public:
    // Uninitialised: the pixels are left as the memory holds them, for
    // bitmaps that are about to be overwritten completely (row padding is
    // still zeroed).
    enum Contents { Zeroed, Uninitialised };

    DibBitmap() = default;
    // A bitmap of the given size. bitCount is 1, 4, 8, 16, 24 or 32;
    // palette-based bitmaps start with a grey ramp.
    DibBitmap(std::int32_t width, std::int32_t height, int bitCount, Contents contents = Zeroed);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    int bitCount() const { return bitCount_; }
    std::int32_t stride() const { return stride_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    std::uint8_t* bits() { return pixels_.data(); }
    const std::uint8_t* bits() const { return pixels_.data(); }
    std::size_t sizeInBytes() const { return pixels_.size(); }
    // Row `y` counted from the top of the picture.
    std::uint8_t* row(std::int32_t y) { return pixels_.data() + std::size_t(height_ - 1 - y) * std::size_t(stride_); }
    const std::uint8_t* row(std::int32_t y) const {
        return pixels_.data() + std::size_t(height_ - 1 - y) * std::size_t(stride_);
    }

    int paletteSize() const { return bitCount_ <= 8 ? 1 << bitCount_ : 0; }
    std::array<RgbQuad, 256>& palette() { return palette_; }
    const std::array<RgbQuad, 256>& palette() const { return palette_; }

    // Pixel access by (x, y) with y counted from the top; no bounds checks.
    Rgb PixelAt(std::int32_t x, std::int32_t y) const;
    void SetPixel(std::int32_t x, std::int32_t y, Rgb colour);
    // The colour-table entry nearest to `colour` (squared distance, lowest index on ties).
    std::uint8_t NearestIndex(Rgb colour) const;

private:
    std::int32_t width_ = 0, height_ = 0, stride_ = 0;
    int bitCount_ = 0;
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> pixels_;
    std::array<RgbQuad, 256> palette_{};
};

void FillGreyRamp(std::array<RgbQuad, 256>& palette, int bitCount);

}  // namespace quorvane
