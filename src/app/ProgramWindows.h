// The program runs while any of its top-level windows is open: closing the
// main window leaves an open Examples window running until it closes too.
#pragma once

#include <windows.h>

#include <functional>

namespace quorvane::ProgramWindows {

// Shows `window` with every control in it painted before its first frame
// reaches the screen. Left to the message loop, the controls paint one by
// one after the window, and a frame shown meanwhile has a black box for
// each of them.
void ShowPainted(HWND window);

void Opened();
void Closed();  // the last one closing calls the handler
int OpenCount();

// What happens when the last window closes: the program's message loop
// ends (PostQuitMessage) unless a test says otherwise.
void SetLastClosedHandler(std::function<void()> handler);

}  // namespace quorvane::ProgramWindows
