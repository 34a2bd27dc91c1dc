/*
 * Counts the program's open top-level windows: each calls Opened when it appears and Closed when
 * it goes. When the count falls to zero, a replaceable handler runs, which by default posts the
 * quit message. Also centres, disables and fully paints newly shown windows, and reads the first
 * file of a drop.
 */
#include "app/ProgramWindows.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include <utility>

namespace quorvane::ProgramWindows {
namespace {

// A plain int with no lock; only the user-interface thread changes it.
int openCount = 0;  // one user-interface thread

std::function<void()>& LastClosedHandler() {
    static std::function<void()> handler = [] { PostQuitMessage(0); };
    return handler;
}

}  // namespace

void Opened() { ++openCount; }

void Closed() {
    // The openCount above 0 check stops an unmatched Closed from driving the count negative or
    // firing the handler a second time; an empty handler is skipped.
    if (openCount > 0 && --openCount == 0 && LastClosedHandler()) LastClosedHandler()();
}

int OpenCount() { return openCount; }

void SetLastClosedHandler(std::function<void()> handler) { LastClosedHandler() = std::move(handler); }

void ShowPainted(HWND window) {
    ShowWindow(window, SW_SHOW);
    // RDW_ALLCHILDREN with RDW_UPDATENOW paints the window and every child before this returns.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void ShowCentredOn(HWND window, HWND owner) {
    RECT mine{}, theirs{};
    GetWindowRect(window, &mine);
    GetWindowRect(owner, &theirs);
    const int width = mine.right - mine.left, height = mine.bottom - mine.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centred on the main window, and whole on the screen where it can be.
    const int x = std::clamp<int>(theirs.left + (theirs.right - theirs.left - width) / 2, work.left,
                                  std::max<int>(work.left, work.right - width));
    const int y = std::clamp<int>(theirs.top + (theirs.bottom - theirs.top - height) / 2, work.top,
                                  std::max<int>(work.top, work.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EnableWindow(owner, FALSE);
    ShowPainted(window);
}

std::optional<std::filesystem::path> FirstDroppedFile(HDROP drop) {
    // With a null buffer the call returns the name's length without the terminator; the buffer
    // gets one more for it, and the resize removes it afterwards.
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    const bool got = DragQueryFileW(drop, 0, name.data(), length + 1) > 0;
    // The drop is released on every path, so callers must not use it after this returns.
    DragFinish(drop);
    if (!got) return std::nullopt;
    name.resize(length);
    return std::filesystem::path(name);
}

}  // namespace quorvane::ProgramWindows
