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

// The file header and the information header (BITMAPINFOHEADER and its
// larger successors, or the 12-byte OS/2 core header), as they stand.
struct BmpHeader {
    std::uint32_t pixelOffset = 0;  // bfOffBits
    std::uint32_t headerSize = 0;   // biSize; the fields below are read only for 12 and 40 or more
    std::int64_t width = 0, height = 0;  // height below 0: rows top-down
    int bitCount = 0;
    std::uint32_t compression = 0, coloursUsed = 0;

    static constexpr std::uint32_t kCoreHeaderSize = 12, kInfoHeaderSize = 40;
    bool CoreHeader() const { return headerSize == kCoreHeaderSize; }
    bool KnownHeader() const { return CoreHeader() || headerSize >= kInfoHeaderSize; }
    bool TopDown() const { return height < 0; }
};

// Throws PictureError when `file` is no BMP or is cut short inside its headers.
BmpHeader ReadBmpHeader(std::span<const std::uint8_t> file);

}  // namespace quorvane
