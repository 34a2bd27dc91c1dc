// Every message box of the program goes through here, so tests can answer
// them instead of blocking on a modal window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

// `style` is a MessageBox style (MB_ICONEXCLAMATION is 48, MB_ICONINFORMATION 64).
int ShowMessageBox(HWND owner, std::string_view text, int style, std::string_view title);

// `text` with every run of characters without a blank that is wider than
// `maxWidth` (as `width` measures it) broken into lines: after a path
// separator where the line has one, else where it stops fitting. Blanks and
// shorter runs are kept as they are. ShowMessageBox breaks paths this way.
std::wstring BreakLongRuns(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& width);

// BreakLongRuns, then every line wider than `maxWidth` wrapped at its
// blanks, and blank lines at the end taken off. ShowMessageBox shows its
// text this way.
std::wstring WrapLines(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& width);

using MessageBoxHandler = std::function<int(HWND owner, std::string_view text, int style, std::string_view title)>;
void SetMessageBoxHandlerForTesting(MessageBoxHandler handler);

}  // namespace quorvane
