// The qvn commands that live in units of their own; each takes the arguments
// after its name and returns the exit status. Usage errors are thrown as
// UsageError.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "generate/GameFileBackup.h"

namespace quorvane {

int InfoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int PreviewCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int CheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int RestoreCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// A backup made before a command replaces files.
struct CommandBackup {
    bool made = true;  // false: it could not be made, and the command must replace nothing
    std::optional<Backup> backup;
};

// Backs up those of `names` (relative to `folder`) that exist before a command
// replaces them; when that fails, says why on `err`.
CommandBackup BackUpForCommand(const std::filesystem::path& folder, std::span<const std::filesystem::path> names,
                               std::ostream& err);

// After the command: drops from the backup what the command left as it was
// (no backup at all when nothing changed) and says where the rest is.
void ReportBackup(const std::filesystem::path& folder, CommandBackup& backup, std::ostream& err);

}  // namespace quorvane
