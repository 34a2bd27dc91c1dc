// The thread's message loops, written once for the programs, the demos and
// the tests: the loop that runs until the program quits, and the short pumps
// that let queued input, paints and timers through while a caller waits.
#pragma once

#include <windows.h>

#include <functional>

namespace quorvane {

// Gives the keyboard input of `window` (a top-level window) the system's
// dialog navigation in every loop of this thread: Tab and Shift+Tab between
// its controls, the arrow keys within a group of option buttons, Enter and
// Space to the focused control. A window that took them gives them back
// (`takes` false) before it is destroyed.
void TakeDialogKeys(HWND window, bool takes = true);

// Translates and dispatches one message, through the dialog navigation of
// its top-level window when that window takes dialog keys. Every loop of the
// thread dispatches with it.
void DispatchWithDialogKeys(MSG& msg);

// Translates and dispatches every message queued for this thread now.
void DispatchQueuedMessages();

// `rounds` times: dispatches what is queued, then sleeps `pauseMs`.
void PumpMessages(int rounds, DWORD pauseMs = 10);

// Dispatches what is queued until about `milliseconds` have passed.
void PumpMessagesFor(int milliseconds);

// A modal loop inside the program's loop: waits for and dispatches messages
// until `done` answers true (asked before each wait). WM_QUIT ends it too,
// posted again for the loop that owns it; the answer is then false.
bool PumpUntil(const std::function<bool()>& done);

// Runs until WM_QUIT and returns its exit code. A message for which
// `handled` answers true (dialog keys, MDI accelerators) is not dispatched.
int RunMessageLoop(const std::function<bool(MSG&)>& handled = {});

}  // namespace quorvane
