/*
 * Draws a caption in its own font and colour over the parent's background, buffered in a Canvas
 * and presented on WM_PAINT. When no size was given, Fit sizes the window to its text and repaints
 * the parent over the old and new bounds together. Since labels are see-through, each paint first
 * draws the captions of the visible sibling labels it overlaps. Focus, key and mouse messages go
 * to clicks_, which raises Click.
 */
#include "controls/Label.h"

#include <algorithm>

#include "platform/win32/Canvas.h"

namespace quorvane {
namespace {

constexpr wchar_t kClassName[] = L"QuorvaneLabel";
// Fit measures and DrawCaption draws with these same flags, so the measured size fits the drawn
// text.
constexpr UINT kTextFormat = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS;

}  // namespace

Label::Label(HWND parent, std::string name, int x, int y, const std::wstring& caption, const FontDescription& font,
             COLORREF foreColor, int width, int height)
    : name_(std::move(name)), caption_(caption), font_(font.Create()), foreColor_(foreColor),
      autoSize_(width <= 0 || height <= 0) {
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
    // Non-positive sizes become 1 only for creation; Fit gives the real size once the window
    // exists.
    Create(kClassName, 0, caption.c_str(), WS_CHILD | WS_VISIBLE, x, y, width > 0 ? width : 1,
           height > 0 ? height : 1, parent, nullptr);
    Fit();
}

Label::~Label() { Destroy(); }

void Label::SetCaption(const std::wstring& value) {
    if (value == caption_) return;
    caption_ = value;
    SetWindowTextW(hwnd(), caption_.c_str());
    Fit();
}

void Label::SetForeColor(COLORREF value) {
    foreColor_ = value;
    RepaintArea(AreaInParent());
}

void Label::SetFocusCue(bool shown) {
    if (shown == focusCue_) return;
    focusCue_ = shown;
    RepaintArea(AreaInParent());
}

RECT Label::AreaInParent() const {
    RECT r{};
    GetWindowRect(hwnd(), &r);
    MapWindowPoints(nullptr, GetParent(hwnd()), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Labels that overlap show each other's text, so a change repaints the
// parent's area with every label in it.
void Label::RepaintArea(const RECT& area) const {
    // RDW_ALLCHILDREN makes every child in the area, each overlapping label included, repaint as
    // well as the parent.
    RedrawWindow(GetParent(hwnd()), &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The label takes the size of its text; what it no longer covers is the
// parent's to repaint.
void Label::Fit() {
    if (!autoSize_) {
        RepaintArea(AreaInParent());
        return;
    }
    const gdi::WindowDc screen(nullptr);
    const gdi::Selection font(screen.get(), font_.get());
    RECT text{0, 0, 0, 0};
    // With DT_CALCRECT on an empty rectangle, right becomes the widest line and bottom the total
    // height.
    DrawTextW(screen.get(), caption_.c_str(), static_cast<int>(caption_.size()), &text, kTextFormat | DT_CALCRECT);
    if (text.bottom == 0) {  // empty: one line high
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen.get(), &metrics);
        text.bottom = metrics.tmHeight;
    }
    const RECT before = AreaInParent();
    // At least one pixel wide, so an empty caption (right 0) keeps a 1-pixel window.
    SetWindowPos(hwnd(), nullptr, 0, 0, std::max<LONG>(text.right, 1), text.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT both{};
    const RECT after = AreaInParent();
    // The union covers both what the label uncovered by shrinking and what it newly covers.
    UnionRect(&both, &before, &after);
    RepaintArea(both);
}

void Label::SetTakesFocus(bool tabStop) { clicks_.TakeFocus(hwnd(), tabStop); }

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: return OnPaint();
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // break rather than return, so focus messages still reach clicks_ and Default.
        if (clicks_.TakesFocus()) SetFocusCue(message == WM_SETFOCUS);
        break;
    default: break;
    }
    if (const auto answer = clicks_.HandleKeys(message, wParam, lParam, Click)) return *answer;
    if (const auto answer = clicks_.Handle(hwnd(), message, lParam, Click)) return *answer;
    return Default(message, wParam, lParam);
}

LRESULT Label::OnPaint() {
    const gdi::PaintDc paint(hwnd());
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (client.right <= 0 || client.bottom <= 0) return 0;
    Canvas canvas(client.right, client.bottom);
    FillWithParentBackground(hwnd(), canvas.dc(), client);
    SetBkMode(canvas.dc(), TRANSPARENT);
    // Labels are see-through: the text of a label overlapping this one shows.
    const RECT mine = AreaInParent();
    for (HWND sibling = GetWindow(GetParent(hwnd()), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        const auto* other = dynamic_cast<const Label*>(Window::FromHandle(sibling));
        if (!other || other == this || !IsWindowVisible(sibling)) continue;
        const RECT theirs = other->AreaInParent();
        RECT common{};
        // The offsets place the other caption where it lies relative to this label: theirs.left 30
        // and mine.left 10 draw it at x 20.
        if (IntersectRect(&common, &mine, &theirs)) other->DrawCaption(canvas.dc(), theirs.left - mine.left, theirs.top - mine.top);
    }
    DrawCaption(canvas.dc(), 0, 0);
    if (focusCue_) DrawFocusCue(canvas, client);
    canvas.PresentTo(paint.get());
    return 0;
}

// Every other pixel of the label's edge, in its colour.
void Label::DrawFocusCue(Canvas& canvas, const RECT& area) const {
    canvas.Flush();
    // Every second pixel; right - 1 and bottom - 1 are the last column and row inside.
    for (int x = area.left; x < area.right; x += 2) {
        canvas.SetPixel(x, area.top, foreColor_);
        canvas.SetPixel(x, area.bottom - 1, foreColor_);
    }
    for (int y = area.top; y < area.bottom; y += 2) {
        canvas.SetPixel(area.left, y, foreColor_);
        canvas.SetPixel(area.right - 1, y, foreColor_);
    }
}

void Label::DrawCaption(HDC dc, int x, int y) const {
    RECT client{};
    GetClientRect(hwnd(), &client);
    OffsetRect(&client, x, y);
    SetTextColor(dc, foreColor_);
    const gdi::Selection font(dc, font_.get());
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &client, kTextFormat);
}

}  // namespace quorvane
