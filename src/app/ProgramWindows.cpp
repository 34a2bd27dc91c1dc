#include "app/ProgramWindows.h"

#include <windows.h>

#include <utility>

namespace quorvane::ProgramWindows {
namespace {

int openCount = 0;  // one user-interface thread

std::function<void()>& LastClosedHandler() {
    static std::function<void()> handler = [] { PostQuitMessage(0); };
    return handler;
}

}  // namespace

void Opened() { ++openCount; }

void Closed() {
    if (openCount > 0 && --openCount == 0 && LastClosedHandler()) LastClosedHandler()();
}

int OpenCount() { return openCount; }

void SetLastClosedHandler(std::function<void()> handler) { LastClosedHandler() = std::move(handler); }

void ShowPainted(HWND window) {
    ShowWindow(window, SW_SHOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace quorvane::ProgramWindows
