#include "controls/ShapeButtonPainter.h"

#include "controls/ShapeButtonShapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane {
using namespace shape_button;
namespace {

constexpr int kMinimumSide = 25;  // 375 twips
constexpr ColourValue kFocusOutline = 0xD1D1D1, kCaptionFocusBox = 0xCC9999, kBlack = 0;

// Every coordinate computed in floating point is rounded to the nearest
// integer, ties to the even one (the default rounding mode).
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }
POINT P(double x, double y) { return POINT{Round(x), Round(y)}; }

bool IsSystemColour(ColourValue value) { return (value & 0xFF000000u) != 0; }

// Compares a pixel with a stored colour value: a system colour never matches.
bool PixelIs(COLORREF pixel, ColourValue value) { return !IsSystemColour(value) && pixel == value; }

// A stroke's facing: light edges face up or to the left, shading faces down
// or to the right.
enum class Facing { UpLeft, DownRight };
struct EdgeStroke {
    ColourValue colour;
    Facing facing;
    int inset;
};

struct ShapePoints {
    std::vector<POINT> region, outline, focus;
};

constexpr std::size_t PolygonIndex(ButtonShape shape) {
    return static_cast<std::size_t>(shape) - static_cast<std::size_t>(ButtonShape::kDiamond);
}
static_assert(std::size(shapes::kPolygonShapes) == PolygonIndex(ButtonShape::kArrowDown) + 1);

// The points of a polygon shape (ShapeButtonShapes.h) on a face of W x H.
ShapePoints PolygonShape(ButtonShape shape, double W, double H) {
    if (shape < ButtonShape::kDiamond || shape > ButtonShape::kArrowDown) return {};
    const shapes::PolygonShape& data = shapes::kPolygonShapes[PolygonIndex(shape)];
    const auto points = [&](const shapes::PointList& list) {
        std::vector<POINT> placed;
        for (std::size_t i = 0; i < list.count; ++i) placed.push_back(P(list.points[i].x.Of(W), list.points[i].y.Of(H)));
        return placed;
    };
    return {points(data.region), points(data.outline), points(data.focus)};
}

// Shapes that point up or down take the style's bands across instead of down.
bool PointsUpOrDown(ButtonShape shape) {
    return shape == ButtonShape::kTriangleUp || shape == ButtonShape::kTriangleDown || shape == ButtonShape::kArrowUp ||
           shape == ButtonShape::kArrowDown;
}

class FacePainter {
public:
    FacePainter(Canvas& canvas, const ShapeButtonProperties& p, const ShapeButtonState& s,
                const ShapeButtonSurface& f, const Canvas* backdrop)
        : canvas_(canvas), props_(p), state_(s), surface_(f), borders_{p.borderColor, p.borderColorHover, p.borderColorPressed},
          backdrop_(backdrop), width_(canvas.width()), height_(canvas.height()) {}

    ShapeButtonPaint Paint() {
        ClearSurface();
        if (props_.buttonType == ButtonType::kToggleButton && props_.value) state_.pressed = true;
        ComputeColourPair();
        PaintBackground();
        PaintStyleOverlay();
        PaintPicture();
        PaintCaption();
        RecolourCaption();
        ChooseOutlineColour();
        FaceRegion region = PaintShape();
        PaintFocusDots();
        PaintCaptionFocusBox();
        PaintDropDownMarker();
        canvas_.Flush();
        return {std::move(region), state_.pressed, state_.captionBox, state_.pictureBox,
                borders_.idle, borders_.hover, borders_.pressed, surface_};
    }

private:
    // ---- Drawing primitives ----------------------------------------------

    void FinishGdiDrawing() { canvas_.Flush(); }

    // A gradient over the whole other dimension between two coordinates, the
    // colour of each end applying at its own coordinate whichever way round
    // they lie. Channels interpolate in 16 bits (the 8-bit value in the high
    // byte) and keep the high byte, as the platform's GradientFill does.
    void Gradient(bool horizontal, COLORREF c0, double at0, COLORREF c1, double at1) {
        const int p0 = Round(at0), p1 = Round(at1);
        if (p0 == p1) return;
        FinishGdiDrawing();
        const int extent = horizontal ? width_ : height_;
        const int from = std::max(std::min(p0, p1), 0), to = std::min(std::max(p0, p1), extent);
        const std::int64_t span = p1 - p0;
        auto channel = [&](int v0, int v1, int at) {
            const std::int64_t value = (std::int64_t(v0) * 256 * (p1 - at) + std::int64_t(v1) * 256 * (at - p0)) / span;
            return static_cast<int>(value >> 8);
        };
        for (int at = from; at < to; ++at) {
            const COLORREF colour = RGB(channel(GetRValue(c0), GetRValue(c1), at), channel(GetGValue(c0), GetGValue(c1), at),
                                        channel(GetBValue(c0), GetBValue(c1), at));
            if (horizontal)
                for (int y = 0; y < height_; ++y) canvas_.SetPixel(at, y, colour);
            else
                for (int x = 0; x < width_; ++x) canvas_.SetPixel(x, at, colour);
        }
    }

    // A polyline in one colour, which becomes the drawing colour. Like the
    // platform's LineTo, the last point itself is not drawn: closed paths
    // end where they began.
    void Stroke(ColourValue colour, const std::vector<POINT>& points) {
        surface_.drawColour = colour;
        if (points.size() < 2) return;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selected(canvas_.dc(), pen.get());
        Polyline(canvas_.dc(), points.data(), static_cast<int>(points.size()));
    }
    // A rounded outline through both corners given: the box from (left, top)
    // to (right, bottom) includes its right column and bottom row, where the
    // platform's RoundRect stops one short of them.
    void StrokeRoundRect(ColourValue colour, int left, int top, int right, int bottom, int corner) {
        surface_.drawColour = colour;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selectedPen(canvas_.dc(), pen.get());
        const gdi::Selection selectedBrush(canvas_.dc(), GetStockObject(NULL_BRUSH));
        RoundRect(canvas_.dc(), left, top, right + 1, bottom + 1, corner, corner);
    }
    void StrokePolygon(ColourValue colour, const std::vector<POINT>& points) {
        surface_.drawColour = colour;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selectedPen(canvas_.dc(), pen.get());
        const gdi::Selection selectedBrush(canvas_.dc(), GetStockObject(NULL_BRUSH));
        Polygon(canvas_.dc(), points.data(), static_cast<int>(points.size()));
    }
    // A quarter arc in a square box, drawn counter-clockwise from one point to the other.
    void StrokeArc(ColourValue colour, int left, int top, int right, int bottom, POINT from, POINT to) {
        surface_.drawColour = colour;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selected(canvas_.dc(), pen.get());
        Arc(canvas_.dc(), left, top, right, bottom, from.x, from.y, to.x, to.y);
    }
    // The caption with its characters at the advances it was measured with,
    // so that what is drawn is as wide as the measured cw it was placed by.
    // (Some rasterisers space the glyphs of small sizes by their bitmaps'
    // own widths while reporting the outline's: Wine's Tahoma at 8.25 points
    // drew "Buscar" 31 pixels wide where it measured 36.)
    void Text(ColourValue colour, int x, int y) {
        surface_.drawColour = colour;
        SetTextColor(canvas_.dc(), ResolveColour(colour));
        ExtTextOutW(canvas_.dc(), x, y, 0, nullptr, props_.caption.c_str(), static_cast<UINT>(props_.caption.size()),
                    advances_.empty() ? nullptr : advances_.data());
    }

    // ---- Steps ------------------------------------------------------------

    void ClearSurface() { canvas_.Fill(ResolveColour(surface_.backColour)); }

    void ComputeColourPair() {
        c0_ = ResolveColour(props_.backColor);
        // Kept: an idle face's gradient runs to the pressed colour, as stored buttons look.
        c1_ = ResolveColour(state_.pressed   ? props_.backColorPressed
                            : state_.hovered ? props_.backColorHover
                                             : props_.backColorPressed);
    }

    void PaintBackground() {
        const double W = width_, H = height_;
        switch (props_.buttonStyleColors) {
        case ButtonStyleColors::kTransparent:
            surface_.transparent = true;
            if (backdrop_) BitBlt(canvas_.dc(), 0, 0, width_, height_, backdrop_->dc(), 0, 0, SRCCOPY);
            return;
        case ButtonStyleColors::kSolid:
            surface_.transparent = false;
            surface_.backColour = state_.pressed ? props_.backColorPressed : state_.hovered ? props_.backColorHover : props_.backColor;
            canvas_.Fill(ResolveColour(surface_.backColour));
            return;
        case ButtonStyleColors::kHorizontalGradient: Opaque(); Gradient(true, c0_, 0, c1_, W); return;
        case ButtonStyleColors::kVerticalGradient: Opaque(); Gradient(false, c0_, H, c1_, 0); return;
        case ButtonStyleColors::kVerticalMirror:
            Opaque();
            Gradient(false, c0_, 0, c1_, H / 2);
            Gradient(false, c0_, H, c1_, H / 2);
            return;
        case ButtonStyleColors::kVerticalMirrorInverse:
            Opaque();
            Gradient(false, c0_, H / 2, c1_, 0);
            Gradient(false, c0_, H / 2, c1_, H);
            return;
        case ButtonStyleColors::kHorizontalMirror:
            Opaque();
            Gradient(true, c0_, 0, c1_, W / 2);
            Gradient(true, c0_, W, c1_, W / 2);
            return;
        case ButtonStyleColors::kHorizontalMirrorInverse:
            Opaque();
            Gradient(true, c0_, W / 2, c1_, 0);
            Gradient(true, c0_, W / 2, c1_, W);
            return;
        }
        // A stored value out of range: neither style nor fill changes.
    }
    void Opaque() { surface_.transparent = false; }

    void SetBorders(ColourValue idle, ColourValue hover, ColourValue pressed) {
        borders_ = {idle, hover, pressed};
    }

    void PaintStyleOverlay() {
        const double W = width_, H = height_;
        const bool overlay = props_.buttonStyleColors != ButtonStyleColors::kTransparent, enabled = surface_.enabled;
        switch (props_.buttonStyle) {
        case ButtonStyle::kRaised3D:
        case ButtonStyle::kFlatHighlight:
            SetBorders(kSystemDarkShadow3D, kSystemDarkShadow3D, kSystemHighlight3D);
            return;
        case ButtonStyle::kHoverEdge: SetBorders(props_.backColor, kSystemDarkShadow3D, kSystemHighlight3D); return;
        case ButtonStyle::kEtched: SetBorders(kSystemButtonShadow, kSystemButtonShadow, kSystemButtonShadow); return;
        case ButtonStyle::kHoverGradient:
            SetBorders(kSystemButtonFace, 0, 0);
            if (!overlay) return;
            if (state_.pressed) Gradient(false, 0xA57F71, H, ResolveColour(props_.backColorPressed), 0);
            else if (state_.hovered) Gradient(false, 0xAC9891, H, ResolveColour(props_.backColorHover), 0);
            else Gradient(false, ResolveColour(props_.backColor), H, ResolveColour(props_.backColor), 0);
            return;
        case ButtonStyle::kWarmEdge:
            SetBorders(0, 0, 0);
            if (!overlay) return;
            if (!enabled) {
                Gradient(false, 0xDBE7E7, H, 0xDBE7E7, 0);
                borders_.idle = 0x8DABAB;
            } else {
                Gradient(false, ResolveColour(props_.backColor), H,
                         state_.pressed ? COLORREF(0xE0E6E6) : ResolveColour(props_.backColorPressed), 0);
            }
            return;
        case ButtonStyle::kGlass:
        case ButtonStyle::kWhiteFade: {
            const bool glass = props_.buttonStyle == ButtonStyle::kGlass;
            if (glass) SetBorders(0x8F8F8E, 0xB17F3C, 0x5C411D);
            else SetBorders(props_.backColor, props_.backColorHover, props_.backColorPressed);
            if (!overlay) return;
            COLORREF shade, light = 0xFFFFFF;
            if (!enabled) {
                shade = glass ? 0xF0F0F0 : 0xA4B6B7;
                if (glass) light = 0xF4F4F4;
                borders_.idle = glass ? 0xB5B2AD : 0xA4B6B7;
            } else if (state_.pressed) {
                shade = ResolveColour(props_.backColorPressed);
                if (glass) light = 0xF8ECD5;
            } else if (state_.hovered) {
                shade = ResolveColour(props_.backColorHover);
                if (glass) light = 0xFEFCF7;
            } else {
                shade = ResolveColour(props_.backColor);
                if (glass) light = 0xEFEFEF;
            }
            const bool across = PointsUpOrDown(props_.buttonShape);
            const double extent = across ? W : H;
            // The second band overpaints the first where they overlap, which
            // leaves the seam at the middle that gives the glass its look.
            if (glass) {
                Gradient(across, light, 0, shade, extent / 1.5);
                Gradient(across, shade, extent / 2, light, extent + 25);
            } else {
                Gradient(across, shade, extent, light, -extent / 6);
                Gradient(across, shade, extent / 2, light, extent / 3 + extent);
            }
            return;
        }
        }
    }

    // Alignment table shared by the picture (margin 4) and the caption (margin 5).
    // Kept: (W - w) / W + margin for Top and Left lands 4 or 5 pixels from
    // the edge, where stored buttons have always shown their caption and picture.
    bool Place(Alignment alignment, int w, int h, int margin, int& x, int& y) const {
        const double W = width_, H = height_;
        switch (alignment) {
        case Alignment::kTop: x = Round((W - w) / 2), y = Round((H - h) / H + margin); return true;
        case Alignment::kLeft: x = Round((W - w) / W + margin), y = Round((H - h) / 2); return true;
        case Alignment::kCenter: x = Round((W - w) / 2), y = Round((H - h) / 2); return true;
        case Alignment::kRight: x = width_ - w - 5, y = Round((H - h) / 2); return true;
        case Alignment::kBottom: x = Round((W - w) / 2), y = height_ - h - 5; return true;
        }
        return false;  // a stored value out of range: not drawn
    }

    void PaintPicture() {
        FaceBox& box = state_.pictureBox;
        if (!props_.picture) {
            box.width = box.height = 0;
            return;
        }
        box.width = props_.picture->width();
        box.height = props_.picture->height();
        Place(props_.pictureAlignment, box.width, box.height, 4, box.x, box.y);
        const int x = box.x, y = box.y;
        if (!surface_.enabled) {
            props_.picture->Draw(canvas_.dc(), x, y);
            GreyPictureBox([](COLORREF pixel) {
                // The colour value divided by 65536, rounded, low 8 bits kept.
                const int g = static_cast<int>(std::nearbyint(double(pixel) / 65536.0)) & 0xFF;
                return RGB(g, g, g);
            });
            return;
        }
        if (state_.pressed) {
            props_.picture->Draw(canvas_.dc(), x + 1, y + 1);
        } else if (state_.hovered) {
            props_.picture->Draw(canvas_.dc(), x, y);
            if (props_.buttonStyle == ButtonStyle::kHoverGradient) props_.picture->Draw(canvas_.dc(), x - 1, y - 1);
        } else {
            props_.picture->Draw(canvas_.dc(), x, y);
            if (props_.pictureGray) GreyPictureBox([](COLORREF pixel) { return RGB(GetRValue(pixel), GetRValue(pixel), GetRValue(pixel)); });
        }
    }

    // Every pixel of the picture's box, its right and bottom edge included,
    // that differs from BackColor as stored (a system colour differs from
    // every pixel).
    template <class Grey>
    void GreyPictureBox(Grey grey) {
        FinishGdiDrawing();
        const FaceBox& box = state_.pictureBox;
        for (int j = std::max(box.y, 0); j <= std::min(box.y + box.height, height_ - 1); ++j)
            for (int i = std::max(box.x, 0); i <= std::min(box.x + box.width, width_ - 1); ++i) {
                const COLORREF pixel = canvas_.Pixel(i, j);
                if (!PixelIs(pixel, props_.backColor)) canvas_.SetPixel(i, j, grey(pixel));
            }
    }

    void PaintCaption() {
        FaceBox& box = state_.captionBox;
        const gdi::Selection font(canvas_.dc(), surface_.font);
        SIZE extent{};
        GetTextExtentPoint32W(canvas_.dc(), props_.caption.c_str(), static_cast<int>(props_.caption.size()), &extent);
        box.width = extent.cx;
        box.height = extent.cy;
        MeasureAdvances();
        Place(props_.captionAlignment, box.width, box.height, 5, box.x, box.y);
        const int x = box.x, y = box.y;
        SetBkMode(canvas_.dc(), TRANSPARENT);

        if (!surface_.enabled) {
            const ButtonStyle style = props_.buttonStyle;
            if (style == ButtonStyle::kEtched || style == ButtonStyle::kWarmEdge || style == ButtonStyle::kGlass ||
                style == ButtonStyle::kWhiteFade) {
                Text(kSystemButtonShadow, x, y);
            } else {
                Text(kSystemHighlight3D, x + 1, y + 1);
                Text(kSystemButtonShadow, x, y);
            }
            return;
        }
        const ColourValue textColour = state_.pressed ? props_.foreColorPressed : state_.hovered ? props_.foreColorHover : props_.foreColor;
        const ColourValue effectColour = props_.effectColor;
        const int shift = state_.pressed ? 1 : 0;
        switch (props_.captionEffect) {
        case CaptionEffect::kNone: Text(textColour, x + shift, y + shift); return;
        case CaptionEffect::kEmbossed:
            if (state_.pressed) Text(effectColour, x, y), Text(textColour, x + 1, y + 1);
            else Text(effectColour, x - 1, y - 1), Text(textColour, x, y);
            return;
        case CaptionEffect::kShadowed:
            if (state_.pressed) Text(effectColour, x + 2, y + 2), Text(textColour, x + 1, y + 1);
            else Text(effectColour, x + 1, y + 1), Text(textColour, x, y);
            return;
        case CaptionEffect::kOutlined:
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) Text(effectColour, x + i + shift, y + j + shift);
            Text(textColour, x + shift, y + shift);
            return;
        }
        // A stored value out of range: no caption.
    }

    // Each character's advance in the selected font, from the same
    // measurement as the caption's width (the last partial extent is cw).
    void MeasureAdvances() {
        const int n = static_cast<int>(props_.caption.size());
        std::vector<int> ends(static_cast<std::size_t>(n));
        advances_.clear();
        int fit = 0;
        SIZE total{};
        if (n == 0 || !GetTextExtentExPointW(canvas_.dc(), props_.caption.c_str(), n, INT_MAX, &fit, ends.data(), &total) ||
            fit != n)
            return;  // drawn at the font's own spacing
        advances_.resize(ends.size());
        for (int i = 0; i < n; ++i) advances_[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
    }

    void RecolourCaption() {
        if (props_.captionStyle != CaptionStyle::kGradientAcross && props_.captionStyle != CaptionStyle::kGradientDown) return;
        const COLORREF foreColour = ResolveColour(props_.foreColor);
        // Kept: an idle caption's gradient runs to the pressed colour, as stored buttons look.
        const COLORREF endColour = ResolveColour(state_.pressed   ? props_.foreColorPressed
                                                 : state_.hovered ? props_.foreColorHover
                                                                  : props_.foreColorPressed);
        const bool across = props_.captionStyle == CaptionStyle::kGradientAcross;
        auto mix = [](int from, int to, double t) { return std::clamp(Round(from + (to - from) * t), 0, 255); };
        FinishGdiDrawing();
        const FaceBox& box = state_.captionBox;
        for (int j = std::max(box.y, 0); j <= std::min(box.y + box.height, height_ - 1); ++j)
            for (int i = std::max(box.x, 0); i <= std::min(box.x + box.width, width_ - 1); ++i) {
                if (!PixelIs(canvas_.Pixel(i, j), surface_.drawColour)) continue;
                // Across: foreColour at the face's left edge, endColour at its
                // right. Down: endColour at the top, foreColour at the bottom.
                const COLORREF a = across ? foreColour : endColour, b = across ? endColour : foreColour;
                const double t = across ? double(i) / width_ : double(j) / height_;
                canvas_.SetPixel(i, j, RGB(mix(GetRValue(a), GetRValue(b), t), mix(GetGValue(a), GetGValue(b), t),
                                      mix(GetBValue(a), GetBValue(b), t)));
            }
    }

    void ChooseOutlineColour() {
        surface_.maskColour = surface_.backColour;
        surface_.drawColour = state_.pressed ? borders_.pressed : state_.hovered ? borders_.hover : borders_.idle;
    }

    bool ShowsFocusOutline() const {
        const ButtonStyle style = props_.buttonStyle;
        return style != ButtonStyle::kEtched && style != ButtonStyle::kWarmEdge && style != ButtonStyle::kGlass &&
               props_.focusRect && state_.hasFocus;
    }

    FaceRegion PaintShape() {
        const ButtonShape shape = props_.buttonShape;
        FaceRegion region;
        if (shape < ButtonShape::kRectangle || shape > ButtonShape::kArrowDown)
            return region;  // nothing drawn, region left alone
        const ColourValue outline = surface_.drawColour;
        const int W = width_, H = height_;
        if (shape == ButtonShape::kRectangle) {
            region.change = FaceRegion::Remove;
            Stroke(outline, {{0, 0}, {0, H - 1}, {W - 1, H - 1}, {W - 1, 0}, {0, 0}});
            RectangleEdges();
            if (ShowsFocusOutline()) Stroke(kFocusOutline, {{4, 4}, {4, H - 5}, {W - 5, H - 5}, {W - 5, 4}, {4, 4}});
        } else if (shape == ButtonShape::kRoundedRectangle) {
            region.change = FaceRegion::Set;
            // The region from (0, 0) to (W, H) both included: the whole face
            // (the platform's rounded regions stop one short of the right
            // and bottom coordinates).
            region.region.Reset(CreateRoundRectRgn(0, 0, W + 1, H + 1, 15, 15));
            StrokeRoundRect(outline, 0, 0, W - 1, H - 1, 16);
            RoundedEdges();
            if (ShowsFocusOutline()) StrokeRoundRect(kFocusOutline, 4, 4, W - 5, H - 5, 15);
        } else {
            const ShapePoints points = PolygonShape(shape, W, H);
            region.change = FaceRegion::Set;
            region.region.Reset(
                CreatePolygonRgn(points.region.data(), static_cast<int>(points.region.size()), WINDING));
            Stroke(outline, points.outline);
            PolygonEdges(points.outline);
            if (ShowsFocusOutline()) StrokePolygon(kFocusOutline, points.focus);
        }
        return region;
    }

    // The style edges of the plain rectangle, point for point.
    void RectangleEdges() {
        const int W = width_, H = height_;
        const bool pressed = state_.pressed, hovered = state_.hovered;
        switch (props_.buttonStyle) {
        case ButtonStyle::kRaised3D:
            if (pressed) {
                Stroke(kSystemDarkShadow3D, {{W - 1, 0}, {0, 0}, {0, H - 1}});
                Stroke(kSystemButtonShadow, {{W - 1, 1}, {1, 1}, {1, H - 1}});
            } else {
                Stroke(kSystemButtonShadow, {{W - 2, 0}, {W - 2, H - 2}, {0, H - 2}});
                Stroke(kSystemHighlight3D, {{W - 1, 0}, {0, 0}, {0, H - 1}});
            }
            return;
        case ButtonStyle::kFlatHighlight:
            Stroke(pressed ? kSystemDarkShadow3D : kSystemHighlight3D, {{W - 1, 0}, {0, 0}, {0, H - 1}});
            return;
        case ButtonStyle::kHoverEdge:
            if (pressed || hovered)
                Stroke(pressed ? kSystemDarkShadow3D : kSystemHighlight3D, {{W - 1, 0}, {0, 0}, {0, H - 1}});
            return;
        case ButtonStyle::kEtched:
            if (!surface_.enabled) return;
            Stroke(kSystemButtonShadow, {{W - 2, 1}, {W - 2, H - 2}, {2, H - 2}});
            Stroke(kSystemHighlight3D, {{W - 1, 1}, {1, 1}, {1, H - 1}, {W - 1, H - 1}, {W - 1, 1}});
            return;
        case ButtonStyle::kWarmEdge: {
            if (pressed) {
                Stroke(kSystemHighlight3D, {{2, H - 3}, {W - 3, H - 3}, {W - 3, 2}});
                return;
            }
            const ColourValue* colours = WarmEdgeColours();
            if (!colours) return;
            Stroke(colours[0], {{W - 2, H - 2}, {0, H - 2}});
            Stroke(colours[1], {{1, 1}, {1, H - 3}, {W - 2, H - 3}, {W - 2, 1}});
            Stroke(colours[2], {{2, 2}, {2, H - 3}});
            Stroke(colours[2], {{W - 3, H - 4}, {W - 3, 2}});
            Stroke(colours[3], {{1, 1}, {W - 1, 1}});
            Stroke(colours[4], {{2, 2}, {W - 2, 2}});
            return;
        }
        case ButtonStyle::kGlass: GlassEdge([&](ColourValue colour) {
            Stroke(colour, {{1, 1}, {1, H - 2}, {W - 2, H - 2}, {W - 2, 1}, {1, 1}});
        }); return;
        case ButtonStyle::kHoverGradient:
        case ButtonStyle::kWhiteFade: return;  // they have none
        }
    }

    // WarmEdge's five colours when hovered, or when idle with focus shown.
    const ColourValue* WarmEdgeColours() const {
        static constexpr ColourValue hovered[5] = {0x109ADC, 0x31B2F0, 0x90D6F7, 0xCEF3FF, 0x8CDBFF};
        static constexpr ColourValue focused[5] = {0xD98D59, 0xE2A981, 0xF0D1B5, 0xF7D7BD, 0xFFE7CE};
        if (state_.hovered) return hovered;
        if (props_.focusRect && state_.hasFocus) return focused;
        return nullptr;
    }

    template <class Draw>
    void GlassEdge(Draw draw) {
        draw(state_.pressed ? ColourValue(0xCFB073) : ColourValue(0xFFFFFF));
        if (!state_.pressed && props_.focusRect && state_.hasFocus) draw(0xFECC04);
    }

    // The same styles on the other shapes, as strokes along the outline: the
    // light colours on edges that face up or left, the shading on edges
    // that face down or right, at the rectangle's insets.
    std::vector<EdgeStroke> EdgeStrokes() const {
        const bool pressed = state_.pressed, hovered = state_.hovered;
        switch (props_.buttonStyle) {
        case ButtonStyle::kRaised3D:
            if (pressed) return {{kSystemDarkShadow3D, Facing::UpLeft, 0}, {kSystemButtonShadow, Facing::UpLeft, 1}};
            return {{kSystemButtonShadow, Facing::DownRight, 1}, {kSystemHighlight3D, Facing::UpLeft, 0}};
        case ButtonStyle::kFlatHighlight:
            return {{pressed ? kSystemDarkShadow3D : kSystemHighlight3D, Facing::UpLeft, 0}};
        case ButtonStyle::kHoverEdge:
            if (pressed) return {{kSystemDarkShadow3D, Facing::UpLeft, 0}};
            if (hovered) return {{kSystemHighlight3D, Facing::UpLeft, 0}};
            return {};
        case ButtonStyle::kEtched:
            if (!surface_.enabled) return {};
            return {{kSystemButtonShadow, Facing::DownRight, 1}, {kSystemHighlight3D, Facing::UpLeft, 1},
                    {kSystemHighlight3D, Facing::DownRight, 0}};
        case ButtonStyle::kWarmEdge: {
            if (pressed) return {{kSystemHighlight3D, Facing::DownRight, 2}};
            const ColourValue* colours = WarmEdgeColours();
            if (!colours) return {};
            // In the rectangle's order and at its insets.
            return {{colours[0], Facing::DownRight, 1}, {colours[1], Facing::UpLeft, 1},
                    {colours[1], Facing::DownRight, 2}, {colours[2], Facing::UpLeft, 2},
                    {colours[3], Facing::UpLeft, 1},    {colours[4], Facing::UpLeft, 2}};
        }
        case ButtonStyle::kHoverGradient:
        case ButtonStyle::kGlass:  // drawn by GlassEdge
        case ButtonStyle::kWhiteFade: return {};
        }
        return {};  // a stored value out of range
    }

    void PolygonEdges(const std::vector<POINT>& outline) {
        if (props_.buttonStyle == ButtonStyle::kGlass) {
            GlassEdge([&](ColourValue colour) { StrokeInset(outline, colour, std::nullopt, 1); });
            return;
        }
        for (const EdgeStroke& stroke : EdgeStrokes()) StrokeInset(outline, stroke.colour, stroke.facing, stroke.inset);
    }

    // Draws the edges of a closed outline that have the given facing (all of
    // them without one), moved `inset` pixels inwards along their normals.
    // The outline's winding tells which side of each edge is outside, which
    // holds for the arrows' concave corners too.
    void StrokeInset(const std::vector<POINT>& outline, ColourValue colour, std::optional<Facing> facing, int inset) {
        surface_.drawColour = colour;
        if (outline.size() < 4) return;  // closed: the first point again at the end
        double twiceArea = 0;
        for (std::size_t k = 0; k + 1 < outline.size(); ++k)
            twiceArea += double(outline[k].x) * outline[k + 1].y - double(outline[k + 1].x) * outline[k].y;
        const double outward = twiceArea > 0 ? 1.0 : -1.0;  // clockwise on screen (y grows downwards)
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selected(canvas_.dc(), pen.get());
        for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
            const POINT a = outline[k], b = outline[k + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
            if (length == 0) continue;
            const double nx = outward * dy / length, ny = outward * -dx / length;
            const Facing edgeFacing = nx + ny < 0 ? Facing::UpLeft : Facing::DownRight;
            if (facing && edgeFacing != *facing) continue;
            const POINT from = P(a.x - nx * inset, a.y - ny * inset), to = P(b.x - nx * inset, b.y - ny * inset);
            MoveToEx(canvas_.dc(), from.x, from.y, nullptr);
            LineTo(canvas_.dc(), to.x, to.y);
        }
    }

    // The rounded rectangle's edges: straight parts from (10, 0) to (W-8, 0)
    // and from (0, 10) to (0, H-10), quarter arcs in 17 x 17 boxes. The
    // The outline's box ends at W-1 and H-1, so the lower and right edges
    // are measured from there.
    void RoundedStroke(ColourValue colour, Facing facing, int k) {
        const int W = width_, H = height_;
        if (facing == Facing::UpLeft) {
            Stroke(colour, {{10, k}, {W - 8, k}});
            Stroke(colour, {{k, 10}, {k, H - 10}});
            StrokeArc(colour, k, k, k + 17, k + 17, {k + 9, k}, {k, k + 9});
        } else {
            const int right = W - 1 - k, bottom = H - 1 - k;
            Stroke(colour, {{10, bottom}, {W - 8, bottom}});
            Stroke(colour, {{right, 10}, {right, H - 10}});
            StrokeArc(colour, right - 16, bottom - 16, right + 1, bottom + 1, {right - 8, bottom}, {right, bottom - 8});
        }
    }

    void RoundedEdges() {
        const int W = width_, H = height_;
        switch (props_.buttonStyle) {
        case ButtonStyle::kRaised3D:
            if (state_.pressed) {
                RoundedStroke(kSystemDarkShadow3D, Facing::UpLeft, 0);
                RoundedStroke(kSystemButtonShadow, Facing::UpLeft, 1);
            } else {
                StrokeRoundRect(kSystemButtonShadow, 0, 0, W - 2, H - 2, 15);
                RoundedStroke(kSystemHighlight3D, Facing::UpLeft, 0);
            }
            return;
        case ButtonStyle::kEtched:
            if (!surface_.enabled) return;
            StrokeRoundRect(kSystemButtonShadow, 0, 0, W - 2, H - 2, 16);
            StrokeRoundRect(kSystemHighlight3D, 1, 1, W - 1, H - 1, 16);
            return;
        case ButtonStyle::kGlass:
            GlassEdge([&](ColourValue colour) { StrokeRoundRect(colour, 1, 1, W - 2, H - 2, 14); });
            return;
        case ButtonStyle::kFlatHighlight:
        case ButtonStyle::kHoverEdge:
        case ButtonStyle::kHoverGradient:
        case ButtonStyle::kWarmEdge:
        case ButtonStyle::kWhiteFade:
            for (const EdgeStroke& stroke : EdgeStrokes()) RoundedStroke(stroke.colour, stroke.facing, stroke.inset);
            return;
        }
    }

    // Focus dots: the focus outline, in the current drawing colour, becomes
    // a dotted line on a checkerboard of odd-odd and even-even positions.
    void PaintFocusDots() {
        if (!ShowsFocusOutline()) return;
        FinishGdiDrawing();
        for (int j = 2; j <= height_ - 2; ++j)
            for (int i = 2; i <= width_ - 2; ++i) {
                const bool odd = i % 2 == 1 && j % 2 == 1, even = i % 2 == 0 && j % 2 == 0;
                const bool inside = odd ? i >= 3 && i <= width_ - 3 && j >= 3 && j <= height_ - 3 : even;
                if (!inside || !canvas_.Contains(i, j)) continue;
                if (PixelIs(canvas_.Pixel(i, j), surface_.drawColour)) canvas_.SetPixel(i, j, kBlack);
            }
    }

    void PaintCaptionFocusBox() {
        if (props_.buttonStyle != ButtonStyle::kEtched || props_.caption.empty() || !props_.focusRect || !state_.hasFocus) return;
        const FaceBox& box = state_.captionBox;
        const int left = box.x - 3, top = box.y - 2, right = box.x + box.width + 2, bottom = box.y + box.height + 2;
        Stroke(kCaptionFocusBox, {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
    }

    void PaintDropDownMarker() {
        if (props_.dropDown == DropDown::kNone) return;
        int left = 0, top = 0;
        if (props_.dropDown == DropDown::kLeft || props_.dropDown == DropDown::kRight) {
            left = props_.dropDown == DropDown::kLeft ? 2 : width_ - 21;
            top = Round(height_ / 2.0 - 8);
        }
        // Two stacked downward chevrons, each two pixels thick.
        Stroke(kBlack, {{left + 6, top + 5}, {left + 9, top + 8}, {left + 13, top + 4}});
        Stroke(kBlack, {{left + 7, top + 5}, {left + 9, top + 7}, {left + 12, top + 4}});
        Stroke(kBlack, {{left + 6, top + 9}, {left + 9, top + 12}, {left + 13, top + 8}});
        Stroke(kBlack, {{left + 7, top + 9}, {left + 9, top + 11}, {left + 12, top + 8}});
    }

    Canvas& canvas_;
    const ShapeButtonProperties& props_;
    // What the repaint changes, given back to the button when it is done.
    ShapeButtonState state_;
    ShapeButtonSurface surface_;
    struct {
        ColourValue idle, hover, pressed;
    } borders_;
    const Canvas* backdrop_;
    const int width_, height_;
    COLORREF c0_ = 0, c1_ = 0;
    std::vector<int> advances_;  // of the caption's characters
};

}  // namespace

SIZE ShapeButtonFaceSize(ButtonShape buttonShape, int width, int height) {
    SIZE size{std::max(width, kMinimumSide), std::max(height, kMinimumSide)};
    if (buttonShape != ButtonShape::kRectangle && buttonShape != ButtonShape::kRoundedRectangle) size.cy = size.cx;
    return size;
}

bool ShapeButtonWantsHand(const ShapeButtonProperties& properties, const ShapeButtonState& state) {
    return properties.handPointer && ((!state.pressed && state.hovered) || state.hasFocus);
}

ShapeButtonPaint PaintShapeButton(Canvas& canvas, const ShapeButtonProperties& properties,
                                  const ShapeButtonState& state, const ShapeButtonSurface& surface,
                                  const Canvas* backdrop) {
    return FacePainter(canvas, properties, state, surface, backdrop).Paint();
}

FaceRegion ApplyShapeButtonPaint(ShapeButtonPaint paint, ShapeButtonProperties& properties, ShapeButtonState& state,
                                 ShapeButtonSurface& surface) {
    state.pressed = paint.pressed;
    state.captionBox = paint.captionBox;
    state.pictureBox = paint.pictureBox;
    properties.borderColor = paint.borderColor;
    properties.borderColorHover = paint.borderColorHover;
    properties.borderColorPressed = paint.borderColorPressed;
    surface = paint.surface;
    return std::move(paint.region);
}

}  // namespace quorvane
