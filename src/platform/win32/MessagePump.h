// The thread's message loops, written once for the programs, the demos and
// the tests: the loop that runs until the program quits, and the short pumps
// that let queued input, paints and timers through while a caller waits.
#pragma once

#include <windows.h>

#include <functional>

namespace quorvane {

// Translates and dispatches every message queued for this thread now.
void DispatchQueuedMessages();

// `rounds` times: dispatches what is queued, then sleeps `pauseMs`.
void PumpMessages(int rounds, DWORD pauseMs = 10);

// Dispatches what is queued until about `milliseconds` have passed.
void PumpMessagesFor(int milliseconds);

// Runs until WM_QUIT and returns its exit code. A message for which
// `handled` answers true (dialog keys, MDI accelerators) is not dispatched.
int RunMessageLoop(const std::function<bool(MSG&)>& handled = {});

}  // namespace quorvane
