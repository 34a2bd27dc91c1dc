/*
 * Ties a C++ Window object to its system window. The object pointer passed to CreateWindowExW is
 * stored in the window's extra bytes on WM_NCCREATE, and the shared Procedure reads it back to
 * route each message to the virtual HandleMessage. Exceptions thrown by handlers are caught in
 * Procedure and shown in a message box instead of crossing the system's callback. On WM_NCDESTROY
 * the link is cleared on both sides before OnWindowGone runs, so FromHandle and any later message
 * no longer reach the object.
 */
#include "platform/win32/Window.h"

#include <stdexcept>
#include <string>

#include "platform/win32/MessageBoxes.h"

namespace quorvane {
namespace {

// Slot 0 is the one pointer-sized block that RegisterWindowClass reserves in cbWndExtra.
constexpr int kObjectSlot = 0;  // the window's extra bytes hold the Window*

}  // namespace

// A derived class has already been torn down here: the window's last messages
// go to the system's default procedure. Classes that want their own handlers
// to see WM_DESTROY call Destroy() in their destructors.
Window::~Window() {
    if (hwnd_ && IsWindow(hwnd_)) {
        // Clearing the slot first sends the destroy messages to DefWindowProcW, not to an object
        // whose derived part is already gone.
        SetWindowLongPtrW(hwnd_, kObjectSlot, 0);
        DestroyWindow(hwnd_);
    }
}

Window* Window::FromHandle(HWND window) {
    if (!window || !IsWindow(window)) return nullptr;
    // Only windows whose class uses Procedure carry a Window pointer in slot 0; another class's
    // extra bytes may hold anything.
    if (GetClassLongPtrW(window, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&Procedure)) return nullptr;
    return reinterpret_cast<Window*>(GetWindowLongPtrW(window, kObjectSlot));
}

void Window::RegisterWindowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background, HICON icon,
                                 HICON smallIcon) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // A class already registered under this name is kept as it is, with its own style, icons and
    // procedure.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &Procedure;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.lpszClassName = name;
    if (!RegisterClassExW(&wc)) throw std::runtime_error("the system refused to register a window class");
}

void Window::Create(const wchar_t* className, DWORD exStyle, const wchar_t* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId) {
    // The object holds at most one window: any earlier one is destroyed first.
    Destroy();
    // WM_NCCREATE stores this object in the window before anything else arrives.
    if (!CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                         GetModuleHandleW(nullptr), this))
        throw std::runtime_error(std::string("the system could not create a window (") + ReportName() + ")");
}

void Window::Destroy() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self = nullptr;
    // Messages that arrive before WM_NCCREATE find slot 0 still zero and go to DefWindowProcW
    // below.
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, kObjectSlot, reinterpret_cast<LONG_PTR>(self));
        if (self) self->hwnd_ = window;
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, kObjectSlot));
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);

    LRESULT result = 0;
    try {
        result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        ReportWindowError(window, self->ReportName(), std::current_exception());
        // After a failed handler, the default procedure's answer is returned, so the message still
        // gets a standard result.
        result = DefWindowProcW(window, message, wParam, lParam);
    }
    // WM_NCDESTROY is the window's last message; after it the handle is no longer valid.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, kObjectSlot, 0);
        self->hwnd_ = nullptr;
        try {
            self->OnWindowGone();
        } catch (...) {
            // No owner is given, because the window is gone by now.
            ReportWindowError(nullptr, self->ReportName(), std::current_exception());
        }
    }
    return result;
}

void ReportWindowError(HWND owner, const char* where, std::exception_ptr error) {
    // Kept as the text when the exception is not a std::exception.
    std::string text = "An unexpected error occurred.";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    try {
        // The title names where the error happened, as "Error in " plus the window's report name.
        ShowMessageBox(owner, text, MB_ICONEXCLAMATION, std::string("Error in ") + where);
    } catch (...) {
        // Nothing more can be done at the boundary: the report itself failed.
    }
}

}  // namespace quorvane
