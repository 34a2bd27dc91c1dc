// What makes a window of ours clickable as the standard controls are: the
// given cursor over it, and a click when the left button is pressed over it
// and released over it (the window holds the mouse meanwhile); one that
// takes the focus clicks from the keyboard too. It also fills a window's
// background from its parent, as a see-through control does.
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

    // The window takes the focus as a link or a button does: in its
    // window's Tab order (`tabStop`), or reached by the arrow keys from the
    // Tab stop of its group. Enter or Space pressed and released on it
    // gives its click.
    void TakeFocus(HWND window, bool tabStop) {
        takesFocus_ = true;
        if (tabStop) SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_TABSTOP);
    }
    bool TakesFocus() const { return takesFocus_; }

    // The answer to a dialog-code or key message of a window that takes the
    // focus, raising `click` when Enter or Space is released where it was
    // pressed; nothing for the rest.
    std::optional<LRESULT> HandleKeys(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& click) {
        if (!takesFocus_) return std::nullopt;
        switch (message) {
        case WM_GETDLGCODE: {
            // Enter reaches the window as Space does: a window's dialog
            // navigation would otherwise take it for a default button the
            // window does not have. No arrows: they move within the group.
            const auto* sent = reinterpret_cast<const MSG*>(lParam);
            const bool enter = sent && (sent->message == WM_KEYDOWN || sent->message == WM_KEYUP ||
                                        sent->message == WM_CHAR) && sent->wParam == VK_RETURN;
            return DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (wParam != VK_RETURN && wParam != VK_SPACE) return std::nullopt;
            if (message == WM_KEYDOWN) {
                pressedKey_ = wParam;
            } else if (wParam == pressedKey_) {
                pressedKey_ = 0;
                if (click) click();
            }
            return 0;
        case WM_KILLFOCUS:
            pressedKey_ = 0;  // a key released elsewhere clicks nothing here
            return std::nullopt;
        default: return std::nullopt;
        }
    }

private:
    HCURSOR cursor_ = nullptr;
    bool pressed_ = false;
    bool takesFocus_ = false;
    WPARAM pressedKey_ = 0;  // Enter or Space pressed here, until it is released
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
