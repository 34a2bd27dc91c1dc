// Opening a file in another program, for the user to work on while the
// caller goes on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane {

// Starts `program` (a path, or a name found on the PATH) with `file` as its
// one argument, or, without a program, the desktop's own program for the
// file (xdg-open; on Windows the "edit" verb of the file's type, else
// "open"). No shell reads either, and nothing waits for the program to end.
// Throws FileError naming what could not be started.
void StartProgramOn(const std::filesystem::path& file, const std::optional<std::string>& program);

}  // namespace quorvane
