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

// Fills a rectangle of `dc` with the piece as a pattern anchored at the DC's origin.
void FillWithPiece(HDC dc, HDC skin, int x, int y, int width, int height, const SkinRect& piece);
// Copies the piece to (x, y).
void PlacePiece(HDC dc, HDC skin, int x, int y, const SkinRect& piece);

}  // namespace quorvane
