/*
 * Sizes, clears and reads or writes device-independent bitmaps of 1, 4, 8, 16, 24 or 32 bits per
 * pixel. DibStride gives each row's byte length padded to a multiple of four, and the constructor
 * builds its buffer from that stride. PixelAt and SetPixel turn each depth's packing into colours
 * and back. Indexed depths get a grey-ramp palette, and SetPixel writes the nearest palette entry.
 */
#include "imaging/Dib.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/NumberedError.h"

namespace quorvane {

std::int32_t DibStride(std::int32_t width, int bitCount) {
    // Integer division as the format defines it; computed wide, checked narrow.
    std::int64_t stride;
    switch (bitCount) {
    // Example: width 33 has (32 / 8 + 4) / 4 × 4 = 8 bytes, which is the 5 bytes the bits need,
    // padded to 8.
    case 1: stride = ((std::int64_t(width) - 1) / 8 + 4) / 4 * 4; break;
    case 4: stride = ((std::int64_t(width) - 1) / 2 + 4) / 4 * 4; break;
    case 8: stride = (std::int64_t(width) + 3) / 4 * 4; break;
    case 16: stride = (2 * std::int64_t(width) + 3) / 4 * 4; break;
    case 32: stride = 4 * std::int64_t(width); break;
    // Depth 24 and any unlisted depth land here at 3 bytes per pixel: width 5 gives 18 / 4 × 4 =
    // 16.
    default: stride = (3 * std::int64_t(width) + 3) / 4 * 4; break;
    }
    // Negative widths can give negative strides, so both ends are checked.
    if (stride > std::numeric_limits<std::int32_t>::max() || stride < std::numeric_limits<std::int32_t>::min())
        throw OverflowError();
    return static_cast<std::int32_t>(stride);
}

void FillGreyRamp(std::array<RgbQuad, 256>& palette, int bitCount) {
    // At depth 1 the entries are 0 and 255; at depth 4 each step is 17.
    const int entries = 1 << bitCount;
    for (int i = 0; i < entries; ++i) {
        // nearbyint: the current rounding mode, ties to even.
        const auto grey = static_cast<std::uint8_t>(std::nearbyint(i * 255.0 / (entries - 1)));
        palette[i] = RgbQuad{grey, grey, grey, 0};
    }
}

DibBitmap::DibBitmap(std::int32_t width, std::int32_t height, int bitCount, Contents contents)
    : width_(width), height_(height), stride_(DibStride(width, bitCount)), bitCount_(bitCount) {
    const std::int64_t size = std::int64_t(stride_) * height;
    // The 64-bit product catches stride × height overflow before anything is allocated.
    if (size > std::numeric_limits<std::int32_t>::max()) throw OverflowError();
    // A zero or negative size leaves the pixel buffer empty.
    if (width > 0 && height > 0) {
        if (contents == Zeroed) {
            pixels_.assign(static_cast<std::size_t>(size), 0);
        } else {
            pixels_.resize(static_cast<std::size_t>(size));
            // This is each row's pixel bytes rounded up to whole bytes. Only the padding after
            // them is cleared, e.g. byte 16 of a 24-bit row of width 5.
            const std::size_t used = (std::size_t(width) * bitCount + 7) / 8;
            for (std::int32_t y = 0; y < height; ++y)
                std::fill(pixels_.begin() + std::ptrdiff_t(y) * stride_ + std::ptrdiff_t(used),
                          pixels_.begin() + std::ptrdiff_t(y + 1) * stride_, 0);
        }
    }
    // Only indexed depths get a palette here.
    if (bitCount <= 8) FillGreyRamp(palette_, bitCount);
}

Rgb DibBitmap::PixelAt(std::int32_t x, std::int32_t y) const {
    assert(x >= 0 && x < width_ && y >= 0 && y < height_);
    const std::uint8_t* line = row(y);
    switch (bitCount_) {
    case 24: {
        const std::uint8_t* p = line + 3 * std::size_t(x);
        return {p[2], p[1], p[0]};
    }
    case 32: {
        const std::uint8_t* p = line + 4 * std::size_t(x);
        return {p[2], p[1], p[0]};
    }
    case 16: {
        // The word is little-endian 5-5-5 with red in bits 10–14; bit 15 is ignored.
        const unsigned v = line[2 * x] | (line[2 * x + 1] << 8);
        // This repeats the top bits into the low ones, so 31 becomes 255 and 16 becomes 132.
        auto widen = [](unsigned five) { return static_cast<std::uint8_t>((five << 3) | (five >> 2)); };
        return {widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)};
    }
    default: {
        const int perByte = 8 / bitCount_;
        // Pixels fill bytes from the high bits down: at depth 4, x = 3 gives shift 0, the low
        // nibble of byte 1.
        const int shift = 8 - bitCount_ * (x % perByte + 1);
        const unsigned index = (line[x / perByte] >> shift) & ((1u << bitCount_) - 1);
        const RgbQuad& q = palette_[index];
        return {q.red, q.green, q.blue};
    }
    }
}

void DibBitmap::SetPixel(std::int32_t x, std::int32_t y, Rgb colour) {
    assert(x >= 0 && x < width_ && y >= 0 && y < height_);
    std::uint8_t* line = row(y);
    switch (bitCount_) {
    case 24: {
        std::uint8_t* p = line + 3 * std::size_t(x);
        p[0] = colour.blue, p[1] = colour.green, p[2] = colour.red;
        return;
    }
    case 32: {
        std::uint8_t* p = line + 4 * std::size_t(x);
        p[0] = colour.blue, p[1] = colour.green, p[2] = colour.red, p[3] = 0;
        return;
    }
    case 16: {
        // Each channel keeps only its top 5 bits, so its low 3 bits are lost.
        const unsigned v = ((colour.red >> 3) << 10) | ((colour.green >> 3) << 5) | (colour.blue >> 3);
        line[2 * x] = static_cast<std::uint8_t>(v);
        line[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        return;
    }
    default: {
        const int perByte = 8 / bitCount_;
        const int shift = 8 - bitCount_ * (x % perByte + 1);
        const unsigned mask = ((1u << bitCount_) - 1) << shift;
        std::uint8_t& byte = line[x / perByte];
        // The mask keeps the other pixels sharing this byte.
        byte = static_cast<std::uint8_t>((byte & ~mask) | ((unsigned(NearestIndex(colour)) << shift) & mask));
        return;
    }
    }
}

std::uint8_t DibBitmap::NearestIndex(Rgb colour) const {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < paletteSize(); ++i) {
        const long dr = long(colour.red) - palette_[i].red, dg = long(colour.green) - palette_[i].green,
                   db = long(colour.blue) - palette_[i].blue;
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison makes ties keep the lowest index. With no palette entries the
        // result is 0.
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace quorvane
