// Draws the picture of the "Deluxe" skin: frame pieces, caption buttons in
// four states, menu pieces and a client tile, at the places that
// assets/skins/Deluxe.skin names. Magenta (FF00FF) marks pixels outside the
// window's shape.
//
//   draw-deluxe-skin assets/skins/Deluxe.bmp
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "imaging/BmpFormat.h"
#include "imaging/Dib.h"

namespace {

using quorvane::DibBitmap;
using quorvane::Rgb;

constexpr Rgb kKey{255, 0, 255};

struct Painter {
    DibBitmap& p;

    void Fill(int x, int y, int w, int h, Rgb c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) p.SetPixel(i, j, c);
    }
    // Top to bottom from `top` colour to `bottom` colour.
    void Gradient(int x, int y, int w, int h, Rgb top, Rgb bottom) {
        for (int j = 0; j < h; ++j) {
            const double t = h > 1 ? double(j) / (h - 1) : 0;
            const Rgb c{static_cast<std::uint8_t>(top.red + (bottom.red - top.red) * t),
                        static_cast<std::uint8_t>(top.green + (bottom.green - top.green) * t),
                        static_cast<std::uint8_t>(top.blue + (bottom.blue - top.blue) * t)};
            Fill(x, y + j, w, 1, c);
        }
    }
    void Set(int x, int y, Rgb c) { p.SetPixel(x, y, c); }
};

// Palette: graphite and navy with a gold trim.
constexpr Rgb kNavyTop{44, 58, 92}, kNavyBottom{22, 29, 48}, kGold{212, 175, 96}, kGoldDark{140, 108, 48};
constexpr Rgb kEdge{12, 15, 24}, kBorder{30, 37, 56}, kBorderLight{58, 70, 100};
constexpr Rgb kInactiveTop{62, 66, 76}, kInactiveBottom{40, 43, 50}, kInactiveTrim{110, 112, 118};

// A caption bar slice: gradient, dark top edge, gold line at the bottom.
void CaptionSlice(Painter& pt, int x, int y, int w, bool active) {
    pt.Gradient(x, y, w, 30, active ? kNavyTop : kInactiveTop, active ? kNavyBottom : kInactiveBottom);
    pt.Fill(x, y, w, 1, kEdge);
    pt.Fill(x, y + 1, w, 1, active ? kBorderLight : kInactiveTrim);
    pt.Fill(x, y + 28, w, 1, active ? kGold : kInactiveTrim);
    pt.Fill(x, y + 29, w, 1, active ? kGoldDark : kInactiveBottom);
}

// A vertical border slice of width 6: dark outer edge, body, trim inside.
void BorderSlice(Painter& pt, int x, int y, int h, bool leftSide, bool active) {
    for (int i = 0; i < 6; ++i) {
        const int fromOutside = leftSide ? i : 5 - i;
        const Rgb c = fromOutside == 0 ? kEdge : fromOutside == 5 ? (active ? kGoldDark : kInactiveTrim)
                                                                 : (active ? kBorder : kInactiveBottom);
        pt.Fill(x + i, y, 1, h, c);
    }
}

void BottomSlice(Painter& pt, int x, int y, int w, bool active) {
    for (int j = 0; j < 6; ++j) {
        const Rgb c = j == 5 ? kEdge : j == 0 ? (active ? kGoldDark : kInactiveTrim) : (active ? kBorder : kInactiveBottom);
        pt.Fill(x, y + j, w, 1, c);
    }
}

// The top corners: a caption slice and a border, with the outer corner cut
// round (radius 6) in the key colour.
void TopCorner(Painter& pt, int x, int y, bool leftSide, bool active) {
    CaptionSlice(pt, x, y, 6, active);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const int cx = leftSide ? i : 5 - i;
            const double d = std::hypot(6 - cx - 0.5, 6 - j - 0.5);
            if (d > 6.0) pt.Set(x + i, y + j, kKey);
            else if (d > 5.0) pt.Set(x + i, y + j, kEdge);
        }
    for (int j = 6; j < 30; ++j) pt.Set(leftSide ? x : x + 5, y + j, kEdge);
}

void BottomCorner(Painter& pt, int x, int y, bool leftSide, bool active) {
    BottomSlice(pt, x, y, 6, active);
    for (int j = 0; j < 6; ++j) pt.Set(leftSide ? x : x + 5, y + j, kEdge);
}

// Caption buttons: 20×18 rounded plates with a glyph.
enum class Glyph { Minimize, Maximize, Restore, Close };

void Button(Painter& pt, int x, int y, Glyph glyph, int state) {
    const Rgb plateTop[] = {{52, 66, 102}, {226, 190, 110}, {150, 116, 52}, {70, 74, 84}};
    const Rgb plateBottom[] = {{30, 39, 62}, {176, 138, 64}, {110, 84, 36}, {50, 53, 60}};
    const Rgb ink[] = {{222, 226, 236}, {30, 24, 10}, {250, 240, 210}, {130, 134, 142}};
    pt.Fill(x, y, 20, 18, kKey);
    pt.Gradient(x + 1, y + 1, 18, 16, plateTop[state], plateBottom[state]);
    // Rounded outline.
    const Rgb outline = state == 1 || state == 2 ? kGoldDark : kEdge;
    pt.Fill(x + 2, y, 16, 1, outline), pt.Fill(x + 2, y + 17, 16, 1, outline);
    pt.Fill(x, y + 2, 1, 14, outline), pt.Fill(x + 19, y + 2, 1, 14, outline);
    pt.Set(x + 1, y + 1, outline), pt.Set(x + 18, y + 1, outline), pt.Set(x + 1, y + 16, outline),
        pt.Set(x + 18, y + 16, outline);
    const Rgb c = ink[state];
    const int gx = x + 6 + (state == 2), gy = y + 5 + (state == 2);
    switch (glyph) {
    case Glyph::Minimize: pt.Fill(gx, gy + 6, 8, 2, c); break;
    case Glyph::Maximize:
        pt.Fill(gx, gy, 8, 2, c), pt.Fill(gx, gy + 7, 8, 1, c), pt.Fill(gx, gy, 1, 8, c), pt.Fill(gx + 7, gy, 1, 8, c);
        break;
    case Glyph::Restore:
        pt.Fill(gx + 2, gy, 6, 1, c), pt.Fill(gx + 7, gy, 1, 5, c);
        pt.Fill(gx, gy + 2, 6, 2, c), pt.Fill(gx, gy + 7, 6, 1, c), pt.Fill(gx, gy + 2, 1, 6, c), pt.Fill(gx + 5, gy + 2, 1, 6, c);
        break;
    case Glyph::Close:
        for (int i = 0; i < 8; ++i) {
            pt.Set(gx + i, gy + i, c), pt.Set(gx + 7 - i, gy + i, c);
            if (i < 7) pt.Set(gx + i + 1, gy + i, c), pt.Set(gx + 6 - i, gy + i, c);
        }
        break;
    }
}

void FrameSet(Painter& pt, int y, bool active) {
    TopCorner(pt, 0, y, true, active);        // Left.first   (0, y) 6×30
    CaptionSlice(pt, 6, y, 40, active);       // Top.first    (6, y) 40×30
    CaptionSlice(pt, 46, y, 8, active);       // Top.middle   (46, y) 8×30
    CaptionSlice(pt, 54, y, 40, active);      // Top.last     (54, y) 40×30
    TopCorner(pt, 94, y, false, active);      // Right.first  (94, y) 6×30
    BorderSlice(pt, 0, y + 30, 8, true, active);    // Left.middle  (0, y+30) 6×8
    BorderSlice(pt, 6, y + 30, 8, false, active);   // Right.middle (6, y+30) 6×8
    BottomSlice(pt, 12, y + 30, 8, active);         // Bottom.first (12, y+30) 8×6
    BottomSlice(pt, 20, y + 30, 8, active);         // Bottom.middle
    BottomSlice(pt, 28, y + 30, 8, active);         // Bottom.last
    BottomCorner(pt, 36, y + 30, true, active);     // Left.last  (36, y+30) 6×6
    BottomCorner(pt, 42, y + 30, false, active);    // Right.last (42, y+30) 6×6
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-deluxe-skin OUTPUT.bmp\n");
        return 2;
    }
    DibBitmap picture(128, 160, 24);
    Painter pt{picture};
    pt.Fill(0, 0, 128, 160, kKey);
    FrameSet(pt, 0, true);
    FrameSet(pt, 40, false);
    const Glyph glyphs[] = {Glyph::Minimize, Glyph::Maximize, Glyph::Restore, Glyph::Close};
    for (int b = 0; b < 4; ++b)
        for (int state = 0; state < 4; ++state) Button(pt, state * 20, 80 + b * 18, glyphs[b], state);
    // Menu bar pieces and hot/pressed item pieces (8×20 each).
    for (int i = 0; i < 3; ++i) {
        pt.Gradient(80 + 8 * i, 80, 8, 20, {36, 44, 66}, {26, 32, 50});
        pt.Gradient(80 + 8 * i, 100, 8, 20, {226, 190, 110}, {176, 138, 64});
        pt.Gradient(80 + 8 * i, 120, 8, 20, {150, 116, 52}, {110, 84, 36});
    }
    // Client tile 16×16: a quiet diagonal weave.
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const int v = ((i + j) % 8 == 0 || (i - j + 16) % 8 == 0) ? 6 : 0;
            pt.Set(104 + i, 80 + j, Rgb{static_cast<std::uint8_t>(30 + v), static_cast<std::uint8_t>(36 + v),
                                        static_cast<std::uint8_t>(50 + v)});
        }
    const auto file = quorvane::WriteBmp24(picture);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "draw-deluxe-skin: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
