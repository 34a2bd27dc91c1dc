/*
 * Builds hostile variants of a skin by copying it and enlarging its picture with WidenedSkin to
 * make room beside or below the base picture. It then paints checkerboards or noise into that room
 * and points one part of the record at each painted rectangle. Each rectangle lies where the
 * enlarged picture holds it, because WidenedSkin only grows the picture. The variants that keep
 * the base picture instead push record fields to the ends of int.
 */
#include "support/HostileSkins.h"

#include <algorithm>
#include <climits>

namespace quorvane {
namespace {

// The key colour of PaintCheckerboard's alternate pixels.
constexpr Rgb kKey{255, 0, 255};

// A rectangle of varied colours (nothing a brush or a copy could shortcut).
SkinRect Noise(Skin& skin, int x, int y, int width, int height) {
    // The seed restarts on each call, so two rectangles of the same width get the same pixels.
    std::uint32_t state = 12345;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // A linear congruential step; unsigned arithmetic wraps it modulo 2^32.
            state = state * 1664525u + 1013904223u;
            // Red takes bits 24 to 31 and green bits 16 to 23 of the state; blue stays 40, so no
            // pixel can equal the key colour, whose blue is 255.
            skin.picture.SetPixel(x + i, y + j, Rgb{std::uint8_t(state >> 24), std::uint8_t(state >> 16), 40});
        }
    return SkinRect{x, y, width, height};
}

}  // namespace

std::vector<HostileSkin> MakeHostileSkins(const Skin& base) {
    const int bw = base.picture.width(), bh = base.picture.height();
    std::vector<HostileSkin> skins;
    skins.push_back({"deluxe", "the skin itself", base});
    {
        // The picture becomes at least 4000 wide and bh + 4000 high, so the 4000 x 4000 square at
        // (0, bh) lies wholly below the base picture.
        Skin s = WidenedSkin(base, 4000, bh + 4000);
        s.record.buttons[3].states[0] = PaintCheckerboard(s, 0, bh, 4000, 4000);  // the close button, normal
        skins.push_back({"checkerboard-close-button", "4000 x 4000 close button, alternate pixels the key", s});
    }
    {
        // Every row of the side pieces and every column of the caption and
        // bottom pieces alternates: the tiled shape of a large window has
        // hundreds of thousands of runs.
        Skin s = WidenedSkin(base, std::max(bw, 256), bh + 256);
        FrameSet& f = s.record.frameActive;
        // Left and right share one 128 x 1 row at (0, bh), top and bottom one 1 x 128 column just
        // right of it at x 128; a width of 256 holds both.
        f.left.middle = f.right.middle = PaintCheckerboard(s, 0, bh, 128, 1);
        f.top.middle = f.bottom.middle = PaintCheckerboard(s, 128, bh, 1, 128);
        skins.push_back({"alternating-frame-pieces", "side pieces 128 x 1, caption and bottom 1 x 128, alternating", s});
        // The same within the thickness the reader accepts.
        Skin thin = WidenedSkin(base, std::max(bw, 256), bh + 64);
        FrameSet& t = thin.record.frameActive;
        t.left.middle = t.right.middle = PaintCheckerboard(thin, 0, bh, 64, 1);
        t.top.middle = t.bottom.middle = PaintCheckerboard(thin, 64, bh, 1, 64);
        skins.push_back({"alternating-frame-at-limit", "side pieces 64 x 1, caption and bottom 1 x 64, alternating", thin});
    }
    {
        Skin s = WidenedSkin(base, 4000, bh + 4000);
        s.record.clientTile = Noise(s, 0, bh, 4000, 4000);
        skins.push_back({"huge-client-tile", "a 4000 x 4000 client tile", s});
    }
    {
        Skin s = WidenedSkin(base, 4000, bh + 2000);
        Noise(s, 0, bh, 4000, 2000);
        s.record.frameActive.top.middle = s.record.frameInactive.top.middle = SkinRect{0, bh, 4000, 30};
        s.record.frameActive.left.middle = s.record.frameInactive.left.middle = SkinRect{0, bh, 6, 2000};
        skins.push_back({"huge-border-pieces", "caption middle 4000 x 30, left side 6 x 2000", s});
    }
    {
        Skin s = base;
        // The bottom edge, y + height, is beyond what an int can hold.
        s.record.iconBox = SkinRect{12, INT_MAX - 10, 16, INT_MAX};
        skins.push_back({"overflow-icon-box", "icon box at y 2^31-11, height 2^31-1", s});
    }
    {
        Skin s = base;
        for (CaptionButtonSkin& button : s.record.buttons) button.offsetX = INT_MIN, button.offsetY = INT_MAX;
        s.record.captionLeft = INT_MIN, s.record.captionRightMargin = INT_MIN, s.record.captionTop = INT_MAX;
        skins.push_back({"overflow-offsets", "button offsets and caption margins at the ends of 32 bits", s});
    }
    // The worst the reader accepts: every bound reached at once.
    {
        // The base picture stays in the top-left 256 x 256 corner.
        Skin s = WidenedSkin(base, kMaximumSkinPictureSide, kMaximumSkinPictureSide);
        // With the sizes the description gives (side 768, tile 512, thickness 64), the pieces do
        // not overlap: tile x 0-511, y 256-767; caption x 256-767, y 0-63; left side x 704-767, y
        // 64-319; menu bar x 256-511, y 64-83.
        s.record.clientTile = Noise(s, 0, 256, kMaximumTileSide, kMaximumTileSide);
        s.record.frameActive.top.middle = s.record.frameInactive.top.middle =
            Noise(s, 256, 0, kMaximumTileSide, kMaximumFrameThickness);
        s.record.frameActive.left.middle = s.record.frameInactive.left.middle =
            Noise(s, 704, 64, kMaximumFrameThickness, 256);
        s.record.menuBar.middle = Noise(s, 256, 64, kMaximumTileSide / 2, 20);
        skins.push_back({"largest-picture-and-tiles", "768 x 768 picture, 512 x 512 client tile, 512 x 64 caption, 64 x 256 left side", s});
    }
    {
        Skin s = WidenedSkin(base, std::max(bw, 4 * kMaximumButtonSide), bh + 4 * kMaximumButtonSide);
        // A 4 x 4 grid of button-sized squares below the base picture: row b holds button b,
        // column `state` holds its state.
        for (int b = 0; b < 4; ++b)
            for (int state = 0; state < 4; ++state)
                s.record.buttons[b].states[state] =
                    PaintCheckerboard(s, state * kMaximumButtonSide, bh + b * kMaximumButtonSide,
                                      kMaximumButtonSide, kMaximumButtonSide);
        skins.push_back({"checkerboard-buttons-at-limit", "every button image a 64 x 64 checkerboard", s});
    }
    {
        // Corner pieces of alternating pixels, 4 x 4096 runs: as intricate as
        // a frame may be.
        Skin s = WidenedSkin(base, std::max(bw, 256), bh + 128);
        FrameSet& f = s.record.frameActive;
        // The four pieces sit side by side at x 0, 64, 128 and 192, which a width of at least 256
        // holds; only the active frame changes.
        f.left.first = PaintCheckerboard(s, 0, bh, 64, 120);
        f.left.last = PaintCheckerboard(s, 64, bh, 64, 120);
        f.right.first = PaintCheckerboard(s, 128, bh, 64, 120);
        f.right.last = PaintCheckerboard(s, 192, bh, 64, 120);
        skins.push_back({"intricate-corners-at-limit", "four 64 x 120 corner pieces of alternating pixels", s});
    }
    return skins;
}

Skin WidenedSkin(const Skin& base, int width, int height, Rgb fill) {
    Skin skin = base;
    // Neither side shrinks: a requested size smaller than the base picture's keeps the base's, so
    // record rectangles into the base picture stay inside the picture.
    const int w = std::max(width, base.picture.width()), h = std::max(height, base.picture.height());
    // Uninitialised is enough because the loop below writes every pixel.
    skin.picture = DibBitmap(w, h, 24, DibBitmap::Uninitialised);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            skin.picture.SetPixel(x, y, x < base.picture.width() && y < base.picture.height() ? base.picture.PixelAt(x, y)
                                                                                             : fill);
    return skin;
}

SkinRect PaintCheckerboard(Skin& skin, int x, int y, int width, int height) {
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) skin.picture.SetPixel(x + i, y + j, (i + j) % 2 ? kKey : Rgb{200, 170, 60});
    return SkinRect{x, y, width, height};
}

}  // namespace quorvane
