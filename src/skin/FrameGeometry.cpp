#include "skin/FrameGeometry.h"

#include <algorithm>
#include <climits>

namespace quorvane {

const SkinRect& PieceOf(const FrameSet& frame, FramePiece piece) {
    const FrameGroup* groups[] = {&frame.left, &frame.top, &frame.right, &frame.bottom};
    const FrameGroup& group = *groups[piece / 3];
    return piece % 3 == 0 ? group.first : piece % 3 == 1 ? group.middle : group.last;
}

std::vector<FrameRect> OpaqueRuns(const DibBitmap& picture, const SkinRect& piece) {
    std::vector<FrameRect> runs;
    for (int i = 0; i < piece.height; ++i) {
        const std::uint8_t* row = picture.row(piece.y + i) + 3 * std::size_t(piece.x);
        auto isKey = [&](int column) {
            const std::uint8_t* p = row + 3 * std::size_t(column);
            return p[0] == 255 && p[1] == 0 && p[2] == 255;
        };
        for (int j = 0; j < piece.width;) {
            while (j < piece.width && isKey(j)) ++j;
            const int start = j;
            while (j < piece.width && !isKey(j)) ++j;
            if (j > start) runs.push_back(FrameRect{start, i, j, i + 1});
        }
    }
    return runs;
}

PieceRuns FramePieceRuns(const Skin& skin) {
    PieceRuns runs;
    for (int piece = 0; piece < kFramePieceCount; ++piece)
        runs[piece] = OpaqueRuns(skin.picture, PieceOf(skin.record.frameActive, FramePiece(piece)));
    return runs;
}

std::vector<FrameRect> WindowShape(const FrameSet& f, const PieceRuns& runs, int W, int H) {
    std::vector<FrameRect> rects;
    rects.push_back(FrameRect{f.left.first.width, f.top.first.height, W - f.right.first.width, H - f.bottom.first.height});
    auto add = [&](FramePiece piece, int x, int y, int clipWidth = INT_MAX, int clipHeight = INT_MAX) {
        for (const FrameRect& run : runs[piece]) {
            if (run.left >= clipWidth || run.top >= clipHeight) continue;
            rects.push_back(FrameRect{x + run.left, y + run.top, x + std::min(run.right, clipWidth),
                                      y + std::min(run.bottom, clipHeight)});
        }
    };
    // Edges: the middle pieces repeated, the last copy cut at the end piece.
    auto vertical = [&](const FrameGroup& g, FramePiece middle, int x) {
        if (g.middle.height <= 0) return;
        const int end = H - g.last.height;
        for (int y = g.first.height; y < end; y += g.middle.height) add(middle, x, y, g.middle.width, end - y);
    };
    auto horizontal = [&](const FrameGroup& g, FramePiece middle, int y, int from, int to) {
        if (g.middle.width <= 0) return;
        for (int x = from; x < to; x += g.middle.width) add(middle, x, y, to - x, g.middle.height);
    };
    vertical(f.left, kLeftMiddle, 0);
    vertical(f.right, kRightMiddle, W - f.right.middle.width);
    horizontal(f.top, kTopMiddle, 0, f.left.first.width + f.top.first.width, W - f.right.first.width - f.top.last.width);
    horizontal(f.bottom, kBottomMiddle, H - f.bottom.middle.height, f.left.first.width + f.bottom.first.width,
               W - f.right.first.width - f.bottom.last.width);
    // The corner and end pieces. The top's last piece sits against the
    // right piece's last width, not its first: the skin files in use are
    // drawn for that place, and any other would open a seam in every skin
    // whose two widths differ.
    add(kLeftFirst, 0, 0);
    add(kLeftLast, 0, H - f.left.last.height);
    add(kTopFirst, f.left.first.width, 0);
    add(kTopLast, W - f.right.last.width - f.top.last.width, 0);
    add(kRightFirst, W - f.right.first.width, 0);
    add(kRightLast, W - f.right.last.width, H - f.right.last.height);
    add(kBottomFirst, f.left.last.width, H - f.bottom.first.height);
    add(kBottomLast, W - f.right.last.width - f.bottom.last.width, H - f.bottom.last.height);
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const FrameRect& r) { return r.empty(); }), rects.end());
    return rects;
}

std::size_t WindowShapeSize(const FrameSet& f, const PieceRuns& runs, int W, int H) {
    auto copies = [](int length, int step) {
        return step > 0 && length > 0 ? std::size_t(length) / std::size_t(step) + 1 : 0;
    };
    std::size_t size = 1;
    for (const auto& piece : runs) size += piece.size();
    size += runs[kLeftMiddle].size() * copies(H, f.left.middle.height);
    size += runs[kRightMiddle].size() * copies(H, f.right.middle.height);
    size += runs[kTopMiddle].size() * copies(W, f.top.middle.width);
    size += runs[kBottomMiddle].size() * copies(W, f.bottom.middle.width);
    return size;
}

FrameRect ClientArea(const FrameSet& f, int W, int H, int menuBarHeight) {
    return FrameRect{f.left.middle.width, f.top.middle.height + menuBarHeight, W - f.right.middle.width,
                     H - f.bottom.middle.height};
}

int HitTestFrame(const SkinRecord& skin, int x, int y, int W, int H, bool dialogFrame, bool thickFrame,
                 int defaultCode) {
    const FrameSet& f = skin.frameActive;
    const SkinRect& icon = skin.iconBox;
    if (dialogFrame && x >= icon.x && x < icon.x + icon.width && y >= icon.y && y < icon.y + icon.height)
        return kHitSysMenu;
    if (!thickFrame) return defaultCode;
    // Corners span the first and last pieces' sizes. The bottom band takes
    // the row at H - height too (<=), one row more than the top's: the skin
    // files in use are drawn for this edge, and moving it would shift the
    // resize grip of every one of them.
    if (x < f.left.first.width)
        return y < f.top.first.height ? kHitTopLeft : y <= H - f.bottom.first.height ? kHitLeft : kHitBottomLeft;
    if (x > W - f.right.first.width)
        return y < f.top.first.height ? kHitTopRight : y <= H - f.bottom.first.height ? kHitRight : kHitBottomRight;
    return y > H - f.bottom.first.height ? kHitBottom : defaultCode;
}

}  // namespace quorvane
