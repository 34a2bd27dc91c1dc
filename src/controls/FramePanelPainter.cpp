/*
 * Paints a frame panel's whole face onto a Canvas in one pass. PaintFramePanel builds a
 * short-lived PanelPainter over the canvas, the settings, the working colours and a font. Paint
 * clears the face, measures the caption, picks the enabled or disabled colour set, then draws the
 * style's frame and header, the icon place, the caption and the icon. The result is a PanelFace
 * holding the window region, the caption rectangle, the caption as shown and the icon position.
 * The frame colour drawn is written back into working as lastFrame. ComputeThemeColours and
 * PanelTextFormat fill working_ for the panel between redraws.
 */
#include "controls/FramePanelPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {
using namespace frame_panel;
namespace {

// The fixed layout: margin, spacing and the header's inset.
constexpr int kMargin = 3, kSpacing = 6, kHeaderInset = 15;
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0;

// Every division and scaled value is rounded to the nearest integer, ties to even.
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }

// Only the low 24 bits are kept, so -1, the colour that names nothing, draws as 0xFFFFFF.
COLORREF Rgb(PanelColour colour) { return static_cast<COLORREF>(colour) & 0xFFFFFF; }

// Each channel is the average of the two, with ties rounded to even: 1 and 2 give 1.5, which
// becomes 2, while 0 and 1 give 0.5, which becomes 0.
COLORREF Blend(COLORREF a, COLORREF b) {
    return RGB(Round((GetRValue(a) + GetRValue(b)) / 2.0), Round((GetGValue(a) + GetGValue(b)) / 2.0),
               Round((GetBValue(a) + GetBValue(b)) / 2.0));
}

// `from` moved towards `to` by step / steps, per channel; the product is
// formed before dividing so that exact halves round to even.
COLORREF Mix(COLORREF from, COLORREF to, int step, int steps) {
    auto channel = [=](int a, int b) {
        // For example, from 0 towards 255 at step 1 of 2 gives 127.5, which rounds to 128. The
        // clamp keeps steps past the end inside a byte.
        return std::clamp(Round(a + double((b - a) * step) / steps), 0, 255);
    };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

class PanelPainter {
public:
    // corner_ is the rounding diameter for boxes. mirror_ is the divisor that places the turning
    // line of the mirrored gradients.
    PanelPainter(Canvas& canvas, const FramePanelProperties& p, FramePanelWorking& w, HFONT font)
        : canvas_(canvas), props_(p), working_(w), font_(font), width_(canvas.width()), height_(canvas.height()),
          corner_(p.style == Style::kRoundedPanel ? 9 : 10), mirror_(p.style == Style::kRoundedPanel ? 2.03 : 2.01) {}

    PanelFace Paint() {
        // 1. The whole face, cleared to the background colour.
        face_.region.Reset(CreateRectRgn(0, 0, width_, height_));
        canvas_.Fill(Rgb(props_.backColor));
        // The panel font stays selected for the rest of Paint, so measuring and drawing the
        // caption both use it.
        const gdi::Selection font(canvas_.dc(), font_);
        // 2. The caption's size; h is half its height.
        if (!props_.caption.empty()) {
            SIZE extent{};
            GetTextExtentPoint32W(canvas_.dc(), props_.caption.c_str(), static_cast<int>(props_.caption.size()), &extent);
            captionWidth_ = extent.cx, captionHeight_ = extent.cy;
            // For example, a caption 13 pixels high gives a half of 6.5, which rounds to 6.
            halfCaption_ = Round(captionHeight_ / 2.0);
        }
        // 3. The colours of the state.
        if (props_.enabled) {
            // The enabled set comes straight from the settings and the theme colours worked out
            // earlier.
            set_ = {props_.frameColor, props_.textBoxColor, props_.fillColor, working_.themeFrom, working_.themeTo, working_.themeDark};
        } else {
            set_ = working_.disabled;
        }
        // The custom theme outlines in the frame colour, and every other theme in its dark colour.
        themeOutline_ = Rgb(props_.themeColor == ThemeColor::kCustom ? set_.frame : set_.dark);
        // 4. The style's frame and header.
        PaintStyle();
        // This is recorded after the styles are drawn. A later ComputeThemeColours for the custom
        // theme uses it as the dark colour.
        working_.lastFrame = set_.frame;
        // 5 to 7. Icon place, caption, icon.
        PlaceIcon();
        PaintCaption();
        PaintIcon();
        canvas_.Flush();
        return std::move(face_);
    }

private:
    // ---- Primitives -------------------------------------------------------

    // Lines and boxes include both of their end points, so that a box from
    // (0, 0) to (W-1, H-1) covers the whole face; the platform's LineTo,
    // Rectangle and RoundRect stop one pixel short of the second point.
    void Line(int x1, int y1, int x2, int y2, COLORREF colour) {
        const gdi::Selection pen(canvas_.dc(), GetStockObject(DC_PEN));
        SetDCPenColor(canvas_.dc(), colour);
        MoveToEx(canvas_.dc(), x1, y1, nullptr);
        LineTo(canvas_.dc(), x2, y2);
        // LineTo leaves out the last point, so it is set here. A line from x 0 to 9 covers 10
        // pixels, and an end point outside the canvas is skipped.
        if (canvas_.Contains(x2, y2)) SetPixel(canvas_.dc(), x2, y2, colour);
    }

    // filled false selects the null brush, so only the outline is drawn over what is already
    // there.
    void Box(int l, int t, int r, int b, bool rounded, int corner, COLORREF fill, COLORREF line, bool filled) {
        const gdi::Selection pen(canvas_.dc(), GetStockObject(DC_PEN));
        const gdi::Selection brush(canvas_.dc(), GetStockObject(filled ? DC_BRUSH : NULL_BRUSH));
        SetDCPenColor(canvas_.dc(), line);
        SetDCBrushColor(canvas_.dc(), fill);
        if (rounded) RoundRect(canvas_.dc(), l, t, r + 1, b + 1, corner, corner);
        else Rectangle(canvas_.dc(), l, t, r + 1, b + 1);
    }

    // The region of a box from (0, 0) to (W-1, H-1) drawn by Box.
    static HRGN BoxRegion(int W, int H, bool rounded, int corner) {
        // A plain region covers W x H exactly. A rounded one is requested one pixel larger each
        // way than the RoundRect Box draws.
        return rounded ? CreateRoundRectRgn(0, 0, W + 1, H + 1, corner, corner) : CreateRectRgn(0, 0, W, H);
    }

    // Lines one pixel apart from colour b to colour a: mode 0 down (b at the
    // top), mode 1 across (b at the left); modes 2 and 3 run from a to b at
    // 1/f of the way and back to a, down or across.
    void Gradient(int x, int y, int w, int h, COLORREF a, COLORREF b, GradientHeaderStyle mode,
                  const COLORREF* border = nullptr) {
        const bool across = mode == GradientHeaderStyle::kHorizontal || mode == GradientHeaderStyle::kHorizontalMirror;
        const int extent = across ? w : h;
        // For example, an extent of 22 with mirror 2.01 gives 10.945, which rounds to 11.
        const int split = Round(extent / mirror_);
        // Lines run from offset 1 to extent - 1. The edge at offset 0 is left to the border box
        // when one is given.
        for (int i = 1; i < extent; ++i) {
            COLORREF colour;
            // In the plain modes, offsets near 0 are close to b and those near the extent are
            // close to a.
            if (mode == GradientHeaderStyle::kVertical || mode == GradientHeaderStyle::kHorizontal)
                colour = Mix(b, a, i, extent);
            else if (i <= split) colour = split > 0 ? Mix(a, b, i, split) : b;
            else colour = Mix(b, a, i - split, extent - split);
            if (across) Line(x + i, y, x + i, y + h, colour);
            else Line(x, y + i, x + w, y + i, colour);
        }
        if (border) Box(x, y, x + w, y + h, false, 0, 0, *border, false);
    }

    // ---- Step 4: the styles ----------------------------------------------

    void PaintStyle() {
        const int W = width_, H = height_, headerHeight = props_.textBoxHeight;
        const bool round = props_.roundedCorner;
        const COLORREF frame = Rgb(set_.frame), fill = Rgb(set_.fill), textBox = Rgb(set_.textBox);
        const COLORREF from = Rgb(set_.from), to = Rgb(set_.to), dark = Rgb(set_.dark);
        const GradientHeaderStyle headerMode = props_.gradientHeaderStyle;
        switch (props_.style) {
        // The body box starts halfway down the caption, so the caption sits across its top edge.
        case Style::kGroupBox: {
            Box(0, halfCaption_, W - 1, H - 1, round, corner_, fill, frame, true);
            // For example, with W 200 and a caption 50 wide: left gives 15, right gives 200 - 50 -
            // 15 - 6 - 1 = 128, and centred gives 74.5, which rounds to 74.
            const int x = props_.alignment == Alignment::kLeft    ? kHeaderInset
                          : props_.alignment == Alignment::kRight ? W - captionWidth_ - kHeaderInset - kSpacing - 1
                                                        : Round((W - 1 - captionWidth_) / 2.0);
            // The frame's top edge behind the caption, widened by the spacing, is painted over
            // with the fill colour.
            Line(x, halfCaption_, x + captionWidth_ + kSpacing, halfCaption_, fill);
            face_.captionRect = {x + kSpacing / 2, 0, x + captionWidth_ + kSpacing / 2, captionHeight_};
            return;
        }
        case Style::kBandedHeader:
            // halfCaption_ now follows the header height rather than the font.
            halfCaption_ = Round(headerHeight / 2.0);
            Box(0, halfCaption_, W - 1, H - 1, round, corner_, Blend(from, kWhite), themeOutline_, true);
            // The body gradient leaves the bottom fifth of the face alone. With H 200 and a header
            // of 22, it is 200 - 30 - 40 = 130 pixels high.
            Gradient(1, headerHeight + 2 * kMargin, W - 3, Round(H - (headerHeight + 2 * kMargin + 2) - 0.2 * H), Blend(from, kWhite),
                     Blend(to, kWhite), GradientHeaderStyle::kVertical);
            Gradient(0, 0, W - 2, kMargin, to, from, GradientHeaderStyle::kVerticalMirror, &dark);
            if (props_.headerStyle == HeaderStyle::kGradient) Gradient(0, kMargin, W - 2, headerHeight, from, to, headerMode, &dark);
            else Box(0, kMargin, W - 1, headerHeight + kMargin + 2, false, 0, fill, frame, true);
            Gradient(0, headerHeight + kMargin, W - 2, kMargin, to, from, GradientHeaderStyle::kVerticalMirror, &dark);
            face_.captionRect = {kSpacing, kMargin + 1, W - 2 - kSpacing, headerHeight + 2};
            // With a header of 22 and a 16-pixel icon this gives (22 + 6 - 16) / 2 = 6.
            iconY_ = Round((headerHeight + 2 * kMargin - props_.iconSize) / 2.0);
            return;
        case Style::kTextBoxHeader: {
            halfCaption_ = Round(headerHeight / 2.0);
            Box(0, halfCaption_, W - 1, H - 1, round, corner_, fill, frame, true);
            const COLORREF shadow = Blend(fill, 0xA7A7A7);
            if (props_.headerStyle == HeaderStyle::kGradient) {
                // The shadow is drawn only for a value of 1, 2 pixels down and to the right,
                // before the box that covers most of it.
                if (props_.txtBoxShadow == 1)
                    Box(kHeaderInset + 2, 2, W - 1 - kHeaderInset + 2, headerHeight + 2, false, 0, shadow, shadow, true);
                Gradient(kHeaderInset, 0, W - 2 - 2 * kHeaderInset, headerHeight - 1, from, to, headerMode, &frame);
            } else {
                const bool roundBox = props_.roundedCornerTxtBox;
                if (props_.txtBoxShadow == 1)
                    Box(kHeaderInset + 2, 2, W - 1 - kHeaderInset + 2, headerHeight + 2, roundBox, headerHeight, shadow, shadow, true);
                Box(kHeaderInset, 0, W - 1 - kHeaderInset, headerHeight, roundBox, headerHeight, textBox, frame, true);
            }
            // The caption is inset 1.5 spacings inside the text box. The left edge is 15 + 9 = 24.
            face_.captionRect = {Round(kHeaderInset + 1.5 * kSpacing), 0, Round(W - 1 - kHeaderInset - 1.5 * kSpacing), headerHeight - 1};
            iconY_ = Round((headerHeight - props_.iconSize) / 2.0);
            return;
        }
        case Style::kHeaderBar:
            halfCaption_ = Round(headerHeight / 2.0);
            Box(0, halfCaption_, W - 1, H - 1, round, corner_, fill, frame, true);
            if (props_.headerStyle == HeaderStyle::kGradient) Gradient(0, 0, W - 2, headerHeight - 1, from, to, headerMode, &frame);
            else Box(0, 0, W - 1, headerHeight, props_.roundedCornerTxtBox, 10, textBox, frame, true);
            face_.captionRect = {kSpacing, 0, W - kSpacing, headerHeight};
            iconY_ = Round((headerHeight - props_.iconSize) / 2.0);
            return;
        case Style::kGripHeader:
            halfCaption_ = 0;
            // Unlike the other header styles, the box starts at the top, because halfCaption_ is
            // 0.
            Box(0, 0, W - 1, H - 1, round, corner_, Blend(from, kWhite), themeOutline_, true);
            Gradient(1, headerHeight + 2 * kMargin + 1, W - 3, Round(H - (headerHeight + 2 * kMargin + 2) - 0.2 * H), Blend(from, kWhite),
                     Blend(to, kWhite), GradientHeaderStyle::kVertical);
            // A 6-pixel band runs from the theme colour to white, with the grip dots drawn over
            // it.
            Gradient(0, 0, W - 2, 2 * kMargin, from, kWhite, GradientHeaderStyle::kVertical, &dark);
            GripDots(from);
            // Only an enabled plain header is reduced to a separator line. A disabled one gets the
            // gradient in the disabled colours.
            if (props_.headerStyle == HeaderStyle::kPlain && props_.enabled)
                Line(0, headerHeight + 2 * kMargin + 1, W - 2, headerHeight + 2 * kMargin + 1, dark);
            else Gradient(0, 2 * kMargin, W - 2, headerHeight + 1, from, to, headerMode, &dark);
            face_.captionRect = {kSpacing, 2 * kMargin + 2, W - 1 - kSpacing, headerHeight + 6};
            // The icon is centred in the header below the grip band.
            iconY_ = Round((headerHeight - props_.iconSize) / 2.0) + 2 * kMargin;
            return;
        case Style::kSlantedTab:
        case Style::kInsetTab: Tab(props_.style == Style::kInsetTab); return;
        case Style::kEtchedLine: {
            // These system colours are used directly and are not taken from the colour set.
            const COLORREF etch = GetSysColor(props_.enabled ? COLOR_3DDKSHADOW : COLOR_GRAYTEXT);
            Line(0, halfCaption_, W, halfCaption_, etch);
            Line(0, halfCaption_ + 1, W, halfCaption_ + 1, kWhite);
            // For example, with W 200 and a caption 50 wide: left gives 0, right gives 144, and
            // centred gives 75.
            const int x = props_.alignment == Alignment::kLeft    ? 0
                          : props_.alignment == Alignment::kRight ? W - captionWidth_ - kSpacing
                                                              : Round((W - captionWidth_) / 2.0);
            Line(x, halfCaption_, x + captionWidth_ + kSpacing, halfCaption_, fill);
            // The gap is cut through both lines of the etch.
            Line(x, halfCaption_ + 1, x + captionWidth_ + kSpacing, halfCaption_ + 1, fill);
            face_.captionRect = {x + kSpacing / 2, 0, x + captionWidth_ + kSpacing / 2, captionHeight_};
            iconY_ = 0;
            return;
        }
        case Style::kRoundedPanel: {
            halfCaption_ = Round(headerHeight / 2.0);
            // Non-custom themes with a gradient header outline in their dark colour. All other
            // combinations use the frame colour.
            const COLORREF drawing =
                props_.themeColor != ThemeColor::kCustom && props_.headerStyle != HeaderStyle::kPlain ? dark : frame;
            // Only the gradient header fills the whole face. The box after it is then outline
            // only.
            if (props_.headerStyle == HeaderStyle::kGradient) Gradient(0, 0, W, H, from, to, headerMode);
            face_.region.Reset(BoxRegion(W, H, round, corner_));
            // Redraw compares this flag and the size to decide whether the window region must be
            // set again.
            face_.roundedRegion = round;
            Box(0, 0, W - 1, H - 1, round, corner_, fill, drawing, props_.headerStyle != HeaderStyle::kGradient);
            // The rounded box's corners leave a gap the region does not: close it.
            for (const POINT& p : {POINT{0, 4}, POINT{4, 0}, POINT{W - 5, 0}, POINT{W - 1, 4}, POINT{0, H - 5},
                                   POINT{4, H - 1}, POINT{W - 5, H - 1}, POINT{W - 1, H - 5}})
                if (canvas_.Contains(p.x, p.y)) SetPixel(canvas_.dc(), p.x, p.y, drawing);
            // The caption rectangle covers nearly the whole face. PaintCaption word-wraps the
            // caption and centres it both ways.
            face_.captionRect = {kSpacing, 0, W - kSpacing, H - 2};
            iconY_ = Round((H - props_.iconSize) / 2.0);
            return;
        }
        }
        // A stored value out of range: no frame and no header.
    }

    // Nine 2 x 2 dots across the middle of the grip band, each a white dot
    // under a dark one one pixel up and to the left.
    void GripDots(COLORREF from) {
        // The dots sit at (6 - 2) / 2 = 2 within the grip band.
        const int y = Round((2 * kMargin - 2) / 2.0);
        // The dark dots are half black and half the theme colour.
        const COLORREF dark = Blend(kBlack, from);
        for (int k = 0; k <= 8; ++k) {
            // The row starts (width - 34) / 2 from the left. For example, a width of 200 gives 83,
            // and the ninth dot is at 115.
            const int x = Round((width_ - 34) / 2.0) + 4 * k;
            Square(x + 1, y + 1, kWhite);
            Square(x, y, dark);
        }
    }
    void Square(int x, int y, COLORREF colour) {
        const RECT r{x, y, x + 2, y + 2};
        SetDCBrushColor(canvas_.dc(), colour);
        FillRect(canvas_.dc(), &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }

    // SlantedTab and InsetTab: a tab at the top left whose right side slants outwards
    // by half its height, in the text box colour, clipped to the rounded
    // frame. InsetTab insets the tab and sets the body in the text box colour
    // within a margin of fill.
    void Tab(bool inset) {
        const int W = width_, H = height_;
        const bool round = props_.roundedCorner;
        const COLORREF frame = Rgb(set_.frame), fill = Rgb(set_.fill), textBox = Rgb(set_.textBox);
        const int left = inset ? kSpacing : 0;
        // For example, a caption 13 pixels high gives a tab 18 high with a slant of 9.
        const int height = captionHeight_ + 5, slant = Round(height / 2.0);
        // The tab is at least 100 wide, but never wider than the face leaves room for. With W 200
        // and no inset, the limit is 200 - 15 - 9 = 176.
        int width = std::max(captionWidth_ + 10, 100);
        width = std::min(width, W - kHeaderInset - slant - left);
        // The whole face is filled first. The frame outline is drawn last, at the end of Tab.
        Box(0, 0, W - 1, H - 1, round, corner_, fill, fill, true);
        if (inset) Box(kSpacing, height, W - 1 - kSpacing, H - 1 - kSpacing, round, corner_, textBox, frame, true);
        {
            const gdi::Region frameShape(BoxRegion(W, H, round, corner_));
            // Clipping to the frame's shape keeps the tab and its edges inside the rounded
            // corners.
            SelectClipRgn(canvas_.dc(), frameShape.get());
            // Inset, the tab reaches into the body past its rounded corner, so the two join without a notch.
            const int reach = inset ? height + corner_ : height;
            // The points run clockwise from the top left: the top edge, the slant, a drop to
            // reach, and back along the bottom.
            const std::vector<POINT> tab{{left, 0}, {left + width, 0}, {left + width + slant, height},
                                         {left + width + slant, reach}, {left, reach}};
            const gdi::Selection pen(canvas_.dc(), GetStockObject(DC_PEN));
            const gdi::Selection brush(canvas_.dc(), GetStockObject(DC_BRUSH));
            SetDCPenColor(canvas_.dc(), textBox);
            SetDCBrushColor(canvas_.dc(), textBox);
            Polygon(canvas_.dc(), tab.data(), static_cast<int>(tab.size()));
            // The lower and the slanted edges in the frame colour; inset, the
            // tab opens into the body below it.
            if (!inset) Line(left, height, left + width + slant, height, frame);
            Line(left + width, 0, left + width + slant, height, frame);
            if (inset) Line(left, 0, left, reach, frame);
            // The clip is removed so the final outline can reach the edges of the face.
            SelectClipRgn(canvas_.dc(), nullptr);
        }
        Box(0, 0, W - 1, H - 1, round, corner_, fill, frame, false);
        const int half = Round(kHeaderInset / 2.0);
        // half is 7.5, which rounds to 8.
        face_.captionRect = inset ? RECT{left + half, 0, left + width, height + 2} : RECT{half, 0, width, height + 2};
    }

    // ---- Steps 5 to 7 -----------------------------------------------------

    void PlaceIcon() {
        // A group box makes no room for an icon, and without a picture there is nothing to place.
        if (!props_.picture || props_.style == Style::kGroupBox) return;
        RECT& r = face_.captionRect;
        // For a 16-pixel icon the caption gives up 6 + 16 = 22 pixels.
        const int size = props_.iconSize, shift = kSpacing + size;
        // A centred caption, including one with an alignment outside the enum, gives up the same
        // width on the far side as well, so it stays centred.
        const bool centred = props_.alignment != Alignment::kLeft && props_.alignment != Alignment::kRight;
        // An icon alignment other than left or right leaves iconX_ at 0 and the caption rectangle
        // as it is.
        if (props_.iconAlignment == Alignment::kLeft) {
            iconX_ = props_.style == Style::kTextBoxHeader ? 2 * kSpacing + kHeaderInset : kSpacing;
            r.left += shift;
            if (centred) r.right -= shift;
        } else if (props_.iconAlignment == Alignment::kRight) {
            // With the text box header, the icon stays inside the inset text box, 2 spacings from
            // its edge.
            iconX_ = props_.style == Style::kTextBoxHeader ? width_ - 2 * kSpacing - size - kHeaderInset : width_ - kSpacing - size;
            r.right -= shift;
            if (centred) r.left += shift;
        }
    }

    void PaintCaption() {
        if (props_.caption.empty()) return;
        SetBkMode(canvas_.dc(), TRANSPARENT);
        // The disabled caption uses the system's grey text colour instead of TextColor.
        SetTextColor(canvas_.dc(), props_.enabled ? Rgb(props_.textColor) : GetSysColor(COLOR_GRAYTEXT));
        RECT r = face_.captionRect;
        const UINT format = working_.textFormat;
        if (props_.style == Style::kRoundedPanel) {
            // Word-wrapped, and centred by measuring it first.
            RECT measured = r;
            std::wstring text = props_.caption;
            // DT_CALCRECT only measures. The measured box is then moved to the middle of r, so
            // with r 188 wide and the text 100 wide it shifts right by 44.
            DrawTextExW(canvas_.dc(), text.data(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT, nullptr);
            OffsetRect(&measured, Round(((r.right - r.left) - (measured.right - measured.left)) / 2.0),
                       Round(((r.bottom - r.top) - (measured.bottom - measured.top)) / 2.0));
            face_.shownCaption = text;
            DrawTextExW(canvas_.dc(), text.data(), static_cast<int>(text.size()), &measured, format, nullptr);
            return;
        }
        // All other styles draw one line, shortened to the width of the caption rectangle.
        std::wstring text = Shortened(props_.caption, r.right - r.left);
        face_.shownCaption = text;
        if (!text.empty()) DrawTextExW(canvas_.dc(), text.data(), static_cast<int>(text.size()), &r, format, nullptr);
    }

    int TextWidth(const std::wstring& text) const {
        SIZE extent{};
        GetTextExtentPoint32W(canvas_.dc(), text.c_str(), static_cast<int>(text.size()), &extent);
        return extent.cx;
    }

    // A caption that fits stays; otherwise characters go from its end until
    // the rest and "..." fit; when nothing fits, nothing is shown.
    std::wstring Shortened(const std::wstring& caption, int width) const {
        if (TextWidth(caption) <= width) return caption;
        std::wstring text = caption;
        // Characters are removed one at a time. For example, a caption that is too wide ends as
        // its longest prefix that still fits with "..." after it.
        while (!text.empty() && TextWidth(text + L"...") > width) {
            text.pop_back();
            // If the character before is a high surrogate, it goes too, so no half of a pair is
            // left in front of "...".
            if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();  // a whole character
        }
        // When not even one character fits with the dots, the result is empty and PaintCaption
        // draws nothing.
        return text.empty() ? std::wstring() : text + L"...";
    }

    void PaintIcon() {
        if (!props_.picture) return;
        const Style style = props_.style;
        // Group boxes and tabs never show the icon, even with a picture set.
        if (style == Style::kGroupBox || style == Style::kSlantedTab || style == Style::kInsetTab) return;
        // These floors keep the icon below the top band of the banded header and below the grip
        // band.
        if (style == Style::kBandedHeader) iconY_ = std::max(iconY_, kMargin + 2);
        else if (style == Style::kGripHeader) iconY_ = std::max(iconY_, 2 * kMargin + 2);
        else if (iconY_ < 0) iconY_ = kSpacing / 2;
        face_.icon = {iconX_, iconY_};
        const int size = props_.iconSize;
        if (props_.enabled) {
            props_.picture->DrawScaled(canvas_.dc(), iconX_, iconY_, size, size);
            return;
        }
        // Grey: the icon over black, each pixel's luminance; what stays black
        // is the icon's transparent part.
        Canvas icon(size, size);
        icon.Fill(kBlack);
        props_.picture->DrawScaled(icon.dc(), 0, 0, size, size);
        icon.Flush();
        canvas_.Flush();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const COLORREF pixel = icon.Pixel(x, y);
                // Pixels that would fall outside the face are skipped.
                if (pixel == kBlack || !canvas_.Contains(iconX_ + x, iconY_ + y)) continue;
                // 0.30 red + 0.59 green + 0.11 blue, in hundredths so that halves are exact.
                const int grey = Round((30 * GetRValue(pixel) + 59 * GetGValue(pixel) + 11 * GetBValue(pixel)) / 100.0);
                canvas_.SetPixel(iconX_ + x, iconY_ + y, RGB(grey, grey, grey));
            }
    }

    // These references last only for one Paint call, because the painter is built and thrown away
    // each time.
    Canvas& canvas_;
    const FramePanelProperties& props_;
    FramePanelWorking& working_;
    HFONT font_;
    const int width_, height_, corner_;
    const double mirror_;
    PanelColourSet set_;
    COLORREF themeOutline_ = 0;
    // Each style may overwrite halfCaption_ with half its header height before the frame is drawn.
    int captionWidth_ = 0, captionHeight_ = 0, halfCaption_ = 0;
    int iconX_ = 0, iconY_ = 0;
    // Paint moves this out, so one painter gives one face.
    PanelFace face_;
};

}  // namespace

void ComputeThemeColours(const FramePanelProperties& p, FramePanelWorking& w) {
    struct Theme {
        PanelColour from, to, dark;
    };
    // By ThemeColor, kBlue to kGold.
    static constexpr Theme kThemes[] = {
        {RGB(129, 169, 226), RGB(221, 236, 254), RGB(0, 0, 128)},      // Blue
        {RGB(153, 151, 180), RGB(244, 244, 251), RGB(75, 75, 111)},    // Lavender
        {RGB(181, 197, 143), RGB(247, 249, 225), RGB(63, 93, 56)},     // Olive
        {RGB(194, 194, 171), RGB(248, 248, 242), RGB(145, 145, 115)},  // Khaki
        {RGB(217, 172, 1), RGB(255, 239, 165), RGB(117, 91, 30)},      // Gold
    };
    // The custom theme takes its dark colour from the frame colour of the last redraw, not from a
    // setting.
    if (p.themeColor == ThemeColor::kCustom) {
        w.themeFrom = p.colorFrom, w.themeTo = p.colorTo, w.themeDark = w.lastFrame;
        return;
    }
    // Any value not listed takes Lavender's colours.
    const bool listed = p.themeColor >= ThemeColor::kBlue && p.themeColor <= ThemeColor::kGold;
    // The themes are indexed by the enum's value. A value outside kBlue to kGold draws as
    // Lavender.
    const Theme& theme = kThemes[static_cast<std::size_t>(listed ? p.themeColor : ThemeColor::kLavender)];
    w.themeFrom = theme.from, w.themeTo = theme.to, w.themeDark = theme.dark;
}

UINT PanelTextFormat(Style style, Alignment alignment) {
    // Any alignment other than left or right is centred.
    const UINT align = alignment == Alignment::kLeft ? DT_LEFT : alignment == Alignment::kRight ? DT_RIGHT : DT_CENTER;
    // Only kRoundedPanel wraps its caption. Every other style draws it on a single vertically
    // centred line.
    return (style == Style::kRoundedPanel ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER) | align;
}

PanelFace PaintFramePanel(Canvas& canvas, const FramePanelProperties& properties, FramePanelWorking& working,
                          HFONT font) {
    // The painter is temporary, so nothing carries over between redraws except what is written
    // into working.
    return PanelPainter(canvas, properties, working, font).Paint();
}

}  // namespace quorvane
