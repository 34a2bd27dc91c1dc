// Paths as the user gives them to the main window: typed or pasted into the
// file box, and the limits the system puts on their length.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane {

// The path a file box entry names: blanks around it and one pair of double
// quotes (as the system's "Copy as path" puts them), or a lone quote at
// either end of it (half of such a pair), taken off, and a
// relative path resolved against `base` (the program folder, where the open
// dialog starts), so that it never depends on the current folder, which the
// open dialog may change. Empty for an entry of blanks and quotes alone.
std::filesystem::path PathFromEntry(std::wstring_view text, const std::filesystem::path& base);

// Why `path` cannot be a picture, judged by what it is and its first bytes
// alone, in the window's language (0 Spanish, 1 English): a folder, a file
// that cannot be opened, or one that starts as no picture format the program
// reads. Empty when it may be a picture: decoding it then decides.
std::string PictureRefusal(const std::filesystem::path& path, int language);

// Whether this system opens paths of 260 characters and more (Windows 10
// 1607 and later with long paths enabled; the manifest asks for them).
bool SystemTakesLongPaths();

// Empty when the system can open `path` with `longestName` appended (0 for
// the path itself); otherwise a message naming `what` and the cause.
std::string LongPathProblem(const std::filesystem::path& path, std::string_view what, std::size_t longestName,
                            bool systemTakesLongPaths);

}  // namespace quorvane
