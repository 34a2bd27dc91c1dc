/*
 * Shows one BGRA picture composited onto a chosen backdrop, zoomed through a fixed ladder of
 * scales and panned by mouse drag or arrow keys. Its view state is a centre point in picture
 * pixels plus a scale. While fitting_ is set, the scale is derived from the canvas and picture
 * sizes instead of scale_. A change of picture or backdrop runs Compose; each change of view runs
 * Clamp, then Redraw. Redraw samples the composited copy into an off-screen canvas and invalidates
 * the window, so that WM_PAINT only copies that canvas to the screen. ZoomChanged is called after
 * zooms from the keyboard or the wheel.
 */
#include "app/TextureView.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/Gdi.h"

namespace quorvane {
namespace {

constexpr wchar_t kClassName[] = L"QuorvaneTextureView";
// The colour of the canvas outside the picture.
constexpr COLORREF kSurround = RGB(48, 48, 48);
// Must stay ascending: ZoomIn takes the first level above the current scale, and ZoomOut walks the
// list backwards.
constexpr double kLevels[] = {0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
constexpr int kArrowStep = 16;  // screen pixels an arrow key moves the picture

}  // namespace

TextureView::TextureView(HWND parent, int id, int x, int y, int width, int height) : canvas_(width, height) {
    RegisterWindowClass(kClassName, CS_DBLCLKS, LoadCursorW(nullptr, IDC_SIZEALL));
    Create(kClassName, 0, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, y, width, height, parent,
           reinterpret_cast<HMENU>(INT_PTR(id)));
    // Paints the canvas once, so the first WM_PAINT has something to show.
    Redraw();
}

TextureView::~TextureView() { Destroy(); }

std::span<const double> TextureView::Levels() { return kLevels; }

void TextureView::SetPicture(const BgraPicture& picture) {
    // Compared before the assignment below overwrites the old size.
    const bool sameSize = picture.width == picture_.width && picture.height == picture_.height;
    picture_ = picture;
    // Clearing the message lets Redraw show the picture instead.
    nothing_.clear();
    // Another save of the same texture stays where the user was looking.
    if (!sameSize) centreX_ = picture_.width / 2.0, centreY_ = picture_.height / 2.0;
    Compose();
    Clamp();
    Redraw();
}

void TextureView::SetNothing(const std::wstring& why) {
    // Emptying both the picture and its composited copy sends Redraw to the message branch.
    picture_ = BgraPicture{};
    composed_ = DibBitmap();
    nothing_ = why;
    Redraw();
}

void TextureView::SetBackdrop(const Backdrop& backdrop) {
    backdrop_ = backdrop;
    Compose();
    Redraw();
}

void TextureView::Compose() {
    // Without a picture there is nothing to composite, and composed_ keeps its previous state.
    if (picture_.bgra.empty()) return;
    composed_ = CompositedOnto(picture_, backdrop_);
}

double TextureView::Scale() const {
    // For a 512 × 256 picture in a 400 × 300 canvas, this gives min(0.78, 1.17) = 0.78, so the
    // whole picture shows; scale_ is kept but ignored meanwhile.
    if (!fitting_ || picture_.bgra.empty()) return scale_;
    return std::min(double(canvas_.width()) / picture_.width, double(canvas_.height()) / picture_.height);
}

void TextureView::ZoomToFit() {
    fitting_ = true;
    // No Clamp is needed here: at the fitted scale the picture fits on both axes, and Clamp would
    // return these same centres.
    centreX_ = picture_.width / 2.0, centreY_ = picture_.height / 2.0;
    Redraw();
}

void TextureView::SetScale(double scale) {
    ZoomTo(scale, POINT{canvas_.width() / 2, canvas_.height() / 2});
}

void TextureView::ZoomTo(double scale, POINT anchor) {
    // The picture point under the anchor stays under it.
    const double before = Scale();
    // The picture point under the anchor at the old scale; before fitting_ is cleared, Scale()
    // still gives the fitted value.
    const double px = centreX_ + (anchor.x - canvas_.width() / 2.0) / before;
    const double py = centreY_ + (anchor.y - canvas_.height() / 2.0) / before;
    fitting_ = false;
    scale_ = scale;
    // With centre 100, an anchor 50 pixels right of the canvas centre and scale 2, the point is
    // 125; at scale 4 the centre becomes 125 − 12.5 = 112.5, which keeps 125 under the anchor.
    centreX_ = px - (anchor.x - canvas_.width() / 2.0) / scale;
    centreY_ = py - (anchor.y - canvas_.height() / 2.0) / scale;
    Clamp();
    Redraw();
}

void TextureView::ZoomIn(std::optional<POINT> anchor) {
    const double now = Scale();
    for (const double level : kLevels)
        if (level > now * 1.0001) return ZoomTo(level, anchor.value_or(POINT{canvas_.width() / 2, canvas_.height() / 2}));
}

void TextureView::ZoomOut(std::optional<POINT> anchor) {
    const double now = Scale();
    for (auto level = std::rbegin(kLevels); level != std::rend(kLevels); ++level)
        if (*level < now * 0.9999) return ZoomTo(*level, anchor.value_or(POINT{canvas_.width() / 2, canvas_.height() / 2}));
}

void TextureView::Pan(int dx, int dy) {
    const double scale = Scale();
    // The centre moves opposite to the screen offset, by dx / scale picture pixels, so the picture
    // follows the movement.
    centreX_ -= dx / scale, centreY_ -= dy / scale;
    Clamp();
    Redraw();
}

// A picture smaller than the area stays centred on that axis; a larger one
// cannot be moved past its edges.
void TextureView::Clamp() {
    const double scale = Scale();
    const auto clamp = [](double centre, int pictureSide, int areaSide, double s) {
        // Half the area's width in picture pixels: for a 1000-pixel side, a 400-pixel area and
        // scale 1, the centre is held within [200, 800].
        const double half = areaSide / (2.0 * s);
        if (pictureSide * s <= areaSide) return pictureSide / 2.0;
        return std::clamp(centre, half, pictureSide - half);
    };
    centreX_ = clamp(centreX_, picture_.width, canvas_.width(), scale);
    centreY_ = clamp(centreY_, picture_.height, canvas_.height(), scale);
}

POINT TextureView::Origin() const {
    const double scale = Scale();
    // The canvas position of the picture's top-left corner, rounded to whole pixels.
    return POINT{LONG(std::lround(canvas_.width() / 2.0 - centreX_ * scale)),
                 LONG(std::lround(canvas_.height() / 2.0 - centreY_ * scale))};
}

void TextureView::Redraw() {
    canvas_.Fill(kSurround);
    if (!composed_.empty()) {
        const double scale = Scale();
        const POINT origin = Origin();
        const int shownWidth = int(std::lround(picture_.width * scale)), shownHeight = int(std::lround(picture_.height * scale));
        // The picture's shown rectangle clipped to the canvas; only those pixels are sampled.
        const int left = std::max(0, int(origin.x)), top = std::max(0, int(origin.y));
        const int right = std::min(canvas_.width(), int(origin.x) + shownWidth);
        const int bottom = std::min(canvas_.height(), int(origin.y) + shownHeight);
        for (int y = top; y < bottom; ++y) {
            // The picture pixel whose square holds this pixel's top left corner.
            const int sy = std::min(composed_.height() - 1, int((y - origin.y) / scale));
            const std::uint8_t* row = composed_.row(sy);
            for (int x = left; x < right; ++x) {
                const int sx = std::min(composed_.width() - 1, int((x - origin.x) / scale));
                // composed_ holds 3 bytes per pixel in blue, green, red order, which RGB reverses.
                const std::uint8_t* p = row + 3 * sx;
                canvas_.SetPixel(x, y, RGB(p[2], p[1], p[0]));
            }
        }
    } else if (!nothing_.empty()) {
        // A 12-pixel margin around the wrapped message.
        RECT area{12, 12, canvas_.width() - 12, canvas_.height() - 12};
        SetBkMode(canvas_.dc(), TRANSPARENT);
        SetTextColor(canvas_.dc(), RGB(230, 230, 230));
        const gdi::Selection font(canvas_.dc(), GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(canvas_.dc(), nothing_.c_str(), int(nothing_.size()), &area, DT_CENTER | DT_WORDBREAK);
    }
    // The focus frame follows focus because WM_SETFOCUS and WM_KILLFOCUS both call Redraw.
    if (hwnd() && GetFocus() == hwnd()) {
        RECT frame{1, 1, canvas_.width() - 1, canvas_.height() - 1};
        SetTextColor(canvas_.dc(), RGB(255, 255, 255));
        SetBkColor(canvas_.dc(), RGB(0, 0, 0));
        DrawFocusRect(canvas_.dc(), &frame);
    }
    canvas_.Flush();
    // FALSE skips erasing: the canvas covers the whole client area.
    if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT TextureView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: return OnPaint();
    // Claiming the background erased avoids a flash before each paint.
    case WM_ERASEBKGND: return 1;
    // Without this, dialog navigation would take the arrow keys to move focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Redraw(); return 0;
    case WM_KEYDOWN: return OnKeyDown(wParam, lParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(wParam, lParam);
    case WM_LBUTTONDOWN:
        // A click takes focus, so keys and the wheel reach this view afterwards.
        SetFocus(hwnd());
        dragging_ = true;
        dragFrom_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Each move is measured from the press point and the centre at press time, not from the
        // last move, so rounding errors do not add up.
        dragCentreX_ = centreX_, dragCentreY_ = centreY_;
        SetCapture(hwnd());
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_) {
            const double scale = Scale();
            centreX_ = dragCentreX_ - (GET_X_LPARAM(lParam) - dragFrom_.x) / scale;
            centreY_ = dragCentreY_ - (GET_Y_LPARAM(lParam) - dragFrom_.y) / scale;
            Clamp();
            Redraw();
        }
        return 0;
    case WM_LBUTTONUP:
        // Releasing capture sends WM_CAPTURECHANGED, which clears dragging_; so does losing
        // capture any other way.
        if (dragging_) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED: dragging_ = false; return 0;
    default: return Default(message, wParam, lParam);
    }
}

LRESULT TextureView::OnPaint() {
    const gdi::PaintDc paint(hwnd());
    canvas_.PresentTo(paint.get());
    return 0;
}

LRESULT TextureView::OnKeyDown(WPARAM key, LPARAM flags) {
    switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS: ZoomIn(); break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: ZoomOut(); break;
    // A positive dx moves the centre left, so the picture shifts right and more of its left side
    // comes into view.
    case VK_LEFT: Pan(kArrowStep, 0); return 0;
    case VK_RIGHT: Pan(-kArrowStep, 0); return 0;
    case VK_UP: Pan(0, kArrowStep); return 0;
    case VK_DOWN: Pan(0, -kArrowStep); return 0;
    default: return Default(WM_KEYDOWN, key, flags);
    }
    // Only the zoom keys reach this point: the arrow keys return early, so pans do not call
    // ZoomChanged.
    if (ZoomChanged) ZoomChanged();
    return 0;
}

// Each notch of the wheel one level, about the point under the mouse.
LRESULT TextureView::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_MOUSEWHEEL gives screen coordinates, while ZoomTo needs client ones.
    ScreenToClient(hwnd(), &at);
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // Only the sign counts: a delta of 240 from a fast wheel still moves one level.
    if (delta > 0) ZoomIn(at);
    else if (delta < 0) ZoomOut(at);
    if (ZoomChanged) ZoomChanged();
    return 0;
}

}  // namespace quorvane
