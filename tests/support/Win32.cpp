/*
 * Test helpers over the Win32 API: they create plain windows, pump messages, read screen pixels,
 * record message boxes, count windows and GDI objects, and send mouse and keyboard input through
 * SendInput. MessageBoxRecorder replaces the message-box handler through
 * SetMessageBoxHandlerForTesting for as long as it lives. Calling GdiObjectCapacity or
 * ThreadWindows before and after a workload and comparing the results shows what the workload left
 * behind.
 */
#include "support/Win32.h"

#include <functional>

#include "platform/win32/MessageBoxes.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Text.h"

namespace quorvane::testing {

HWND MakeTestWindow(DWORD style, int clientWidth, int clientHeight, const wchar_t* title) {
    // A function-local static, so the class is registered once per process however many windows
    // are made; its name must match the one CreateWindowExW uses.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"QuorvaneTestWindow";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    RECT r{0, 0, clientWidth, clientHeight};
    // Grows the rectangle from the client size to the window size this style needs with no menu,
    // so the client area comes out as asked.
    AdjustWindowRect(&r, style, FALSE);
    HWND window = CreateWindowExW(0, L"QuorvaneTestWindow", title, style, 100, 100, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

void PumpMessages(int rounds) { quorvane::PumpMessages(rounds, 5); }

COLORREF WindowPixel(HWND window, int x, int y, bool whole) {
    // A window DC's origin is the window's top-left corner, including the frame; a client DC's
    // origin is the client area's. Either DC is released again after the one read.
    HDC dc = whole ? GetWindowDC(window) : GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

std::filesystem::path DeluxeSkinPath() { return ProgramFolder() / L"Data" / L"Skins" / L"Deluxe.tkw"; }

MessageBoxRecorder::MessageBoxRecorder(int answer) {
    // The handler captures `this`, which is why copying is deleted and the destructor removes the
    // handler again.
    SetMessageBoxHandlerForTesting([this, answer](HWND, std::string_view text, int style, std::string_view title) {
        shown.push_back({std::string(text), style, std::string(title)});
        return answer;
    });
}

// Replaces the handler that points at this object with an empty one.
MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandlerForTesting({}); }

int GdiObjectCapacity() {
    std::vector<HBRUSH> brushes;
    brushes.reserve(70000);
    for (;;) {
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        if (!brush) break;
        brushes.push_back(brush);
        if (brushes.size() >= 200000) break;  // a system without a per-process limit
    }
    // Deleting every brush restores the count, so the probe itself leaves nothing behind; the
    // result is how many could be made.
    for (HBRUSH brush : brushes) DeleteObject(brush);
    return static_cast<int>(brushes.size());
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> found;
    auto collect = [](HWND window, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    };
    EnumThreadWindows(GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&found));
    // Only the top-level windows are walked: EnumChildWindows already reaches grandchildren, so
    // the children appended to the list need no walk of their own.
    const std::size_t topLevel = found.size();
    for (std::size_t i = 0; i < topLevel; ++i) EnumChildWindows(found[i], collect, reinterpret_cast<LPARAM>(&found));
    return found;
}

int TooltipWindows() {
    int count = 0;
    for (HWND window : ThreadWindows()) {
        wchar_t name[64]{};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == L"tooltips_class32") ++count;
    }
    return count;
}

POINT CursorHotSpot() {
    ICONINFO info{};
    // GetIconInfo gives the caller the cursor's mask and colour bitmaps to delete; deleting them
    // keeps the GDI probes steady. A monochrome cursor has no colour bitmap.
    if (!GetIconInfo(GetCursor(), &info)) return {-1, -1};
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return {static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
}

void MoveCursorTo(HWND window, int clientX, int clientY) {
    POINT p{clientX, clientY};
    // Client coordinates become screen coordinates before the move.
    ClientToScreen(window, &p);
    MoveCursorToScreen(p);
}

void MoveCursorToScreen(POINT p) {
    // SetCursorPos only places the cursor.
    SetCursorPos(p.x, p.y);
    // A zero move through the input queue, so the window gets WM_MOUSEMOVE.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
}

void MouseButton(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // The press or release happens wherever the cursor is at the time.
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

void Key(WORD virtualKey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    // Only the virtual-key code is filled in; the scan code stays 0.
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

}  // namespace quorvane::testing
