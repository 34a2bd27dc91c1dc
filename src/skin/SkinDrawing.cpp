/*
 * Makes GDI objects for drawing pieces of the skin picture: a scratch memory DC with a bitmap
 * compatible with a given DC, pattern brushes cut from one piece, and fills or straight copies of
 * pieces onto a target DC.
 */
#include "skin/SkinDrawing.h"

#include <algorithm>
#include <stdexcept>

namespace quorvane {

SkinScratch::SkinScratch(HDC like, int width, int height)
    : dc(like),
      bitmap(CreateCompatibleBitmap(like, std::max(width, 1), std::max(height, 1))),
      selection(dc.get(), bitmap.get()) {
    if (!dc || !bitmap) throw std::runtime_error("the system could not make a drawing surface for the skin");
}

gdi::Brush MakePieceBrush(HDC skin, const SkinRect& piece) {
    if (piece.width <= 0 || piece.height <= 0) return gdi::Brush();
    SkinScratch tile(skin, piece.width, piece.height);
    BitBlt(tile.dc.get(), 0, 0, piece.width, piece.height, skin, piece.x, piece.y, SRCCOPY);
    // The pattern is taken from the tile's bitmap while the tile still holds it selected.
    gdi::Brush brush(CreatePatternBrush(tile.bitmap.get()));
    if (!brush) throw std::runtime_error("the system could not make a brush of a skin piece");
    return brush;
}

void FillWithPiece(HDC dc, HBRUSH pattern, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || !pattern) return;
    const RECT area{x, y, x + width, y + height};
    FillRect(dc, &area, pattern);
}

void PlacePiece(HDC dc, HDC skin, int x, int y, const SkinRect& piece) {
    if (piece.width > 0 && piece.height > 0) BitBlt(dc, x, y, piece.width, piece.height, skin, piece.x, piece.y, SRCCOPY);
}

}  // namespace quorvane
