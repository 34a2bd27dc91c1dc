// Drawing with pieces of the skin picture, shared by the frame and the menu bar.
#pragma once

#include <windows.h>

#include "platform/win32/Gdi.h"
#include "skin/SkinFile.h"

namespace quorvane {

inline constexpr COLORREF kSkinKey = RGB(255, 0, 255);

// A scratch bitmap compatible with a DC, selected into a memory DC of its
// own. Throws std::runtime_error when the system cannot make it.
struct SkinScratch {
    gdi::MemoryDc dc;
    gdi::Bitmap bitmap;
    gdi::Selection selection;
    SkinScratch(HDC like, int width, int height);
};

// A pattern brush of the piece, made once per skin: the piece's pixels are
// copied here and not again on every paint. Throws std::runtime_error.
gdi::Brush MakePieceBrush(HDC skin, const SkinRect& piece);
// Fills a rectangle of `dc` with a piece's pattern brush, anchored at the
// DC's origin. Nothing for an empty rectangle or no brush (an empty piece).
void FillWithPiece(HDC dc, HBRUSH pattern, int x, int y, int width, int height);
// Copies the piece to (x, y).
void PlacePiece(HDC dc, HDC skin, int x, int y, const SkinRect& piece);

}  // namespace quorvane
