// The qvn commands that live in units of their own; each takes the arguments
// after its name and returns the exit status. Usage errors are thrown as
// UsageError.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "generate/GameFileBackup.h"
#include "generate/ReplacementBackup.h"
#include "platform/StopSignals.h"

namespace quorvane {

int InfoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int PreviewCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int CheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int WrapCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int UnwrapCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int RestoreCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int EditCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// The backup a command makes of the game files in one folder before it
// replaces them (ReplacementBackup), with what it says on `err`.
class CommandBackup {
public:
    // Backs up those of `names` (relative to `folder`) that exist, under
    // `runName` when given (the name a run's backups share in every folder,
    // all undone by qvn restore of `restoredFrom`); when that fails, says
    // why on `err`, and made() is false.
    CommandBackup(std::filesystem::path folder, std::span<const std::filesystem::path> names, std::ostream& err,
                  const std::string& runName = {}, std::filesystem::path restoredFrom = {});
    CommandBackup(const CommandBackup&) = delete;
    CommandBackup& operator=(const CommandBackup&) = delete;

    // false: the backup could not be made, and the command must replace nothing.
    bool made() const { return backup_.has_value(); }

    // After the command: drops from the backup what the command left as it
    // was (no backup at all when nothing changed) and says where the rest is.
    void Report(std::ostream& err);

private:
    std::filesystem::path restoredFrom_;  // the folder qvn restore takes to undo the command
    std::optional<ReplacementBackup> backup_;
};

// What qvn says of the backup a command kept: where it is and how to undo.
void ReportKeptBackup(const Backup& kept, const std::filesystem::path& restoredFrom, std::ostream& err);

}  // namespace quorvane
