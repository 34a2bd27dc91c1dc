// What a loaded skin needs for drawing, built once per skin: its picture on
// a drawing surface, the shape (opaque pixels) of every frame piece and
// caption button, and its two fonts. Built aside and swapped in whole, so a
// skin that fails to load leaves the one in use untouched.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"
#include "skin/FrameGeometry.h"
#include "skin/SkinFile.h"

namespace quorvane {

// One region from many rectangles, in time close to linear in their number.
// Throws std::runtime_error when the system refuses.
gdi::Region RegionFromRects(const std::vector<RECT>& rects);
gdi::Region RegionFromRects(const std::vector<FrameRect>& rects);

struct SkinResources {
    explicit SkinResources(const DibBitmap& picture);

    Canvas picture;
    PieceRuns pieceRuns;                     // of the active frame
    std::array<gdi::Region, 4> buttonShapes;                     // the normal image of each caption button
    gdi::Font captionFont, menuFont;
    // The pattern brush of each tiled piece: the frames' middle pieces, the
    // menu bar's and the client tile.
    std::vector<std::pair<SkinRect, gdi::Brush>> tileBrushes;
    // nullptr for an empty piece.
    HBRUSH TileBrush(const SkinRect& piece) const;

    // Drawing surfaces the painters reuse from one paint to the next (a new
    // one each time costs more than the drawing): surface `index` at least
    // width x height, black over that area. Throws std::runtime_error.
    HDC Scratch(int index, int width, int height) const;
    static constexpr int kScratchSurfaces = 4;

    // Throws std::runtime_error when the system cannot make them, or when the
    // pieces' shapes are beyond what a frame can sensibly hold.
    static std::unique_ptr<SkinResources> Build(const Skin& skin);

private:
    void AddTileBrush(const SkinRect& piece);
    mutable std::array<std::unique_ptr<Canvas>, kScratchSurfaces> scratch_;
};

}  // namespace quorvane
