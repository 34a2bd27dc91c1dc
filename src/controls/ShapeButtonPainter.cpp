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

static_assert(std::size(shapes::kPolygonShapes) == ButtonShape::kArrowDown - ButtonShape::kDiamond + 1);

// The points of a polygon shape (ShapeButtonShapes.h) on a face of W x H.
ShapePoints PolygonShape(int shape, double W, double H) {
    if (shape < ButtonShape::kDiamond || shape > ButtonShape::kArrowDown) return {};
    const shapes::PolygonShape& data = shapes::kPolygonShapes[shape - ButtonShape::kDiamond];
    const auto points = [&](const shapes::PointList& list) {
        std::vector<POINT> placed;
        for (std::size_t i = 0; i < list.count; ++i) placed.push_back(P(list.points[i].x.Of(W), list.points[i].y.Of(H)));
        return placed;
    };
    return {points(data.region), points(data.outline), points(data.focus)};
}

// Shapes that point up or down take the style's bands across instead of down.
bool PointsUpOrDown(int shape) {
    return shape == ButtonShape::kTriangleUp || shape == ButtonShape::kTriangleDown || shape == ButtonShape::kArrowUp ||
           shape == ButtonShape::kArrowDown;
}

class FacePainter {
public:
    FacePainter(Canvas& canvas, const ShapeButtonProperties& p, const ShapeButtonState& s,
                const ShapeButtonSurface& f, const Canvas* backdrop)
        : c_(canvas), p_(p), s_(s), f_(f), borders_{p.borderColor, p.borderColorHover, p.borderColorPressed},
          backdrop_(backdrop), W_(canvas.width()), H_(canvas.height()) {}

    ShapeButtonPaint Paint() {
        ClearSurface();
        if (p_.buttonType == ButtonType::kToggleButton && p_.value) s_.pressed = true;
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
        c_.Flush();
        return {std::move(region), s_.pressed, s_.captionBox, s_.pictureBox,
                borders_.idle, borders_.hover, borders_.pressed, f_};
    }

private:
    // ---- Drawing primitives ----------------------------------------------

    void Pixels() { c_.Flush(); }

    // A gradient over the whole other dimension between two coordinates, the
    // colour of each end applying at its own coordinate whichever way round
    // they lie. Channels interpolate in 16 bits (the 8-bit value in the high
    // byte) and keep the high byte, as the platform's GradientFill does.
    void Gradient(bool horizontal, COLORREF c0, double at0, COLORREF c1, double at1) {
        const int p0 = Round(at0), p1 = Round(at1);
        if (p0 == p1) return;
        Pixels();
        const int extent = horizontal ? W_ : H_;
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
                for (int y = 0; y < H_; ++y) c_.SetPixel(at, y, colour);
            else
                for (int x = 0; x < W_; ++x) c_.SetPixel(x, at, colour);
        }
    }

    // A polyline in one colour, which becomes the drawing colour. Like the
    // platform's LineTo, the last point itself is not drawn: closed paths
    // end where they began.
    void Stroke(ColourValue colour, const std::vector<POINT>& points) {
        f_.drawColour = colour;
        if (points.size() < 2) return;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selected(c_.dc(), pen.get());
        Polyline(c_.dc(), points.data(), static_cast<int>(points.size()));
    }
    // A rounded outline through both corners given: the box from (left, top)
    // to (right, bottom) includes its right column and bottom row, where the
    // platform's RoundRect stops one short of them.
    void StrokeRoundRect(ColourValue colour, int left, int top, int right, int bottom, int corner) {
        f_.drawColour = colour;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selectedPen(c_.dc(), pen.get());
        const gdi::Selection selectedBrush(c_.dc(), GetStockObject(NULL_BRUSH));
        RoundRect(c_.dc(), left, top, right + 1, bottom + 1, corner, corner);
    }
    void StrokePolygon(ColourValue colour, const std::vector<POINT>& points) {
        f_.drawColour = colour;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selectedPen(c_.dc(), pen.get());
        const gdi::Selection selectedBrush(c_.dc(), GetStockObject(NULL_BRUSH));
        Polygon(c_.dc(), points.data(), static_cast<int>(points.size()));
    }
    // A quarter arc in a square box, drawn counter-clockwise from one point to the other.
    void StrokeArc(ColourValue colour, int left, int top, int right, int bottom, POINT from, POINT to) {
        f_.drawColour = colour;
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selected(c_.dc(), pen.get());
        Arc(c_.dc(), left, top, right, bottom, from.x, from.y, to.x, to.y);
    }
    // The caption with its characters at the advances it was measured with,
    // so that what is drawn is as wide as the measured cw it was placed by.
    // (Some rasterisers space the glyphs of small sizes by their bitmaps'
    // own widths while reporting the outline's: Wine's Tahoma at 8.25 points
    // drew "Buscar" 31 pixels wide where it measured 36.)
    void Text(ColourValue colour, int x, int y) {
        f_.drawColour = colour;
        SetTextColor(c_.dc(), ResolveColour(colour));
        ExtTextOutW(c_.dc(), x, y, 0, nullptr, p_.caption.c_str(), static_cast<UINT>(p_.caption.size()),
                    advances_.empty() ? nullptr : advances_.data());
    }

    // ---- Steps ------------------------------------------------------------

    void ClearSurface() { c_.Fill(ResolveColour(f_.backColour)); }

    void ComputeColourPair() {
        c0_ = ResolveColour(p_.backColor);
        c1_ = ResolveColour(s_.pressed ? p_.backColorPressed : s_.hovered ? p_.backColorHover : p_.backColorPressed);
    }

    void PaintBackground() {
        const double W = W_, H = H_;
        switch (p_.buttonStyleColors) {
        case ButtonStyleColors::kTransparent:
            f_.transparent = true;
            if (backdrop_) BitBlt(c_.dc(), 0, 0, W_, H_, backdrop_->dc(), 0, 0, SRCCOPY);
            return;
        case ButtonStyleColors::kSolid:
            f_.transparent = false;
            f_.backColour = s_.pressed ? p_.backColorPressed : s_.hovered ? p_.backColorHover : p_.backColor;
            c_.Fill(ResolveColour(f_.backColour));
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
        default: return;  // neither style nor fill changes
        }
    }
    void Opaque() { f_.transparent = false; }

    void SetBorders(ColourValue idle, ColourValue hover, ColourValue pressed) {
        borders_ = {idle, hover, pressed};
    }

    void PaintStyleOverlay() {
        const double W = W_, H = H_;
        const bool overlay = p_.buttonStyleColors != ButtonStyleColors::kTransparent, enabled = f_.enabled;
        switch (p_.buttonStyle) {
        case ButtonStyle::kRaised3D:
        case ButtonStyle::kFlatHighlight:
            SetBorders(kSystemDarkShadow3D, kSystemDarkShadow3D, kSystemHighlight3D);
            return;
        case ButtonStyle::kHoverEdge: SetBorders(p_.backColor, kSystemDarkShadow3D, kSystemHighlight3D); return;
        case ButtonStyle::kEtched: SetBorders(kSystemButtonShadow, kSystemButtonShadow, kSystemButtonShadow); return;
        case ButtonStyle::kHoverGradient:
            SetBorders(kSystemButtonFace, 0, 0);
            if (!overlay) return;
            if (s_.pressed) Gradient(false, 0xA57F71, H, ResolveColour(p_.backColorPressed), 0);
            else if (s_.hovered) Gradient(false, 0xAC9891, H, ResolveColour(p_.backColorHover), 0);
            else Gradient(false, ResolveColour(p_.backColor), H, ResolveColour(p_.backColor), 0);
            return;
        case ButtonStyle::kWarmEdge:
            SetBorders(0, 0, 0);
            if (!overlay) return;
            if (!enabled) {
                Gradient(false, 0xDBE7E7, H, 0xDBE7E7, 0);
                borders_.idle = 0x8DABAB;
            } else {
                Gradient(false, ResolveColour(p_.backColor), H,
                         s_.pressed ? COLORREF(0xE0E6E6) : ResolveColour(p_.backColorPressed), 0);
            }
            return;
        case ButtonStyle::kGlass:
        case ButtonStyle::kWhiteFade: {
            const bool glass = p_.buttonStyle == ButtonStyle::kGlass;
            if (glass) SetBorders(0x8F8F8E, 0xB17F3C, 0x5C411D);
            else SetBorders(p_.backColor, p_.backColorHover, p_.backColorPressed);
            if (!overlay) return;
            COLORREF S, L = 0xFFFFFF;
            if (!enabled) {
                S = glass ? 0xF0F0F0 : 0xA4B6B7;
                if (glass) L = 0xF4F4F4;
                borders_.idle = glass ? 0xB5B2AD : 0xA4B6B7;
            } else if (s_.pressed) {
                S = ResolveColour(p_.backColorPressed);
                if (glass) L = 0xF8ECD5;
            } else if (s_.hovered) {
                S = ResolveColour(p_.backColorHover);
                if (glass) L = 0xFEFCF7;
            } else {
                S = ResolveColour(p_.backColor);
                if (glass) L = 0xEFEFEF;
            }
            const bool across = PointsUpOrDown(p_.buttonShape);
            const double E = across ? W : H;
            // The second band overpaints the first where they overlap, which
            // leaves the seam at the middle that gives the glass its look.
            if (glass) {
                Gradient(across, L, 0, S, E / 1.5);
                Gradient(across, S, E / 2, L, E + 25);
            } else {
                Gradient(across, S, E, L, -E / 6);
                Gradient(across, S, E / 2, L, E / 3 + E);
            }
            return;
        }
        default: return;
        }
    }

    // Alignment table shared by the picture (margin 4) and the caption (margin 5).
    // (W - w) / W + margin for Top and Left is deliberate: it lands 4 or 5
    // pixels from the edge.
    bool Place(int alignment, int w, int h, int margin, int& x, int& y) const {
        const double W = W_, H = H_;
        switch (alignment) {
        case Alignment::kTop: x = Round((W - w) / 2), y = Round((H - h) / H + margin); return true;
        case Alignment::kLeft: x = Round((W - w) / W + margin), y = Round((H - h) / 2); return true;
        case Alignment::kCenter: x = Round((W - w) / 2), y = Round((H - h) / 2); return true;
        case Alignment::kRight: x = W_ - w - 5, y = Round((H - h) / 2); return true;
        case Alignment::kBottom: x = Round((W - w) / 2), y = H_ - h - 5; return true;
        default: return false;
        }
    }

    void PaintPicture() {
        FaceBox& box = s_.pictureBox;
        if (!p_.picture) {
            box.width = box.height = 0;
            return;
        }
        box.width = p_.picture->width();
        box.height = p_.picture->height();
        Place(p_.pictureAlignment, box.width, box.height, 4, box.x, box.y);
        const int x = box.x, y = box.y;
        if (!f_.enabled) {
            p_.picture->Draw(c_.dc(), x, y);
            GreyPictureBox([](COLORREF pixel) {
                // The colour value divided by 65536, rounded, low 8 bits kept.
                const int g = static_cast<int>(std::nearbyint(double(pixel) / 65536.0)) & 0xFF;
                return RGB(g, g, g);
            });
            return;
        }
        if (s_.pressed) {
            p_.picture->Draw(c_.dc(), x + 1, y + 1);
        } else if (s_.hovered) {
            p_.picture->Draw(c_.dc(), x, y);
            if (p_.buttonStyle == ButtonStyle::kHoverGradient) p_.picture->Draw(c_.dc(), x - 1, y - 1);
        } else {
            p_.picture->Draw(c_.dc(), x, y);
            if (p_.pictureGray) GreyPictureBox([](COLORREF pixel) { return RGB(GetRValue(pixel), GetRValue(pixel), GetRValue(pixel)); });
        }
    }

    // Every pixel of the picture's box, its right and bottom edge included,
    // that differs from BackColor as stored (a system colour differs from
    // every pixel).
    template <class Grey>
    void GreyPictureBox(Grey grey) {
        Pixels();
        const FaceBox& box = s_.pictureBox;
        for (int j = std::max(box.y, 0); j <= std::min(box.y + box.height, H_ - 1); ++j)
            for (int i = std::max(box.x, 0); i <= std::min(box.x + box.width, W_ - 1); ++i) {
                const COLORREF pixel = c_.Pixel(i, j);
                if (!PixelIs(pixel, p_.backColor)) c_.SetPixel(i, j, grey(pixel));
            }
    }

    void PaintCaption() {
        FaceBox& box = s_.captionBox;
        const gdi::Selection font(c_.dc(), f_.font);
        SIZE extent{};
        GetTextExtentPoint32W(c_.dc(), p_.caption.c_str(), static_cast<int>(p_.caption.size()), &extent);
        box.width = extent.cx;
        box.height = extent.cy;
        MeasureAdvances();
        Place(p_.captionAlignment, box.width, box.height, 5, box.x, box.y);
        const int x = box.x, y = box.y;
        SetBkMode(c_.dc(), TRANSPARENT);

        if (!f_.enabled) {
            const int style = p_.buttonStyle;
            if (style == ButtonStyle::kEtched || style == ButtonStyle::kWarmEdge || style == ButtonStyle::kGlass ||
                style == ButtonStyle::kWhiteFade) {
                Text(kSystemButtonShadow, x, y);
            } else {
                Text(kSystemHighlight3D, x + 1, y + 1);
                Text(kSystemButtonShadow, x, y);
            }
            return;
        }
        const ColourValue T = s_.pressed ? p_.foreColorPressed : s_.hovered ? p_.foreColorHover : p_.foreColor;
        const ColourValue E = p_.effectColor;
        const int d = s_.pressed ? 1 : 0;
        switch (p_.captionEffect) {
        case CaptionEffect::kNone: Text(T, x + d, y + d); return;
        case CaptionEffect::kEmbossed:
            if (s_.pressed) Text(E, x, y), Text(T, x + 1, y + 1);
            else Text(E, x - 1, y - 1), Text(T, x, y);
            return;
        case CaptionEffect::kShadowed:
            if (s_.pressed) Text(E, x + 2, y + 2), Text(T, x + 1, y + 1);
            else Text(E, x + 1, y + 1), Text(T, x, y);
            return;
        case CaptionEffect::kOutlined:
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) Text(E, x + i + d, y + j + d);
            Text(T, x + d, y + d);
            return;
        default: return;  // no caption
        }
    }

    // Each character's advance in the selected font, from the same
    // measurement as the caption's width (the last partial extent is cw).
    void MeasureAdvances() {
        const int n = static_cast<int>(p_.caption.size());
        std::vector<int> ends(static_cast<std::size_t>(n));
        advances_.clear();
        int fit = 0;
        SIZE total{};
        if (n == 0 || !GetTextExtentExPointW(c_.dc(), p_.caption.c_str(), n, INT_MAX, &fit, ends.data(), &total) ||
            fit != n)
            return;  // drawn at the font's own spacing
        advances_.resize(ends.size());
        for (int i = 0; i < n; ++i) advances_[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
    }

    void RecolourCaption() {
        if (p_.captionStyle != CaptionStyle::kGradientAcross && p_.captionStyle != CaptionStyle::kGradientDown) return;
        const COLORREF F = ResolveColour(p_.foreColor);
        const COLORREF P = ResolveColour(s_.pressed ? p_.foreColorPressed : s_.hovered ? p_.foreColorHover
                                                                                      : p_.foreColorPressed);
        const bool across = p_.captionStyle == CaptionStyle::kGradientAcross;
        auto mix = [](int from, int to, double t) { return std::clamp(Round(from + (to - from) * t), 0, 255); };
        Pixels();
        const FaceBox& box = s_.captionBox;
        for (int j = std::max(box.y, 0); j <= std::min(box.y + box.height, H_ - 1); ++j)
            for (int i = std::max(box.x, 0); i <= std::min(box.x + box.width, W_ - 1); ++i) {
                if (!PixelIs(c_.Pixel(i, j), f_.drawColour)) continue;
                // Across: F at the face's left edge, P at its right. Down: P at the top, F at the bottom.
                const COLORREF a = across ? F : P, b = across ? P : F;
                const double t = across ? double(i) / W_ : double(j) / H_;
                c_.SetPixel(i, j, RGB(mix(GetRValue(a), GetRValue(b), t), mix(GetGValue(a), GetGValue(b), t),
                                      mix(GetBValue(a), GetBValue(b), t)));
            }
    }

    void ChooseOutlineColour() {
        f_.maskColour = f_.backColour;
        f_.drawColour = s_.pressed ? borders_.pressed : s_.hovered ? borders_.hover : borders_.idle;
    }

    bool ShowsFocusOutline() const {
        const int style = p_.buttonStyle;
        return style != ButtonStyle::kEtched && style != ButtonStyle::kWarmEdge && style != ButtonStyle::kGlass &&
               p_.focusRect && s_.hasFocus;
    }

    FaceRegion PaintShape() {
        const int shape = p_.buttonShape;
        FaceRegion region;
        if (shape < ButtonShape::kRectangle || shape > ButtonShape::kArrowDown)
            return region;  // nothing drawn, region left alone
        const ColourValue outline = f_.drawColour;
        const int W = W_, H = H_;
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
        const int W = W_, H = H_;
        const bool pressed = s_.pressed, hovered = s_.hovered;
        switch (p_.buttonStyle) {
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
            if (!f_.enabled) return;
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
        default: return;  // HoverGradient and WhiteFade have none
        }
    }

    // WarmEdge's five colours when hovered, or when idle with focus shown.
    const ColourValue* WarmEdgeColours() const {
        static constexpr ColourValue hovered[5] = {0x109ADC, 0x31B2F0, 0x90D6F7, 0xCEF3FF, 0x8CDBFF};
        static constexpr ColourValue focused[5] = {0xD98D59, 0xE2A981, 0xF0D1B5, 0xF7D7BD, 0xFFE7CE};
        if (s_.hovered) return hovered;
        if (p_.focusRect && s_.hasFocus) return focused;
        return nullptr;
    }

    template <class Draw>
    void GlassEdge(Draw draw) {
        draw(s_.pressed ? ColourValue(0xCFB073) : ColourValue(0xFFFFFF));
        if (!s_.pressed && p_.focusRect && s_.hasFocus) draw(0xFECC04);
    }

    // The same styles on the other shapes, as strokes along the outline: the
    // light colours on edges that face up or left, the shading on edges
    // that face down or right, at the rectangle's insets.
    std::vector<EdgeStroke> EdgeStrokes() const {
        const bool pressed = s_.pressed, hovered = s_.hovered;
        switch (p_.buttonStyle) {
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
            if (!f_.enabled) return {};
            return {{kSystemButtonShadow, Facing::DownRight, 1}, {kSystemHighlight3D, Facing::UpLeft, 1},
                    {kSystemHighlight3D, Facing::DownRight, 0}};
        case ButtonStyle::kWarmEdge: {
            if (pressed) return {{kSystemHighlight3D, Facing::DownRight, 2}};
            const ColourValue* c = WarmEdgeColours();
            if (!c) return {};
            // In the rectangle's order and at its insets.
            return {{c[0], Facing::DownRight, 1}, {c[1], Facing::UpLeft, 1}, {c[1], Facing::DownRight, 2},
                    {c[2], Facing::UpLeft, 2},    {c[3], Facing::UpLeft, 1}, {c[4], Facing::UpLeft, 2}};
        }
        default: return {};
        }
    }

    void PolygonEdges(const std::vector<POINT>& outline) {
        if (p_.buttonStyle == ButtonStyle::kGlass) {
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
        f_.drawColour = colour;
        if (outline.size() < 4) return;  // closed: the first point again at the end
        double twiceArea = 0;
        for (std::size_t k = 0; k + 1 < outline.size(); ++k)
            twiceArea += double(outline[k].x) * outline[k + 1].y - double(outline[k + 1].x) * outline[k].y;
        const double outward = twiceArea > 0 ? 1.0 : -1.0;  // clockwise on screen (y grows downwards)
        const gdi::Pen pen(CreatePen(PS_SOLID, 1, ResolveColour(colour)));
        const gdi::Selection selected(c_.dc(), pen.get());
        for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
            const POINT a = outline[k], b = outline[k + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
            if (length == 0) continue;
            const double nx = outward * dy / length, ny = outward * -dx / length;
            const Facing edgeFacing = nx + ny < 0 ? Facing::UpLeft : Facing::DownRight;
            if (facing && edgeFacing != *facing) continue;
            const POINT from = P(a.x - nx * inset, a.y - ny * inset), to = P(b.x - nx * inset, b.y - ny * inset);
            MoveToEx(c_.dc(), from.x, from.y, nullptr);
            LineTo(c_.dc(), to.x, to.y);
        }
    }

    // The rounded rectangle's edges: straight parts from (10, 0) to (W-8, 0)
    // and from (0, 10) to (0, H-10), quarter arcs in 17 x 17 boxes. The
    // The outline's box ends at W-1 and H-1, so the lower and right edges
    // are measured from there.
    void RoundedStroke(ColourValue colour, Facing facing, int k) {
        const int W = W_, H = H_;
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
        const int W = W_, H = H_;
        switch (p_.buttonStyle) {
        case ButtonStyle::kRaised3D:
            if (s_.pressed) {
                RoundedStroke(kSystemDarkShadow3D, Facing::UpLeft, 0);
                RoundedStroke(kSystemButtonShadow, Facing::UpLeft, 1);
            } else {
                StrokeRoundRect(kSystemButtonShadow, 0, 0, W - 2, H - 2, 15);
                RoundedStroke(kSystemHighlight3D, Facing::UpLeft, 0);
            }
            return;
        case ButtonStyle::kEtched:
            if (!f_.enabled) return;
            StrokeRoundRect(kSystemButtonShadow, 0, 0, W - 2, H - 2, 16);
            StrokeRoundRect(kSystemHighlight3D, 1, 1, W - 1, H - 1, 16);
            return;
        case ButtonStyle::kGlass:
            GlassEdge([&](ColourValue colour) { StrokeRoundRect(colour, 1, 1, W - 2, H - 2, 14); });
            return;
        default:
            for (const EdgeStroke& stroke : EdgeStrokes()) RoundedStroke(stroke.colour, stroke.facing, stroke.inset);
            return;
        }
    }

    // Focus dots: the focus outline, in the current drawing colour, becomes
    // a dotted line on a checkerboard of odd-odd and even-even positions.
    void PaintFocusDots() {
        if (!ShowsFocusOutline()) return;
        Pixels();
        for (int j = 2; j <= H_ - 2; ++j)
            for (int i = 2; i <= W_ - 2; ++i) {
                const bool odd = i % 2 == 1 && j % 2 == 1, even = i % 2 == 0 && j % 2 == 0;
                const bool inside = odd ? i >= 3 && i <= W_ - 3 && j >= 3 && j <= H_ - 3 : even;
                if (!inside || !c_.Contains(i, j)) continue;
                if (PixelIs(c_.Pixel(i, j), f_.drawColour)) c_.SetPixel(i, j, kBlack);
            }
    }

    void PaintCaptionFocusBox() {
        if (p_.buttonStyle != ButtonStyle::kEtched || p_.caption.empty() || !p_.focusRect || !s_.hasFocus) return;
        const FaceBox& b = s_.captionBox;
        const int left = b.x - 3, top = b.y - 2, right = b.x + b.width + 2, bottom = b.y + b.height + 2;
        Stroke(kCaptionFocusBox, {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
    }

    void PaintDropDownMarker() {
        if (p_.dropDown == DropDown::kNone) return;
        int a = 0, b = 0;
        if (p_.dropDown == DropDown::kLeft || p_.dropDown == DropDown::kRight) {
            a = p_.dropDown == DropDown::kLeft ? 2 : W_ - 21;
            b = Round(H_ / 2.0 - 8);
        }
        // Two stacked downward chevrons, each two pixels thick.
        Stroke(kBlack, {{a + 6, b + 5}, {a + 9, b + 8}, {a + 13, b + 4}});
        Stroke(kBlack, {{a + 7, b + 5}, {a + 9, b + 7}, {a + 12, b + 4}});
        Stroke(kBlack, {{a + 6, b + 9}, {a + 9, b + 12}, {a + 13, b + 8}});
        Stroke(kBlack, {{a + 7, b + 9}, {a + 9, b + 11}, {a + 12, b + 8}});
    }

    Canvas& c_;
    const ShapeButtonProperties& p_;
    // What the repaint changes, given back to the button when it is done.
    ShapeButtonState s_;
    ShapeButtonSurface f_;
    struct {
        ColourValue idle, hover, pressed;
    } borders_;
    const Canvas* backdrop_;
    const int W_, H_;
    COLORREF c0_ = 0, c1_ = 0;
    std::vector<int> advances_;  // of the caption's characters
};

}  // namespace

SIZE ShapeButtonFaceSize(int buttonShape, int width, int height) {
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
