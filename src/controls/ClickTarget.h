// What makes a window of ours clickable as the standard controls are: the
// given cursor over it, and a click when the left button is pressed over it
// and released over it (the window holds the mouse meanwhile). It also
// fills a window's background from its parent, as a see-through control does.
#pragma once

#include <windows.h>
#include <windowsx.h>

#include <functional>
#include <optional>

namespace quorvane {

class ClickTarget {
public:
    // The cursor over the window; null leaves the class's arrow.
    void SetCursor(HCURSOR cursor) { cursor_ = cursor; }

    // The answer to a cursor, button or capture message, raising `click` when
    // a click completes; nothing for messages the window handles itself.
    std::optional<LRESULT> Handle(HWND window, UINT message, LPARAM lParam, const std::function<void()>& click) {
        switch (message) {
        case WM_SETCURSOR:
            if (!cursor_ || LOWORD(lParam) != HTCLIENT) return std::nullopt;
            ::SetCursor(cursor_);
            return TRUE;
        case WM_LBUTTONDOWN:
            pressed_ = true;
            SetCapture(window);
            return 0;
        case WM_LBUTTONUP: {
            const bool wasPressed = pressed_;
            if (GetCapture() == window) ReleaseCapture();
            pressed_ = false;
            RECT client{};
            GetClientRect(window, &client);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (wasPressed && PtInRect(&client, p) && click) click();
            return 0;
        }
        case WM_CAPTURECHANGED: pressed_ = false; return 0;
        default: return std::nullopt;
        }
    }

private:
    HCURSOR cursor_ = nullptr;
    bool pressed_ = false;
};

// Fills `area` of `dc` with what the window's parent shows behind it: the
// parent's WM_CTLCOLORSTATIC brush (a frame panel answers with its face,
// aligned to where the window sits), else the button face.
inline void FillWithParentBackground(HWND window, HDC dc, const RECT& area) {
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    FillRect(dc, &area, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    SetBrushOrgEx(dc, 0, 0, nullptr);
}

}  // namespace quorvane
