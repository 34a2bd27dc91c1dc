/*
 * Carries out the surface blits over whatever bitmaps are selected into the surfaces. BitBlt
 * copies or combines a clipped rectangle, StretchBlt scales one rectangle onto another, and
 * TransformBlt flips or turns a whole bitmap. Each reads the source through PixelAt and writes
 * through SetPixel, except on two paths. A plain copy between 24-bit bitmaps moves whole rows with
 * memmove. A halftone stretch hands 24-bit row views to ResampleSmooth, going through 24-bit
 * working copies when either side has another depth. The target surface's stretch mode, set by
 * SetStretchBltMode, picks StretchBlt's path.
 */
#include "imaging/Surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/Resampler.h"

namespace quorvane {
namespace {

// The seven raster operations Combine handles; BitBlt fails on any other code before touching a
// pixel.
bool KnownOperation(std::uint32_t rop) {
    switch (rop) {
    case kSrcCopy: case kSrcPaint: case kSrcAnd: case kSrcInvert: case kNotSrcCopy: case kBlackness: case kWhiteness:
        return true;
    default:
        return false;
    }
}

// Applies a raster operation to one colour channel bitwise; NOT-copy, blackness and whiteness
// ignore the target, and the default case is a plain copy.
std::uint8_t Combine(std::uint32_t rop, std::uint8_t source, std::uint8_t target) {
    switch (rop) {
    case kSrcPaint: return source | target;
    case kSrcAnd: return source & target;
    case kSrcInvert: return source ^ target;
    case kNotSrcCopy: return static_cast<std::uint8_t>(~source);
    case kBlackness: return 0;
    case kWhiteness: return 0xFF;
    default: return source;
    }
}

// Combines channel by channel, so for example SRCPAINT of red 0x0F over a target red of 0xF0 gives
// 0xFF.
Rgb Combine(std::uint32_t rop, Rgb source, Rgb target) {
    return {Combine(rop, source.red, target.red), Combine(rop, source.green, target.green),
            Combine(rop, source.blue, target.blue)};
}

// A 24-bit row view starting at pixel x of row y, three bytes per pixel, so only 24-bit bitmaps
// are passed here. The step is the negated stride, so view row k lies k strides below
// bitmap.row(y) in memory.
PixelRows RowsOf(DibBitmap& bitmap, int x, int y, int w, int h) {
    return {bitmap.row(y) + 3 * std::ptrdiff_t(x), -std::ptrdiff_t(bitmap.stride()), w, h};
}

}  // namespace

int DrawingSurface::SetStretchBltMode(int mode) {
    // Modes outside 1 to 4 leave the current mode unchanged.
    if (mode < 1 || mode > 4) return 0;
    const int previous = stretchMode_;
    stretchMode_ = mode;
    return previous;
}

bool BitBlt(SurfaceHandle target, int x, int y, int w, int h, SurfaceHandle source, int sx, int sy,
            std::uint32_t rop) {
    if (!target || !source || !target->bitmap() || !source->bitmap() || !KnownOperation(rop)) return false;
    DibBitmap& to = *target->bitmap();
    const DibBitmap& from = *source->bitmap();
    // Clip against both bitmaps, moving both rectangles together.
    if (x < 0) w += x, sx -= x, x = 0;
    if (y < 0) h += y, sy -= y, y = 0;
    if (sx < 0) w += sx, x -= sx, sx = 0;
    if (sy < 0) h += sy, y -= sy, sy = 0;
    // The width is then cut to what is left in both bitmaps from the shifted corners. For example,
    // x = -3, w = 10, sx = 5 has already become x = 0, w = 7, sx = 8 by this point.
    w = std::min({w, to.width() - x, from.width() - sx});
    h = std::min({h, to.height() - y, from.height() - sy});
    // Nothing left to copy after clipping counts as success.
    if (w <= 0 || h <= 0) return true;

    const bool sameBitmap = &to == &from;
    // Fast path for straight copies between 24-bit bitmaps. When the target lies below the source
    // in the same bitmap, rows are copied bottom first, so no source row is overwritten before it
    // is read.
    if (rop == kSrcCopy && to.bitCount() == 24 && from.bitCount() == 24) {
        for (int row = 0; row < h; ++row) {
            // memmove: source and target may be the same bitmap.
            const int r = sameBitmap && y > sy ? h - 1 - row : row;
            std::memmove(to.row(y + r) + 3 * std::size_t(x), from.row(sy + r) + 3 * std::size_t(sx), 3 * std::size_t(w));
        }
        return true;
    }
    // General path: read everything first so that overlapping copies work.
    std::vector<Rgb> pixels(std::size_t(w) * h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) pixels[std::size_t(row) * w + col] = from.PixelAt(sx + col, sy + row);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const Rgb s = pixels[std::size_t(row) * w + col];
            // SRCCOPY skips reading the target; other operations combine the buffered source pixel
            // with the target's current pixel.
            to.SetPixel(x + col, y + row, rop == kSrcCopy ? s : Combine(rop, s, to.PixelAt(x + col, y + row)));
        }
    return true;
}

bool StretchBlt(SurfaceHandle target, int x, int y, int w, int h, SurfaceHandle source, int sx, int sy, int sw,
                int sh) {
    if (!target || !source || !target->bitmap() || !source->bitmap()) return false;
    DibBitmap& to = *target->bitmap();
    DibBitmap& from = *source->bitmap();
    // Unlike BitBlt, nothing is clipped: an empty rectangle, or one reaching outside either
    // bitmap, fails.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    if (sx < 0 || sy < 0 || sx + sw > from.width() || sy + sh > from.height()) return false;
    if (x < 0 || y < 0 || x + w > to.width() || y + h > to.height()) return false;

    if (target->stretchMode() == kStretchHalftone) {
        // Resample through 24-bit working copies where either side is not 24-bit.
        DibBitmap sourceCopy, targetCopy;
        DibBitmap* in = &from;
        int inX = sx, inY = sy;
        // A non-24-bit source is first copied pixel by pixel into a 24-bit bitmap holding just the
        // source rectangle, which then starts at (0, 0).
        if (from.bitCount() != 24) {
            sourceCopy = DibBitmap(sw, sh, 24);
            for (int row = 0; row < sh; ++row)
                for (int col = 0; col < sw; ++col) sourceCopy.SetPixel(col, row, from.PixelAt(sx + col, sy + row));
            in = &sourceCopy, inX = 0, inY = 0;
        }
        DibBitmap* out = &to;
        int outX = x, outY = y;
        // A non-24-bit target gets a 24-bit working bitmap of the target rectangle, copied back
        // into the real target through SetPixel after resampling.
        if (to.bitCount() != 24) targetCopy = DibBitmap(w, h, 24), out = &targetCopy, outX = 0, outY = 0;
        ResampleSmooth(RowsOf(*in, inX, inY, sw, sh), RowsOf(*out, outX, outY, w, h));
        if (out == &targetCopy)
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) to.SetPixel(x + col, y + row, targetCopy.PixelAt(col, row));
        return true;
    }
    // Nearest pixel: the source pixel under each target pixel's centre.
    std::vector<Rgb> pixels(std::size_t(w) * h);
    for (int row = 0; row < h; ++row) {
        // (2·row + 1)·sh / (2·h) is the floor of (row + ½)·sh / h, the source row under the target
        // row's centre; for example, sh = 2 and h = 4 give rows 0, 0, 1, 1. The result stays below
        // sh, and the 64-bit products keep large sizes from overflowing.
        const int fromRow = sy + static_cast<int>((2 * std::int64_t(row) + 1) * sh / (2 * std::int64_t(h)));
        for (int col = 0; col < w; ++col) {
            const int fromCol = sx + static_cast<int>((2 * std::int64_t(col) + 1) * sw / (2 * std::int64_t(w)));
            pixels[std::size_t(row) * w + col] = from.PixelAt(fromCol, fromRow);
        }
    }
    // Pixels are written only after every source pixel has been read, as in BitBlt's general path.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) to.SetPixel(x + col, y + row, pixels[std::size_t(row) * w + col]);
    return true;
}

bool TransformBlt(SurfaceHandle target, SurfaceHandle source, PixelMapping mapping) {
    if (!target || !source || !target->bitmap() || !source->bitmap()) return false;
    DibBitmap& to = *target->bitmap();
    const DibBitmap& from = *source->bitmap();
    const bool transposed = mapping == PixelMapping::QuarterTurnLeft || mapping == PixelMapping::QuarterTurnRight;
    const int w = from.width(), h = from.height();
    // The target must have the source's size, or its transposed size for quarter turns.
    if (to.width() != (transposed ? h : w) || to.height() != (transposed ? w : h)) return false;
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x) {
            int fx = x, fy = y;
            switch (mapping) {
            case PixelMapping::FlipVertical: fy = h - 1 - y; break;
            case PixelMapping::FlipHorizontal: fx = w - 1 - x; break;
            case PixelMapping::HalfTurn: fx = w - 1 - x, fy = h - 1 - y; break;
            // Counter-clockwise: the source's right column becomes the top row.
            case PixelMapping::QuarterTurnLeft: fx = w - 1 - y, fy = x; break;
            // Clockwise: the source's left column, read bottom to top, becomes the top row.
            case PixelMapping::QuarterTurnRight: fx = y, fy = h - 1 - x; break;
            }
            to.SetPixel(x, y, from.PixelAt(fx, fy));
        }
    return true;
}

}  // namespace quorvane
