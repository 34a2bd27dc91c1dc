#include "skin/FramePainter.h"

#include "skin/SkinDrawing.h"

namespace quorvane {
namespace {

// A side of the frame: the middle piece tiled down the column, the end
// pieces placed over it, then drawn without the key colour.
void PaintColumn(HDC target, const SkinResources& resources, int scratch, const FrameGroup& group, int x, int width,
                 int height) {
    HDC skin = resources.picture.dc();
    HDC column = resources.Scratch(scratch, group.middle.width, height);
    FillWithPiece(column, resources.TileBrush(group.middle), 0, group.first.height, group.middle.width,
                  height - group.first.height - group.last.height);
    PlacePiece(column, skin, 0, height - group.last.height, group.last);
    PlacePiece(column, skin, 0, 0, group.first);
    GdiTransparentBlt(target, x, 0, width, height, column, 0, 0, width, height, kSkinKey);
}

}  // namespace

void PaintSkinFrame(HDC target, const SkinRecord& record, const SkinResources& resources, const FrameLook& look) {
    const int W = look.width, H = look.height;
    const FrameSet& frame = look.active ? record.frameActive : record.frameInactive;
    HDC skin = resources.picture.dc();
    // The bars between the sides (bottom, caption) are this wide.
    const int barWidth = W - frame.left.first.width - frame.right.first.width;

    PaintColumn(target, resources, 0, frame.left, 0, frame.left.first.width, H);
    PaintColumn(target, resources, 1, frame.right, W - frame.right.middle.width, frame.right.middle.width, H);
    if (!look.minimized && barWidth > 0) {  // bottom bar
        HDC bar = resources.Scratch(2, barWidth, frame.bottom.middle.height);
        FillWithPiece(bar, resources.TileBrush(frame.bottom.middle), frame.bottom.first.width, 0,
                      barWidth - frame.bottom.first.width - frame.bottom.last.width, frame.bottom.middle.height);
        PlacePiece(bar, skin, 0, 0, frame.bottom.first);
        PlacePiece(bar, skin, barWidth - frame.bottom.last.width, 0, frame.bottom.last);
        GdiTransparentBlt(target, frame.left.last.width, H - frame.bottom.middle.height, barWidth,
                          frame.bottom.middle.height, bar, 0, 0, barWidth, frame.bottom.middle.height, kSkinKey);
    }
    if (barWidth <= 0) return;
    // The caption bar, drawn in bar coordinates: x less the left piece's width.
    HDC bar = resources.Scratch(3, barWidth, frame.top.middle.height);
    FillWithPiece(bar, resources.TileBrush(frame.top.middle), frame.top.first.width, 0,
                  barWidth - frame.top.first.width - frame.top.last.width, frame.top.middle.height);
    PlacePiece(bar, skin, 0, 0, frame.top.first);
    PlacePiece(bar, skin, barWidth - frame.top.last.width, 0, frame.top.last);

    RECT text{record.captionLeft - frame.left.first.width, record.captionTop,
              W - record.captionRightMargin - frame.right.first.width, record.captionTop + record.captionHeight};
    SetBkMode(bar, TRANSPARENT);
    SetTextColor(bar, look.active ? record.captionColourActive : record.captionColourInactive);
    {
        // Only the skin's alignment flags: others would let the call write
        // into the caption or change what it draws.
        const UINT alignment = record.captionFormat & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM);
        const gdi::Selection font(bar, resources.captionFont.get());
        DrawTextW(bar, look.caption.data(), static_cast<int>(look.caption.size()), &text,
                  alignment | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS);
    }
    if (look.sysMenu) {
        // Buttons are placed from the window's right edge, and the bar starts
        // after the left piece: the right piece's width is taken off (the
        // skin format's own reckoning).
        auto drawButton = [&](CaptionButton imageOf, CaptionButtonState state, CaptionButton placedAs) {
            const SkinRect& image = record.buttons[SkinIndex(imageOf)].states[SkinIndex(state)];
            const CaptionButtonSkin& place = record.buttons[SkinIndex(placedAs)];
            GdiTransparentBlt(bar, W - place.offsetX - frame.right.first.width, place.offsetY, image.width,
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
    const RECT iconBox{record.iconBox.x - frame.right.first.width, record.iconBox.y,
                       record.iconBox.x - frame.right.first.width + record.iconBox.width,
                       record.iconBox.y + record.iconBox.height};
    if (look.icon)
        DrawIconEx(bar, iconBox.left, iconBox.top, look.icon, record.iconBox.width, record.iconBox.height, 0, nullptr,
                   DI_NORMAL);
    if (look.iconSelected) {
        // One pixel outside the icon, in the caption's colour.
        const RECT around{iconBox.left - 1, iconBox.top - 1, iconBox.right + 1, iconBox.bottom + 1};
        const gdi::Brush colour(CreateSolidBrush(look.active ? record.captionColourActive : record.captionColourInactive));
        ::FrameRect(bar, &around, colour.get());
    }
    GdiTransparentBlt(target, frame.left.first.width, 0, barWidth, frame.top.middle.height, bar, 0, 0, barWidth,
                      frame.top.middle.height, kSkinKey);
}

}  // namespace quorvane
