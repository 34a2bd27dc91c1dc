// The skinned frame's geometry, apart from any window: where each piece's
// opaque pixels lie, the window's shape at a given size, the client area and
// what a point of the frame is (hit testing). Portable, so that tests and the
// fuzzer run it on every skin the reader accepts.
#pragma once

#include <array>
#include <vector>

#include "imaging/Dib.h"
#include "skin/SkinFile.h"

namespace quorvane {

// The twelve pieces of a frame, in the order the skin stores them.
enum FramePiece {
    kLeftFirst, kLeftMiddle, kLeftLast, kTopFirst, kTopMiddle, kTopLast,
    kRightFirst, kRightMiddle, kRightLast, kBottomFirst, kBottomMiddle, kBottomLast, kFramePieceCount
};

const SkinRect& PieceOf(const FrameSet& frame, FramePiece piece);

struct FrameRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

using PieceRuns = std::array<std::vector<FrameRect>, kFramePieceCount>;

// The pixels of `piece` that are not the transparent key, as rows of
// rectangles relative to the piece's top-left.
std::vector<FrameRect> OpaqueRuns(const DibBitmap& picture, const SkinRect& piece);
PieceRuns FramePieceRuns(const Skin& skin);

// The window's shape at W x H: the inside of the frame and the opaque pixels
// of every piece where the frame places it (middle pieces repeated along the
// edges, the last copy cut at the end piece). Empty rectangles are left out.
std::vector<FrameRect> WindowShape(const FrameSet& frame, const PieceRuns& runs, int W, int H);

// How many rectangles WindowShape gives at most for a W x H window, counted
// without making them: a middle piece's runs once for each of its copies
// along the edge, every other piece's runs once.
std::size_t WindowShapeSize(const FrameSet& frame, const PieceRuns& runs, int W, int H);

// The client area of a W x H window, relative to its top-left.
FrameRect ClientArea(const FrameSet& frame, int W, int H, int menuBarHeight);

// Hit-test codes, the values of the system's HT... constants.
enum FrameHit {
    kHitSysMenu = 3, kHitLeft = 10, kHitRight = 11, kHitTopLeft = 13, kHitTopRight = 14, kHitBottom = 15,
    kHitBottomLeft = 16, kHitBottomRight = 17
};

// What the point (x, y) of a W x H window is: the icon box (with a dialog
// frame), the sizing borders (with a thick frame), else `defaultCode`.
int HitTestFrame(const SkinRecord& skin, int x, int y, int W, int H, bool dialogFrame, bool thickFrame,
                 int defaultCode);

}  // namespace quorvane
