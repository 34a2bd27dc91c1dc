// The program runs while any of its top-level windows is open: closing the
// main window leaves an open Examples window running until it closes too.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace quorvane::ProgramWindows {

// Shows `window` with every control in it painted before its first frame
// reaches the screen. Left to the message loop, the controls paint one by
// one after the window, and a frame shown meanwhile has a black box for
// each of them.
void ShowPainted(HWND window);

// Shows `window` (ShowPainted) centred on `owner` and whole on the screen
// where it can be, and disables the owner while it is open.
void ShowCentredOn(HWND window, HWND owner);

// The first file of a drop, or nothing when the system gives none. Ends
// the drop.
std::optional<std::filesystem::path> FirstDroppedFile(HDROP drop);

void Opened();
void Closed();  // the last one closing calls the handler
int OpenCount();

// What happens when the last window closes: the program's message loop
// ends (PostQuitMessage) unless a test says otherwise.
void SetLastClosedHandler(std::function<void()> handler);

}  // namespace quorvane::ProgramWindows
