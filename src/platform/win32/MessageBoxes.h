// Every message box of the program goes through here, so tests can answer
// them instead of blocking on a modal window.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

namespace quorvane {

// `style` is a MessageBox style (MB_ICONEXCLAMATION is 48, MB_ICONINFORMATION 64).
int ShowMessageBox(HWND owner, std::string_view text, int style, std::string_view title);

using MessageBoxHandler = std::function<int(HWND owner, std::string_view text, int style, std::string_view title)>;
void SetMessageBoxHandlerForTesting(MessageBoxHandler handler);

}  // namespace quorvane
