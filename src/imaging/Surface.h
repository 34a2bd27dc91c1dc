// Drawing surfaces: our own stand-in for a memory device context. A surface
// has at most one bitmap selected into it and a stretch mode; the blits read
// and write the selected bitmaps directly, whatever their bit depths.
#pragma once

#include <cstdint>

#include "imaging/Dib.h"

namespace quorvane {

inline constexpr int kStretchColorOnColor = 3;
inline constexpr int kStretchHalftone = 4;

// Raster operations of BitBlt that the surfaces support.
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;
inline constexpr std::uint32_t kSrcPaint = 0x00EE0086;
inline constexpr std::uint32_t kSrcAnd = 0x008800C6;
inline constexpr std::uint32_t kSrcInvert = 0x00660046;
inline constexpr std::uint32_t kNotSrcCopy = 0x00330008;
inline constexpr std::uint32_t kBlackness = 0x00000042;
inline constexpr std::uint32_t kWhiteness = 0x00FF0062;

class DrawingSurface {
public:
    // Selects `bitmap` (not owned) and returns the one selected before.
    DibBitmap* SelectBitmap(DibBitmap* bitmap) {
        DibBitmap* previous = bitmap_;
        bitmap_ = bitmap;
        return previous;
    }
    DibBitmap* bitmap() const { return bitmap_; }

    // Returns the previous mode, or 0 when `mode` is not one the surface knows.
    int SetStretchBltMode(int mode);
    int stretchMode() const { return stretchMode_; }

private:
    DibBitmap* bitmap_ = nullptr;
    int stretchMode_ = kStretchColorOnColor;
};

using SurfaceHandle = DrawingSurface*;

// Copies a w×h rectangle from (sx, sy) of `source` to (x, y) of `target`,
// clipped to both bitmaps; colours are matched to the target's colour table
// where it has one. False when a surface has no bitmap or the operation is
// unknown.
bool BitBlt(SurfaceHandle target, int x, int y, int w, int h, SurfaceHandle source, int sx, int sy,
            std::uint32_t rasterOperation = kSrcCopy);

// Scales the source rectangle onto the target rectangle with the target's
// stretch mode: halftone resamples smoothly, colour-on-colour picks the
// nearest pixel. The source rectangle must lie within the source bitmap.
bool StretchBlt(SurfaceHandle target, int x, int y, int w, int h, SurfaceHandle source, int sx, int sy, int sw,
                int sh);

// Draws the whole source bitmap onto the target's bitmap (same size or
// transposed) through an exact pixel mapping: target (x, y) receives source
// map(x, y). Used for flips and quarter turns.
enum class PixelMapping { FlipVertical, FlipHorizontal, QuarterTurnLeft, HalfTurn, QuarterTurnRight };
bool TransformBlt(SurfaceHandle target, SurfaceHandle source, PixelMapping mapping);

}  // namespace quorvane
