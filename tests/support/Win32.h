// Helpers for tests of the Win32 code: plain test windows, a message pump,
// pixel readers, the program folder, the message-box seam, and resource
// probes that work under Wine (where GetGuiResources always answers 0).
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::testing {

// A visible top-level window of a plain class (DefWindowProc) whose client
// area has the given size; the caller destroys it.
HWND MakeTestWindow(DWORD style, int clientWidth = 300, int clientHeight = 200, const wchar_t* title = L"Test");

// Dispatches whatever is queued, `rounds` times with a short sleep between.
void PumpMessages(int rounds = 5);
// Pumps until `done` holds or about `milliseconds` have passed; returns done().
template <class Predicate>
bool PumpUntil(Predicate done, int milliseconds = 2000) {
    for (int waited = 0; waited < milliseconds && !done(); waited += 10) PumpMessages(1);
    return done();
}

// A pixel of a window as it is on screen: the client area or, with
// `whole`, the window including its frame.
COLORREF WindowPixel(HWND window, int x, int y, bool whole = false);

// The folder of the running test program, and the skin copied beside it.
std::filesystem::path DeluxeSkinPath();

// Answers every message box while it lives and remembers what was shown.
class MessageBoxRecorder {
public:
    struct Shown {
        std::string text;
        int style;
        std::string title;
    };
    explicit MessageBoxRecorder(int answer = IDOK);
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
    ~MessageBoxRecorder();
    std::vector<Shown> shown;
};

// How many more GDI objects this process could create right now: brushes
// are created until the system refuses, then all deleted. Two probes around
// a workload tell how many objects it left behind.
int GdiObjectCapacity();

// The windows of the calling thread, top-level and child.
std::vector<HWND> ThreadWindows();
// How many of them are tooltip windows.
int TooltipWindows();

// The hot spot of the cursor showing now ({-1, -1} when none can be read).
POINT CursorHotSpot();

// Real input through the system's input queue.
void MoveCursorTo(HWND window, int clientX, int clientY);
void MoveCursorToScreen(POINT p);
void MouseButton(bool down);
void Key(WORD virtualKey, bool down);

}  // namespace quorvane::testing
