/*
 * Implements cImage, which owns one DIB and one drawing surface. The bitmap stays selected into
 * that surface while the object holds an image, so every copy, palette transfer and transformation
 * is a blit between surfaces. Create is where this file makes a bitmap, and it releases any
 * previous one first; the copying methods call it before blitting from another surface. The
 * transforming methods return a new cImage, sized and given this one's colour table, then filled
 * by BitBlt, StretchBlt or TransformBlt.
 */
#include "imaging/cImage.h"

#include <algorithm>
#include <limits>

#include "platform/NumberedError.h"

namespace quorvane {

// Both start empty; the bitmap is selected into the surface only by a successful Create.
cImage::cImage() : surface_(std::make_unique<DrawingSurface>()), bitmap_(std::make_unique<DibBitmap>()) {}

cImage::~cImage() { Release(); }

// The bitmap is deselected before it is reset and its palette cleared, so the surface holds no
// bitmap while hasBitmap_ is false.
void cImage::Release() {
    surface_->SelectBitmap(nullptr);
    *bitmap_ = DibBitmap();
    bitmap_->palette() = {};
    hasBitmap_ = false;
}

bool cImage::Create(std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount) {
    // Pixels start zeroed.
    return Create(lWidth, lHeight, iBitCount, DibBitmap::Zeroed);
}

bool cImage::Create(std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount, DibBitmap::Contents contents) {
    Release();
    // Only 1, 4, 8 and 24 bits per pixel are accepted. Because Release comes first, any failure
    // leaves the object without a bitmap.
    if (iBitCount != 1 && iBitCount != 4 && iBitCount != 8 && iBitCount != 24) return false;
    width_ = lWidth, height_ = lHeight, bitCount_ = iBitCount;
    // An image size outside the 32-bit signed range throws OverflowError. This check comes before
    // the non-positive sizes, which merely return false.
    const std::int64_t imageSize = std::int64_t(BytesPerScanLine()) * lHeight;
    if (imageSize > std::numeric_limits<std::int32_t>::max() || imageSize < std::numeric_limits<std::int32_t>::min())
        throw OverflowError();
    if (lWidth <= 0 || lHeight <= 0) return false;
    *bitmap_ = DibBitmap(lWidth, lHeight, iBitCount, contents);
    surface_->SelectBitmap(bitmap_.get());
    hasBitmap_ = true;
    return true;
}

bool cImage::CopyStdPicture(const DibBitmap& TheStdPicture, std::int16_t& iBitCount) {
    const bool automatic = iBitCount == 0;
    // Depth 0 means taking the picture's own depth, with 16 becoming 24 since Create has no 16-bit
    // form. The chosen depth is written back through iBitCount.
    if (automatic)
        iBitCount = static_cast<std::int16_t>(TheStdPicture.bitCount() == 16 ? 24 : TheStdPicture.bitCount());
    // The copy below covers every pixel, so the new bitmap need not be cleared first.
    if (!Create(TheStdPicture.width(), TheStdPicture.height(), iBitCount, DibBitmap::Uninitialised)) return false;
    // The palette is carried over only when the depth was chosen automatically. At most as many
    // entries as both tables hold are copied.
    if (bitCount_ <= 8 && automatic && TheStdPicture.paletteSize() > 0)
        std::copy_n(TheStdPicture.palette().begin(), std::min(bitmap_->paletteSize(), TheStdPicture.paletteSize()),
                    bitmap_->palette().begin());
    DrawingSurface temporary;
    // BitBlt only reads its source bitmap, through a const reference, so the picture is lent to a
    // temporary surface without being changed.
    temporary.SelectBitmap(const_cast<DibBitmap*>(&TheStdPicture));
    return BitBlt(hDC(), 0, 0, width_, height_, &temporary, 0, 0);
}

bool cImage::CopyHDC(SurfaceHandle lHDC, std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount,
                     std::int32_t lSrcLeft, std::int32_t lSrcTop) {
    if (!lHDC || !lHDC->bitmap()) return false;
    const DibBitmap& source = *lHDC->bitmap();
    if (iBitCount == 0) {
        const int entries = source.paletteSize();
        // Depth follows the palette size: no entries give 24 bits, up to 2 give 1 bit, up to 16
        // give 4 bits, and more give 8 bits.
        iBitCount = entries == 0 ? 24 : entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
    }
    // The bitmap starts zeroed, so any part that BitBlt clips off the source stays zero.
    if (!Create(lWidth, lHeight, iBitCount)) return false;
    if (bitCount_ <= 8 && source.paletteSize() > 0)
        std::copy_n(source.palette().begin(), std::min(bitmap_->paletteSize(), source.paletteSize()),
                    bitmap_->palette().begin());
    return BitBlt(hDC(), 0, 0, lWidth, lHeight, lHDC, lSrcLeft, lSrcTop);
}

bool cImage::CopyPalletHDC(SurfaceHandle lHDC) {
    if (!hasBitmap_ || !lHDC || !lHDC->bitmap()) return false;
    const int read = std::min(lHDC->bitmap()->paletteSize(), bitmap_->paletteSize());
    // False, with nothing copied, when either table is empty.
    if (read == 0) return false;
    std::copy_n(lHDC->bitmap()->palette().begin(), read, bitmap_->palette().begin());
    return true;
}

bool cImage::PaintHDC(SurfaceHandle lHDC, std::int32_t lDestLeft, std::int32_t lDestTop, std::uint32_t eRop) const {
    // Draws the whole image with its top-left corner at the given point, clipped by BitBlt.
    return hasBitmap_ && BitBlt(lHDC, lDestLeft, lDestTop, width_, height_, hDC(), 0, 0, eRop);
}

void cImage::CopyColourTableTo(cImage& other) const {
    // Only paletted depths copy their table; 24-bit images pass nothing on.
    if (bitCount_ <= 8) other.bitmap_->palette() = bitmap_->palette();
}

std::unique_ptr<cImage> cImage::Greyscale() const {
    auto grey = std::make_unique<cImage>();
    // On failure the caller gets an image with no bitmap rather than null.
    if (!hasBitmap_ || !grey->Create(width_, height_, 8)) return grey;
    // The source pixels reach 8 bits by BitBlt writing them into the 8-bit bitmap.
    BitBlt(grey->hDC(), 0, 0, width_, height_, hDC(), 0, 0);
    return grey;
}

std::unique_ptr<cImage> cImage::Resample(std::int32_t lWidth, std::int32_t lHeight) const {
    auto result = std::make_unique<cImage>();
    if (!hasBitmap_ || !result->Create(lWidth, lHeight, bitCount_)) return result;
    CopyColourTableTo(*result);
    // At the same size this is an exact copy. Otherwise halftone mode makes StretchBlt resample
    // smoothly, through 24-bit working copies when the depth is not 24.
    if (lWidth == width_ && lHeight == height_) {
        BitBlt(result->hDC(), 0, 0, lWidth, lHeight, hDC(), 0, 0);
    } else {
        result->hDC()->SetStretchBltMode(kStretchHalftone);
        StretchBlt(result->hDC(), 0, 0, lWidth, lHeight, hDC(), 0, 0, width_, height_);
    }
    return result;
}

std::unique_ptr<cImage> cImage::Mirror(bool Vertical) const {
    auto result = std::make_unique<cImage>();
    if (!hasBitmap_ || !result->Create(width_, height_, bitCount_)) return result;
    CopyColourTableTo(*result);
    TransformBlt(result->hDC(), hDC(), Vertical ? PixelMapping::FlipVertical : PixelMapping::FlipHorizontal);
    return result;
}

std::unique_ptr<cImage> cImage::Rotate(std::int32_t Degrees) const {
    // Normalises the angle to 0 to 359, so -90 gives 270 and 450 gives 90. Angles other than 90,
    // 180 and 270, including 0, give null, unlike the empty image returned when Create fails.
    int angle = Degrees % 360;
    if (angle < 0) angle += 360;
    if (angle != 90 && angle != 180 && angle != 270) return nullptr;
    auto result = std::make_unique<cImage>();
    const bool transposed = angle != 180;
    // Quarter turns swap width and height.
    if (!hasBitmap_ || !result->Create(transposed ? height_ : width_, transposed ? width_ : height_, bitCount_))
        return result;
    CopyColourTableTo(*result);
    // 90 degrees turns counter-clockwise and 270 clockwise.
    TransformBlt(result->hDC(), hDC(),
                 angle == 90    ? PixelMapping::QuarterTurnLeft
                 : angle == 180 ? PixelMapping::HalfTurn
                                : PixelMapping::QuarterTurnRight);
    return result;
}

}  // namespace quorvane
