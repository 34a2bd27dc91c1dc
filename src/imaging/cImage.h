// cImage: one picture held as a device-independent bitmap selected into a
// private drawing surface. Readers draw from `hDC()` or address `DIBitsPtr()`.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/Dib.h"
#include "imaging/Surface.h"

namespace quorvane {

class cImage {
public:
    cImage();
    cImage(const cImage&) = delete;
    cImage& operator=(const cImage&) = delete;
    ~cImage();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int16_t BitCount() const { return bitCount_; }
    SurfaceHandle hDC() const { return hasBitmap_ ? surface_.get() : nullptr; }
    std::uint8_t* DIBitsPtr() const { return hasBitmap_ ? bitmap_->bits() : nullptr; }
    // Throws the overflow error when the stride does not fit 32 bits.
    std::int32_t BytesPerScanLine() const { return DibStride(width_, bitCount_); }
    // The colour table (meaningful for 1-, 4- and 8-bit bitmaps).
    const std::array<RgbQuad, 256>& ColourTable() const { return bitmap_->palette(); }

    // Bit counts 1, 4, 8 and 24; false for any other, or for a size that
    // cannot be made (zero or negative). Throws the overflow error.
    bool Create(std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount);

    // Copies a loaded picture. iBitCount 0 keeps the picture's own depth (16
    // widened to 24) and reports the chosen depth back.
    bool CopyStdPicture(const DibBitmap& TheStdPicture, std::int16_t& iBitCount);

    bool CopyHDC(SurfaceHandle lHDC, std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount = 0,
                 std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0);
    bool CopyPalletHDC(SurfaceHandle lHDC);
    bool PaintHDC(SurfaceHandle lHDC, std::int32_t lDestLeft = 0, std::int32_t lDestTop = 0,
                  std::uint32_t eRop = kSrcCopy) const;

    std::unique_ptr<cImage> Greyscale() const;
    std::unique_ptr<cImage> Resample(std::int32_t lWidth, std::int32_t lHeight) const;
    std::unique_ptr<cImage> Mirror(bool Vertical) const;
    // 90 turns counter-clockwise, 180 half-turns, 270 turns clockwise (after
    // reduction modulo 360); any other angle gives no object.
    std::unique_ptr<cImage> Rotate(std::int32_t Degrees) const;

private:
    bool Create(std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount, DibBitmap::Contents contents);
    void Release();
    void CopyColourTableTo(cImage& other) const;

    std::unique_ptr<DrawingSurface> surface_;
    std::unique_ptr<DibBitmap> bitmap_;
    bool hasBitmap_ = false;
    std::int32_t width_ = 0, height_ = 0;
    std::int16_t bitCount_ = 0;
};

}  // namespace quorvane
