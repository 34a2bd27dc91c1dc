/*
 * Shows a shared PictureObject stretched over the client area, drawn into a Canvas on top of a
 * background: the given painter, called in the parent's coordinates, or else the parent's
 * background. Mouse moves raise MouseMove; focus changes toggle the focus frame when clicks_ says
 * the box takes focus; keys and clicks go to clicks_, which raises Click.
 */
#include "controls/PictureBox.h"

#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"

namespace quorvane {
namespace {

constexpr wchar_t kClassName[] = L"QuorvanePictureBox";

}  // namespace

PictureBox::PictureBox(HWND parent, std::string name, int x, int y, int width, int height,
                       std::shared_ptr<const PictureObject> picture, BackgroundPainter background, bool visible)
    : name_(std::move(name)), picture_(std::move(picture)), background_(std::move(background)) {
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
    Create(kClassName, 0, L"", WS_CHILD | (visible ? WS_VISIBLE : 0), x, y, width, height, parent, nullptr);
}

PictureBox::~PictureBox() { Destroy(); }

void PictureBox::SetPicture(std::shared_ptr<const PictureObject> picture) {
    picture_ = std::move(picture);
    // FALSE: no erase is needed, since OnPaint covers every pixel of the client area.
    InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT PictureBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: return OnPaint();
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
        if (MouseMove) MouseMove();
        // Returns here, so mouse moves never reach clicks_ or Default.
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (clicks_.TakesFocus()) SetFocusCue(message == WM_SETFOCUS);
        break;
    default: break;
    }
    if (const auto answer = clicks_.HandleKeys(message, wParam, lParam, Click)) return *answer;
    if (const auto answer = clicks_.Handle(hwnd(), message, lParam, Click)) return *answer;
    return Default(message, wParam, lParam);
}

void PictureBox::SetFocusCue(bool shown) {
    if (shown == focusCue_) return;
    focusCue_ = shown;
    InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT PictureBox::OnPaint() {
    const gdi::PaintDc paint(hwnd());
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (client.right <= 0 || client.bottom <= 0) return 0;
    Canvas canvas(client.right, client.bottom);
    RECT inParent = client;
    MapWindowPoints(hwnd(), GetParent(hwnd()), reinterpret_cast<POINT*>(&inParent), 2);
    if (background_) {
        // Shifts the origin so the painter's parent coordinates land at the canvas origin: a box
        // at (40, 25) in its parent gets parent point (40, 25) at canvas (0, 0). The origin is
        // reset before the picture is drawn in the box's own coordinates.
        SetViewportOrgEx(canvas.dc(), -inParent.left, -inParent.top, nullptr);
        background_(canvas.dc(), inParent);
        SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
    } else {
        FillWithParentBackground(hwnd(), canvas.dc(), client);
    }
    if (picture_) picture_->DrawScaled(canvas.dc(), 0, 0, client.right, client.bottom);
    // Inverted dots: they show on the picture and on any background.
    if (focusCue_) DrawFocusRect(canvas.dc(), &client);
    canvas.PresentTo(paint.get());
    return 0;
}

}  // namespace quorvane
