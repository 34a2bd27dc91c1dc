#include "generate/ReplacementBackup.h"

#include <algorithm>
#include <chrono>

namespace quorvane {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> BackupNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const Backup& backup : ListBackups(folder)) names.push_back(backup.name);
    return names;
}

}  // namespace

ReplacementBackup::ReplacementBackup(fs::path folder, std::span<const fs::path> names, const std::string& runName)
    : folder_(std::move(folder)),
      earlierBackups_(BackupNames(folder_)),
      keepOnlyReplaced_([this] {
          // The backup may be half made, or not handed back yet: whatever
          // backup of the folder is new is this run's.
          for (Backup& backup : ListBackups(folder_))
              if (std::find(earlierBackups_.begin(), earlierBackups_.end(), backup.name) == earlierBackups_.end())
                  DropUnchanged(folder_, backup);
      }) {
    backup_ = BackUpBeforeReplacing(folder_, names, std::chrono::system_clock::now(), runName);
}

std::optional<Backup> ReplacementBackup::Finish() {
    if (!backup_ || !DropUnchanged(folder_, *backup_)) return std::nullopt;
    return backup_;
}

}  // namespace quorvane
