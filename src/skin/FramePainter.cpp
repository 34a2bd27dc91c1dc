#include "skin/FramePainter.h"

#include "skin/SkinDrawing.h"

namespace quorvane {
namespace {

// A side of the frame: the middle piece tiled down the column, the end
// pieces placed over it, then drawn without the key colour.
void PaintColumn(HDC target, const SkinResources& resources, int scratch, const FrameGroup& g, int x, int width,
                 int height) {
    HDC skin = resources.picture.dc();
    HDC column = resources.Scratch(scratch, g.middle.width, height);
    FillWithPiece(column, resources.TileBrush(g.middle), 0, g.first.height, g.middle.width,
                  height - g.first.height - g.last.height);
    PlacePiece(column, skin, 0, height - g.last.height, g.last);
    PlacePiece(column, skin, 0, 0, g.first);
    GdiTransparentBlt(target, x, 0, width, height, column, 0, 0, width, height, kSkinKey);
}

}  // namespace

void PaintSkinFrame(HDC target, const SkinRecord& r, const SkinResources& resources, const FrameLook& look) {
    const int W = look.width, H = look.height;
    const FrameSet& f = look.active ? r.frameActive : r.frameInactive;
    HDC skin = resources.picture.dc();
    const int M = W - f.left.first.width - f.right.first.width;

    PaintColumn(target, resources, 0, f.left, 0, f.left.first.width, H);
    PaintColumn(target, resources, 1, f.right, W - f.right.middle.width, f.right.middle.width, H);
    if (!look.minimized && M > 0) {  // bottom bar
        HDC bar = resources.Scratch(2, M, f.bottom.middle.height);
        FillWithPiece(bar, resources.TileBrush(f.bottom.middle), f.bottom.first.width, 0,
                      M - f.bottom.first.width - f.bottom.last.width, f.bottom.middle.height);
        PlacePiece(bar, skin, 0, 0, f.bottom.first);
        PlacePiece(bar, skin, M - f.bottom.last.width, 0, f.bottom.last);
        GdiTransparentBlt(target, f.left.last.width, H - f.bottom.middle.height, M, f.bottom.middle.height, bar, 0, 0, M,
                          f.bottom.middle.height, kSkinKey);
    }
    if (M <= 0) return;
    // The caption bar, drawn in bar coordinates: x less the left piece's width.
    HDC bar = resources.Scratch(3, M, f.top.middle.height);
    FillWithPiece(bar, resources.TileBrush(f.top.middle), f.top.first.width, 0,
                  M - f.top.first.width - f.top.last.width, f.top.middle.height);
    PlacePiece(bar, skin, 0, 0, f.top.first);
    PlacePiece(bar, skin, M - f.top.last.width, 0, f.top.last);

    RECT text{r.captionLeft - f.left.first.width, r.captionTop, W - r.captionRightMargin - f.right.first.width,
              r.captionTop + r.captionHeight};
    SetBkMode(bar, TRANSPARENT);
    SetTextColor(bar, look.active ? r.captionColourActive : r.captionColourInactive);
    {
        // Only the skin's alignment flags: others would let the call write
        // into the caption or change what it draws.
        const UINT alignment = r.captionFormat & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM);
        const gdi::Selection font(bar, resources.captionFont.get());
        DrawTextW(bar, look.caption.data(), static_cast<int>(look.caption.size()), &text,
                  alignment | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS);
    }
    if (look.sysMenu) {
        // Buttons are placed from the window's right edge, and the bar starts
        // after the left piece: the right piece's width is taken off (the
        // skin format's own reckoning).
        auto drawButton = [&](CaptionButton imageOf, CaptionButtonState state, CaptionButton placedAs) {
            const SkinRect& image = r.buttons[SkinIndex(imageOf)].states[SkinIndex(state)];
            const CaptionButtonSkin& place = r.buttons[SkinIndex(placedAs)];
            GdiTransparentBlt(bar, W - place.offsetX - f.right.first.width, place.offsetY, image.width,
                              image.height, skin, image.x, image.y, image.width, image.height, kSkinKey);
        };
        using enum CaptionButton;
        if (look.minimizeBox || look.maximizeBox) {
            drawButton(look.minimized ? kRestore : kMinimize,
                       look.minimizeBox ? look.buttonState[kMinimize] : CaptionButtonState::kInactive, kMinimize);
            const CaptionButton maxImage = look.maximized ? kRestore : kMaximize;
            drawButton(maxImage, look.maximizeBox ? look.buttonState[maxImage] : CaptionButtonState::kInactive,
                       maxImage);
        }
        drawButton(kClose, look.buttonState[kClose], kClose);
    }
    if (look.icon)
        DrawIconEx(bar, r.iconBox.x - f.right.first.width, r.iconBox.y, look.icon, r.iconBox.width,
                   r.iconBox.height, 0, nullptr, DI_NORMAL);
    GdiTransparentBlt(target, f.left.first.width, 0, M, f.top.middle.height, bar, 0, 0, M, f.top.middle.height,
                      kSkinKey);
}

}  // namespace quorvane
