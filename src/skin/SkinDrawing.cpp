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

void FillWithPiece(HDC dc, HDC skin, int x, int y, int width, int height, const SkinRect& piece) {
    if (width <= 0 || height <= 0 || piece.width <= 0 || piece.height <= 0) return;
    SkinScratch tile(skin, piece.width, piece.height);
    BitBlt(tile.dc.get(), 0, 0, piece.width, piece.height, skin, piece.x, piece.y, SRCCOPY);
    const gdi::Brush brush(CreatePatternBrush(tile.bitmap.get()));
    const RECT area{x, y, x + width, y + height};
    FillRect(dc, &area, brush.get());
}

void PlacePiece(HDC dc, HDC skin, int x, int y, const SkinRect& piece) {
    if (piece.width > 0 && piece.height > 0) BitBlt(dc, x, y, piece.width, piece.height, skin, piece.x, piece.y, SRCCOPY);
}

}  // namespace quorvane
