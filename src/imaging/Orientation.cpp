/*
 * Reads the EXIF orientation value from a JPEG's first APP1 Exif segment and rearranges a 24-bit
 * picture's pixels to match it. ExifOrientation hands the TIFF data after the Exif prefix to
 * OrientationInTiff, and its result, or 1, is what Upright takes.
 */
#include "imaging/Orientation.h"

#include <cstring>
#include <utility>

#include "imaging/JpegSegments.h"

namespace quorvane {
namespace {

// The TIFF structure inside an EXIF block: byte order, IFD0, its entries.
int OrientationInTiff(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    const auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42) return 1;
    const std::size_t ifd = u32(4);
    // IFD0's offset must leave room for its 2-byte entry count; the size is at least 8 here, so
    // the subtraction cannot wrap.
    if (ifd > tiff.size() - 2) return 1;
    const std::size_t entries = u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (entry + 12 > tiff.size()) return 1;
        if (u16(entry) != 0x0112) continue;
        // Only a single SHORT held in the entry's value field at entry + 8 is read; any other
        // form, or a value outside 1 to 8, gives 1.
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;  // one SHORT, kept in the entry
        const std::uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> jpeg) {
    int orientation = 1;
    ForEachJpegHeaderSegment(jpeg, [&](int marker, std::span<const std::uint8_t> segment) {
        if (marker != 0xE1 || segment.size() < 6 || std::memcmp(segment.data(), "Exif\0\0", 6) != 0) return true;
        orientation = OrientationInTiff(segment.subspan(6));
        // The first Exif segment decides, even when its value is unusable.
        return false;
    });
    return orientation;
}

DibBitmap Upright(DibBitmap picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.bitCount() != 24) return picture;
    const std::int32_t w = picture.width(), h = picture.height();
    const bool turned = orientation >= 5;  // width and height trade places
    DibBitmap upright(turned ? h : w, turned ? w : h, 24, DibBitmap::Uninitialised);
    for (std::int32_t y = 0; y < upright.height(); ++y) {
        std::uint8_t* out = upright.row(y);
        for (std::int32_t x = 0; x < upright.width(); ++x, out += 3) {
            // Where the pixel shown at (x, y) is stored.
            std::int32_t sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            }
            std::memcpy(out, picture.row(sy) + 3 * std::size_t(sx), 3);
        }
    }
    return upright;
}

}  // namespace quorvane
