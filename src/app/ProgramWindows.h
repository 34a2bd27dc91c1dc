// The program runs while any of its top-level windows is open: closing the
// main window leaves an open Examples window running until it closes too.
#pragma once

#include <functional>

namespace quorvane::ProgramWindows {

void Opened();
void Closed();  // the last one closing calls the handler
int OpenCount();

// What happens when the last window closes: the program's message loop
// ends (PostQuitMessage) unless a test says otherwise.
void SetLastClosedHandler(std::function<void()> handler);

}  // namespace quorvane::ProgramWindows
