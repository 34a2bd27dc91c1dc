// Backups as the commands use them: made before make and wrap replace game
// files, listed and put back by qvn restore.
#include <algorithm>
#include <chrono>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Qvn.h"
#include "generate/GameFileBackup.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

std::string FileCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

int ListCommand(const fs::path& folder, std::ostream& out) {
    const std::vector<Backup> backups = ListBackups(folder);
    const Backup* mostRecent = MostRecentBackup(backups, std::chrono::system_clock::now());
    if (backups.empty()) {
        out << "No backups in " << PathText(folder) << ".\n";
        return kExitOk;
    }
    out << "Backups in " << PathText(folder / kBackupFolderName) << " (named by UTC time), the most recent last:\n";
    for (const Backup& backup : backups) {
        out << "  " << backup.name << "  " << FileCount(backup.files.size()) << ":";
        for (const fs::path& file : backup.files) out << " " << PathText(file);
        if (!backup.ours) out << "  (made by another user: restored only when named)";
        else if (&backup != mostRecent && &backup == &backups.back())
            out << "  (dated in the future: restored only when named)";
        if (!backup.strangers.empty()) out << "  (and " << FileCount(backup.strangers.size()) << " that are no game files)";
        out << "\n";
    }
    return kExitOk;
}

}  // namespace

namespace {

std::vector<std::string> BackupNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const Backup& backup : ListBackups(folder)) names.push_back(backup.name);
    return names;
}

}  // namespace

CommandBackup::CommandBackup(fs::path folder, std::span<const fs::path> names, std::ostream& err)
    : folder_(std::move(folder)),
      earlierBackups_(BackupNames(folder_)),
      keepOnlyReplaced_([this] {
          // The backup may be half made, or not handed back yet: whatever
          // backup of the folder is new is this command's.
          for (Backup& backup : ListBackups(folder_))
              if (std::find(earlierBackups_.begin(), earlierBackups_.end(), backup.name) == earlierBackups_.end())
                  DropUnchanged(folder_, backup);
      }) {
    try {
        backup_ = BackUpBeforeReplacing(folder_, names, std::chrono::system_clock::now());
        made_ = true;
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "; nothing was replaced\n";
    }
}

void CommandBackup::Report(std::ostream& err) {
    if (!backup_ || !DropUnchanged(folder_, *backup_)) return;
    const std::size_t count = backup_->files.size();
    err << "backed up " << FileCount(count) << (count == 1 ? " that was" : " that were") << " replaced into "
        << PathText(backup_->folder) << " (qvn restore " << PathText(folder_) << " puts them back)\n";
}

int RestoreCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed = ParseOptions(args, kListOption);
    if (parsed.positional.empty() || parsed.positional.size() > 2 || (parsed.list && parsed.positional.size() > 1))
        throw UsageError("restore takes a folder and optionally a backup's name, or a folder and --list");
    const fs::path folder = PathFromUtf8(parsed.positional[0]);
    std::error_code notFolder;
    if (!fs::is_directory(folder, notFolder)) {
        err << "qvn: " << FileError(folder, "not a folder").what() << "\n";
        return kExitFailed;
    }
    try {
        if (parsed.list) return ListCommand(folder, out);
        const std::vector<Backup> backups = ListBackups(folder);
        const Backup* chosen = MostRecentBackup(backups, std::chrono::system_clock::now());
        if (parsed.positional.size() == 2) {
            chosen = nullptr;
            for (const Backup& backup : backups)
                if (backup.name == parsed.positional[1]) chosen = &backup;
            if (!chosen) {
                err << "qvn: " << PathText(folder / kBackupFolderName / PathFromUtf8(parsed.positional[1]))
                    << ": no such backup (qvn restore " << PathText(folder) << " --list shows them)\n";
                return kExitFailed;
            }
        }
        if (!chosen) {
            err << "qvn: " << PathText(folder) << ": no backups to restore\n";
            return kExitFailed;
        }

        const RestoreReport report = RestoreBackup(folder, *chosen, std::chrono::system_clock::now());
        out << "Restored from " << PathText(chosen->folder) << ":\n";
        for (const fs::path& file : report.restored) out << "  " << PathText(file) << "\n";
        for (const auto& [file, cause] : report.failures) err << "qvn: " << cause << "\n";
        for (const fs::path& stranger : chosen->strangers)
            err << "qvn: " << FileError(chosen->folder / stranger, "left in the backup: not a game file").what() << "\n";
        if (report.undo)
            out << "The files it replaced are in " << PathText(report.undo->folder) << "; qvn restore "
                << PathText(folder) << " again undoes this.\n";
        return report.failures.empty() && chosen->strangers.empty() ? kExitOk : kExitFailed;
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "; nothing was restored\n";
        return kExitFailed;
    }
}

}  // namespace quorvane
