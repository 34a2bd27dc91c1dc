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
// replaces them. A command stopped by the user (StopSignals.h) after this
// point leaves a backup of just the files it did replace, or none.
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
    bool made() const { return made_; }

    // After the command: drops from the backup what the command left as it
    // was (no backup at all when nothing changed) and says where the rest is.
    void Report(std::ostream& err);

private:
    std::filesystem::path folder_;
    std::filesystem::path restoredFrom_;  // the folder qvn restore takes to undo the command
    std::vector<std::string> earlierBackups_;  // the backups of the folder before this one
    StopAction keepOnlyReplaced_;
    bool made_ = false;
    std::optional<Backup> backup_;
};

}  // namespace quorvane
