// The qvn commands that live in units of their own; each takes the arguments
// after its name and returns the exit status. Usage errors are thrown as
// UsageError.
#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace quorvane {

int InfoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int PreviewCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int CheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int RestoreCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// Backs up those of `names` (relative to `folder`) that exist before a command
// replaces them, and says where on `err`. Returns false, having said why, when
// the backup cannot be made: the command must then replace nothing.
bool BackUpForCommand(const std::filesystem::path& folder, std::span<const std::filesystem::path> names,
                      std::ostream& err);

}  // namespace quorvane
