// The base of our own window classes (controls and windows): registration,
// the object found from its window, and the one place where a message
// reaches C++: HandleMessage, behind a try/catch that reports a failure
// through the message-box seam, so that no exception crosses into the
// system's dispatch.
#pragma once

#include <windows.h>

#include <exception>

namespace quorvane {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();  // destroys the window if it still exists

    HWND hwnd() const { return hwnd_; }
    // The object behind a window of one of our classes, or nullptr.
    static Window* FromHandle(HWND window);

protected:
    // Registers a class whose procedure is ours (once per name; later calls
    // do nothing). Throws std::runtime_error when the system refuses.
    static void RegisterWindowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background = nullptr,
                                    HICON icon = nullptr, HICON smallIcon = nullptr);
    // Creates the window for this object; throws std::runtime_error on failure.
    void Create(const wchar_t* className, DWORD exStyle, const wchar_t* title, DWORD style, int x, int y, int width,
                int height, HWND parent, HMENU menuOrId);
    // Destroys the window now; the object stays and may create another.
    void Destroy();

    // Each class dispatches here, one line per message to an On... handler.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    // The window is gone; the object may clean up what belonged to it.
    virtual void OnWindowGone() {}
    // The class name used in error reports.
    virtual const char* ReportName() const = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
};

// Reports an exception that reached a window procedure or a hook handler:
// a message box titled "Error in <where>" through the message-box seam.
void ReportWindowError(HWND owner, const char* where, std::exception_ptr error);

}  // namespace quorvane
