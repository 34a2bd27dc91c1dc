// The backup a run makes of the game files in one folder before it replaces
// them, held for the run: stopped by the user (StopSignals.h) after this
// point, the run leaves a backup of just the files it did replace, or none.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "generate/GameFileBackup.h"
#include "platform/StopSignals.h"

namespace quorvane {

class ReplacementBackup {
public:
    // Backs up those of `names` (relative to `folder`) that exist, under
    // `runName` when given (the name a run's backups share in every folder).
    // Throws FileError when the backup cannot be made: the run must then
    // replace nothing.
    ReplacementBackup(std::filesystem::path folder, std::span<const std::filesystem::path> names,
                      const std::string& runName = {});
    ReplacementBackup(const ReplacementBackup&) = delete;
    ReplacementBackup& operator=(const ReplacementBackup&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

    // After the run: drops from the backup what the run left as it was, and
    // gives what is left (nothing when no file changed).
    std::optional<Backup> Finish();

private:
    std::filesystem::path folder_;
    std::vector<std::string> earlierBackups_;  // the backups of the folder before this one
    StopAction keepOnlyReplaced_;
    std::optional<Backup> backup_;
};

}  // namespace quorvane
