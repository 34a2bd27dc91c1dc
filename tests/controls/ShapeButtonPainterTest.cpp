#include "controls/ShapeButtonPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "controls/FontDescription.h"
#include "platform/win32/Text.h"
#include "support/ControlFixtures.h"

namespace quorvane {
using namespace shape_button;
namespace {

using testing::Hex;

struct Face {
    ShapeButtonProperties properties;
    ShapeButtonState state;
    ShapeButtonSurface surface;
    gdi::Font font = FontDescription{}.Create();
    std::unique_ptr<Canvas> canvas;

    FaceRegion Paint(int width, int height) {
        surface.font = font.get();
        canvas = std::make_unique<Canvas>(width, height);
        return ApplyShapeButtonPaint(PaintShapeButton(*canvas, properties, state, surface), properties, state, surface);
    }
    COLORREF At(int x, int y) const { return canvas->Pixel(x, y); }
};

// The main window's buttons: rounded, Glass, horizontal gradient, Khaki
// colours, outlined caption, a 16 x 16 picture on the left.
Face MainWindowButton() {
    Face face;
    ShapeButtonProperties& p = face.properties;
    p.buttonShape = ButtonShape::kRoundedRectangle;
    p.buttonStyle = ButtonStyle::kGlass;
    p.buttonStyleColors = ButtonStyleColors::kHorizontalGradient;
    p.buttonTheme = ButtonTheme::kKhaki;
    p.backColor = 0xABC2C2, p.backColorPressed = 0xE6EDEE, p.backColorHover = 0xF2F8F8;
    p.borderColor = 0x8F8F8E, p.borderColorPressed = 0x5C411D, p.borderColorHover = 0xB17F3C;
    p.captionEffect = CaptionEffect::kOutlined;
    p.pictureAlignment = Alignment::kLeft;
    p.caption = L"Buscar";
    p.picture = testing::SolidPicture(16, 16, RGB(40, 90, 160));
    return face;
}

using testing::ExpectBetween;

struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};
Bounds PixelsOf(const Face& face, COLORREF colour, int x0, int y0, int x1, int y1) {
    Bounds b;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (face.At(x, y) == colour) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
    return b;
}

TEST(ShapeButtonFaceTest, MainWindowButtonInItsFourStates) {
    struct Case {
        const char* name;
        bool hovered, pressed, focused;
        COLORREF outline, inner, band, light, text;
    };
    const Case cases[] = {
        {"idle", false, false, false, 0x8F8F8E, 0xFFFFFF, 0xABC2C2, 0xEFEFEF, 0x000000},
        {"hovered", true, false, false, 0xB17F3C, 0xFFFFFF, 0xF2F8F8, 0xFEFCF7, 0xFF0000},
        {"pressed", true, true, false, 0x5C411D, 0xCFB073, 0xE6EDEE, 0xF8ECD5, 0x0000FF},
        {"focused", false, false, true, 0x8F8F8E, 0xFECC04, 0xABC2C2, 0xEFEFEF, 0x000000},
    };
    std::optional<Bounds> idleText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Face face = MainWindowButton();
        face.state.hovered = c.hovered, face.state.pressed = c.pressed, face.state.hasFocus = c.focused;
        const FaceRegion region = face.Paint(185, 33);
        const int W = 185, H = 33;
        // The outline's box runs from (0, 0) to (W-1, H-1), both included:
        // the face's last column and row are its right and bottom sides.
        EXPECT_EQ(Hex(face.At(W / 2, 0)), Hex(c.outline));      // top of the outline
        EXPECT_EQ(Hex(face.At(0, H / 2)), Hex(c.outline));      // its left side
        EXPECT_EQ(Hex(face.At(W - 1, H / 2)), Hex(c.outline));  // its right side
        EXPECT_EQ(Hex(face.At(W / 2, H - 1)), Hex(c.outline));  // its bottom
        EXPECT_EQ(Hex(face.At(W / 2, 1)), Hex(c.inner));        // the inner rounded outline, (1, 1) to (W-2, H-2)
        EXPECT_EQ(Hex(face.At(1, H / 2)), Hex(c.inner));
        EXPECT_EQ(Hex(face.At(W - 2, H / 2)), Hex(c.inner));
        EXPECT_EQ(Hex(face.At(W / 2, H - 2)), Hex(c.inner));
        // The bands: light at the top running to the state colour at two
        // thirds of the height, overpainted from mid-height by a band that
        // brightens again towards the bottom.
        ExpectBetween(face.At(W - 40, 3), c.light, c.band, 3.0 / 22, "top band");
        EXPECT_EQ(Hex(face.At(W - 40, 16)), Hex(c.band));
        ExpectBetween(face.At(W - 40, 30), c.band, c.light, 14.0 / 42, "last row inside the outlines");
        // The rounded window: corners outside, the edges inside.
        ASSERT_EQ(region.change, FaceRegion::Set);
        EXPECT_FALSE(PtInRegion(region.region.get(), 0, 0));
        EXPECT_FALSE(PtInRegion(region.region.get(), W - 1, H - 1));
        EXPECT_TRUE(PtInRegion(region.region.get(), W / 2, 0));
        // The rounded region, from (0, 0) to (W, H), holds the whole face:
        // its last column and row too, where the outline runs.
        EXPECT_TRUE(PtInRegion(region.region.get(), W - 1, H / 2));
        EXPECT_TRUE(PtInRegion(region.region.get(), W / 2, H - 1));
        EXPECT_FALSE(PtInRegion(region.region.get(), W, H / 2));
        // The picture (169 / 185 + 4 rounds to 5) from the left, centred,
        // shifted when pressed.
        const int shift = c.pressed ? 1 : 0;
        EXPECT_EQ(Hex(face.At(5 + shift, 8 + shift)), Hex(RGB(40, 90, 160)));
        EXPECT_EQ(Hex(face.At(20 + shift, 23 + shift)), Hex(RGB(40, 90, 160)));
        EXPECT_NE(face.At(4 + shift, 8 + shift), RGB(40, 90, 160));
        EXPECT_NE(face.At(21 + shift, 24 + shift), RGB(40, 90, 160));
        // The caption in the state's colour, ringed by a white halo, one
        // pixel lower and to the right when pressed.
        const FaceBox& box = face.state.captionBox;
        const Bounds text = PixelsOf(face, c.text, box.x - 2, box.y - 2, box.x + box.width + 2, box.y + box.height + 2);
        ASSERT_GT(text.count, 10);
        EXPECT_GT(PixelsOf(face, 0xFFFFFF, box.x - 2, box.y - 2, box.x + box.width + 2, box.y + box.height + 2).count,
                  text.count);
        for (int y = text.top; y <= text.bottom; ++y)
            for (int x = text.left; x <= text.right; ++x) {
                if (face.At(x, y) != c.text) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const COLORREF next = face.At(x + dx, y + dy);
                        ASSERT_TRUE(next == c.text || next == 0xFFFFFF)
                            << "text pixel " << x << "," << y << " touches " << Hex(next);
                    }
            }
        EXPECT_GE(text.left, box.x + shift);
        EXPECT_LE(text.right, box.x + box.width + shift);
        if (!idleText) idleText = text;
        else if (c.pressed) {
            EXPECT_EQ(text.left, idleText->left + 1);
            EXPECT_EQ(text.top, idleText->top + 1);
        }
    }
}

// The caption is centred at (W - cw) / 2, cw measured in the font it is
// drawn in, and drawn as wide as it was measured: its ink sits in the
// middle of the face whatever its length.
TEST(ShapeButtonFaceTest, CaptionsAreCentredAsDrawn) {
    for (const wchar_t* caption : {L"Buscar", L"Search", L"Crear mi interface", L"Create my interface"}) {
        SCOPED_TRACE(Utf8FromWide(caption));
        Face face = MainWindowButton();
        face.properties.picture = nullptr;
        face.properties.caption = caption;
        face.Paint(185, 33);
        const FaceBox& box = face.state.captionBox;
        EXPECT_EQ(box.x, static_cast<int>(std::nearbyint((185 - box.width) / 2.0)));
        const Bounds ink = PixelsOf(face, 0, 0, 0, 184, 32);
        ASSERT_GT(ink.count, 10);
        EXPECT_GE(ink.left, box.x);
        EXPECT_LT(ink.right, box.x + box.width);
        // As wide as measured, less at most the side bearings of its end letters.
        EXPECT_GE(ink.right - ink.left + 1, box.width - 3) << "measured " << box.width;
        EXPECT_LE(std::abs((ink.left + ink.right) - 184), 3) << ink.left << ".." << ink.right;
    }
}

TEST(ShapeButtonFaceTest, EveryShapeHasItsWindowRegion) {
    struct Case {
        ButtonShape shape;
        POINT inside[3], outside[3];
    };
    // A 60 x 60 face.
    const Case cases[] = {
        {ButtonShape::kRoundedRectangle, {{0, 30}, {59, 30}, {30, 59}}, {{0, 0}, {59, 0}, {0, 59}}},
        {ButtonShape::kDiamond, {{30, 2}, {2, 30}, {57, 30}}, {{2, 2}, {57, 57}, {10, 55}}},
        {ButtonShape::kTriangleUp, {{30, 3}, {1, 58}, {58, 58}}, {{2, 2}, {57, 10}, {5, 20}}},
        {ButtonShape::kTriangleLeft, {{2, 30}, {58, 1}, {58, 58}}, {{2, 2}, {2, 57}, {20, 5}}},
        {ButtonShape::kTriangleRight, {{57, 30}, {1, 1}, {1, 58}}, {{57, 2}, {57, 57}, {40, 5}}},
        {ButtonShape::kTriangleDown, {{30, 57}, {1, 2}, {58, 2}}, {{2, 57}, {57, 57}, {5, 40}}},
        {ButtonShape::kArrowUp, {{30, 2}, {30, 58}, {2, 39}}, {{2, 58}, {57, 58}, {5, 5}}},
        {ButtonShape::kArrowLeft, {{2, 30}, {58, 30}, {39, 2}}, {{58, 2}, {58, 57}, {5, 5}}},
        {ButtonShape::kArrowRight, {{57, 30}, {1, 30}, {20, 2}}, {{1, 2}, {1, 57}, {55, 5}}},
        {ButtonShape::kArrowDown, {{30, 57}, {30, 1}, {2, 21}}, {{2, 1}, {57, 1}, {5, 55}}},
    };
    for (const Case& c : cases) {
        Face face;
        face.properties.buttonShape = c.shape;
        const FaceRegion region = face.Paint(60, 60);
        ASSERT_EQ(region.change, FaceRegion::Set) << "shape " << static_cast<int>(c.shape);
        for (const POINT& p : c.inside)
            EXPECT_TRUE(PtInRegion(region.region.get(), p.x, p.y)) << "shape " << static_cast<int>(c.shape) << " " << p.x << "," << p.y;
        for (const POINT& p : c.outside)
            EXPECT_FALSE(PtInRegion(region.region.get(), p.x, p.y)) << "shape " << static_cast<int>(c.shape) << " " << p.x << "," << p.y;
    }
    Face rectangle;
    EXPECT_EQ(rectangle.Paint(60, 60).change, FaceRegion::Remove);
    Face unknown;
    unknown.properties.buttonShape = ButtonShape{11};
    EXPECT_EQ(unknown.Paint(60, 60).change, FaceRegion::Keep);
}

TEST(ShapeButtonFaceTest, StyleEdgesFollowEachShapesOwnOutline) {
    // ArrowDown, 60 x 60, Raised3D idle: light on the edges facing up or
    // left (the shaft's top and the head's shoulders included), shading one
    // pixel inside the edges facing down or right.
    Face arrow;
    arrow.properties.buttonShape = ButtonShape::kArrowDown;
    arrow.Paint(60, 60);
    const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT), shade = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(Hex(arrow.At(30, 0)), Hex(light));   // top of the shaft
    EXPECT_EQ(Hex(arrow.At(10, 20)), Hex(light));  // left shoulder, facing up
    EXPECT_EQ(Hex(arrow.At(50, 20)), Hex(light));  // right shoulder, facing up
    EXPECT_EQ(Hex(arrow.At(20, 10)), Hex(light));  // the shaft's left side
    EXPECT_EQ(Hex(arrow.At(38, 10)), Hex(shade));  // inside the shaft's right side

    // The rounded rectangle's lower edges lie inside its outline, which ends at H - 1.
    Face warm;
    warm.properties.buttonShape = ButtonShape::kRoundedRectangle;
    warm.properties.buttonStyle = ButtonStyle::kWarmEdge;
    warm.properties.buttonStyleColors = ButtonStyleColors::kTransparent;
    warm.state.hovered = true;
    warm.Paint(100, 40);
    EXPECT_EQ(Hex(warm.At(50, 39)), Hex(0));         // the outline (WarmEdge's border colour)
    EXPECT_EQ(Hex(warm.At(50, 38)), Hex(0x109ADC));  // first edge, one pixel inside
    EXPECT_EQ(Hex(warm.At(99, 20)), Hex(0));
}

TEST(ShapeButtonFaceTest, FaceSizeGrowsToTwentyFivePixelsAndSquaresTheShapes) {
    struct Case {
        ButtonShape shape;
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {ButtonShape::kRectangle, 20, 20, 25, 25}, {ButtonShape::kRoundedRectangle, 185, 10, 185, 25},
        {ButtonShape::kRectangle, 80, 33, 80, 33}, {ButtonShape::kDiamond, 60, 40, 60, 60},
        {ButtonShape::kArrowDown, 30, 90, 30, 30}, {ButtonShape::kTriangleUp, 10, 10, 25, 25},
    };
    for (const Case& c : cases) {
        const SIZE size = ShapeButtonFaceSize(c.shape, c.width, c.height);
        EXPECT_EQ(size.cx, c.expectedWidth) << static_cast<int>(c.shape);
        EXPECT_EQ(size.cy, c.expectedHeight) << static_cast<int>(c.shape);
    }
}

TEST(ShapeButtonFaceTest, FocusDotsTurnTheFocusOutlineIntoADottedLine) {
    Face face;  // Rectangle, Raised3D, Solid
    face.state.hasFocus = true;
    face.Paint(80, 33);
    // The focus outline runs along x = 4 and y = 4; even-even and odd-odd
    // positions on it became black, the others kept 0xD1D1D1.
    EXPECT_EQ(Hex(face.At(4, 4)), Hex(0));
    EXPECT_EQ(Hex(face.At(6, 4)), Hex(0));
    EXPECT_EQ(Hex(face.At(5, 4)), Hex(0xD1D1D1));
    EXPECT_EQ(Hex(face.At(4, 5)), Hex(0xD1D1D1));
    EXPECT_EQ(Hex(face.At(75, 5)), Hex(0));  // x = W-5 is odd: odd rows are dotted there
    EXPECT_EQ(Hex(face.At(75, 6)), Hex(0xD1D1D1));

    Face glass = MainWindowButton();  // Glass shows focus by its inner outline instead
    glass.state.hasFocus = true;
    glass.Paint(185, 33);
    EXPECT_NE(glass.At(4, 16), 0xD1D1D1u);
    EXPECT_NE(glass.At(4, 16), 0u);
}

TEST(ShapeButtonFaceTest, DropDownMarkerSitsAtItsOrigin) {
    Face face;
    face.properties.dropDown = DropDown::kRight;
    face.properties.backColor = 0xFFFFFF;
    face.surface.backColour = 0xFFFFFF;
    face.Paint(185, 33);
    const int a = 164, b = 8;  // W - 21 and H / 2 - 8 rounded
    for (const POINT& p : {POINT{a + 6, b + 5}, POINT{a + 7, b + 5}, POINT{a + 8, b + 7}, POINT{a + 9, b + 8},
                           POINT{a + 6, b + 9}, POINT{a + 9, b + 12}, POINT{a + 12, b + 9}})
        EXPECT_EQ(Hex(face.At(p.x, p.y)), Hex(0)) << p.x << "," << p.y;
    EXPECT_EQ(Hex(face.At(a + 5, b + 5)), Hex(0xFFFFFF));
    EXPECT_EQ(Hex(face.At(a + 9, b + 6)), Hex(0xFFFFFF));  // between the chevron's arms
}

TEST(ShapeButtonFaceTest, BackgroundModesAndStyleRules) {
    // A horizontal gradient without an overlay style runs from BackColor to
    // the state's second colour.
    Face plain;
    plain.properties.buttonStyle = ButtonStyle::kFlatHighlight;
    plain.properties.buttonStyleColors = ButtonStyleColors::kHorizontalGradient;
    plain.properties.backColor = 0x000000, plain.properties.backColorPressed = 0xFFFFFF;
    plain.properties.backColorHover = 0x0000FF;
    plain.Paint(101, 30);
    EXPECT_EQ(Hex(plain.At(1, 15)), Hex(RGB(2, 2, 2)));
    ExpectBetween(plain.At(50, 15), 0x000000, 0xFFFFFF, 50.0 / 101, "idle middle");
    plain.state.hovered = true;
    plain.Paint(101, 30);
    ExpectBetween(plain.At(99, 15), 0x000000, 0x0000FF, 99.0 / 101, "hovered right");

    // Glass without a background: no bands, the face shows what is behind,
    // and the border colours still come from the style.
    Face glass = MainWindowButton();
    glass.properties.buttonStyleColors = ButtonStyleColors::kTransparent;
    glass.properties.borderColor = glass.properties.borderColorHover = glass.properties.borderColorPressed = 0x123456;
    glass.surface.backColour = 0x00FF00;
    glass.Paint(185, 33);
    EXPECT_EQ(Hex(glass.At(120, 16)), Hex(0x00FF00));
    EXPECT_EQ(Hex(glass.properties.borderColor), Hex(0x8F8F8E));
    EXPECT_EQ(Hex(glass.properties.borderColorHover), Hex(0xB17F3C));
    EXPECT_EQ(Hex(glass.properties.borderColorPressed), Hex(0x5C411D));

    // A toggle whose Value is true is drawn pressed wherever the cursor is.
    Face toggle = MainWindowButton();
    toggle.properties.buttonType = ButtonType::kToggleButton;
    toggle.properties.value = true;
    toggle.Paint(185, 33);
    EXPECT_TRUE(toggle.state.pressed);
    EXPECT_EQ(Hex(toggle.At(92, 0)), Hex(0x5C411D));

    // An unknown caption effect draws no caption.
    Face silent = MainWindowButton();
    silent.properties.captionEffect = CaptionEffect{5};
    silent.Paint(185, 33);
    const FaceBox& box = silent.state.captionBox;
    EXPECT_EQ(PixelsOf(silent, 0x000000, box.x, box.y, box.x + box.width, box.y + box.height).count, 0);
    EXPECT_EQ(PixelsOf(silent, 0xFFFFFF, box.x, box.y, box.x + box.width, box.y + box.height).count, 0);
}

TEST(ShapeButtonFaceTest, PictureGreyingAndCaptionGradients) {
    // PictureGray: every pixel of the picture's box that differs from
    // BackColor becomes (r, r, r); a system BackColor matches nothing.
    Face grey;
    grey.properties.picture = testing::SolidPicture(10, 10, RGB(200, 100, 50));
    grey.properties.pictureGray = true;
    grey.Paint(40, 40);
    const FaceBox& p = grey.state.pictureBox;
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(Hex(grey.At(p.x + 3, p.y + 3)), Hex(RGB(200, 200, 200)));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(Hex(grey.At(p.x + 10, p.y + 10)), Hex(RGB(GetRValue(face), GetRValue(face), GetRValue(face))));
    EXPECT_EQ(Hex(grey.At(p.x + 11, p.y + 11)), Hex(face));  // outside the box

    // Disabled: the colour value / 65536, rounded: 0x329010 gives 0x33.
    Face disabled;
    disabled.properties.picture = testing::SolidPicture(10, 10, RGB(0x10, 0x90, 0x32));
    disabled.properties.backColor = 0xFFFFFF;
    disabled.surface.enabled = false;
    disabled.Paint(40, 40);
    const FaceBox& d = disabled.state.pictureBox;
    EXPECT_EQ(Hex(disabled.At(d.x + 2, d.y + 2)), Hex(RGB(0x33, 0x33, 0x33)));

    // GradientAcross: the caption's pixels run from ForeColor at the face's
    // left edge to the state colour at its right edge, by their x.
    auto gradientCaption = [](ColourValue foreColor) {
        Face face;
        face.properties.caption = L"MMMMMMMMMMMMMMMM";
        face.properties.captionStyle = CaptionStyle::kGradientAcross;
        face.properties.foreColor = foreColor;
        face.properties.foreColorPressed = 0x0000FF;  // idle takes ForeColorPressed as the far colour
        face.Paint(200, 30);
        return face;
    };
    Face across = gradientCaption(0x000000);
    const FaceBox& c = across.state.captionBox;
    int recoloured = 0;
    for (int y = c.y; y <= c.y + c.height; ++y)
        for (int x = c.x; x <= c.x + c.width; ++x) {
            const COLORREF pixel = across.At(x, y);
            if (GetGValue(pixel) != 0 || GetBValue(pixel) != 0) continue;  // background
            ++recoloured;
            EXPECT_NEAR(GetRValue(pixel), 255.0 * x / 200, 0.51) << x << "," << y;
        }
    EXPECT_GT(recoloured, 30);

    // A system ForeColor never matches a pixel: no recolouring.
    Face system = gradientCaption(kSystemButtonText);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(PixelsOf(system, text, c.x, c.y, c.x + c.width, c.y + c.height).count, 10);
}

}  // namespace
}  // namespace quorvane
