// A click as the standard controls count it: the left button pressed over
// the window and released over it (the window holds the mouse meanwhile).
#pragma once

#include <windows.h>
#include <windowsx.h>

namespace quorvane {

class ClickTracker {
public:
    void Press(HWND window) {
        pressed_ = true;
        SetCapture(window);
    }
    // Whether this release, at `lParam` in client coordinates, ends a click.
    bool Release(HWND window, LPARAM lParam) {
        const bool wasPressed = pressed_;
        if (GetCapture() == window) ReleaseCapture();
        pressed_ = false;
        RECT client{};
        GetClientRect(window, &client);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return wasPressed && PtInRect(&client, p);
    }
    void CaptureLost() { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace quorvane
