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

// Pluralises by count: 1 gives "1 file", while 0 and 3 give "0 files" and "3 files".
std::string FileCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

// Each backed-up file as a path under folder, each preceded by a space so the text follows the
// listing's colon directly.
std::string Describe(const Backup& backup, const fs::path& folder) {
    std::string files;
    for (const fs::path& file : backup.files) files += " " + PathText(folder / file);
    return files;
}

int ListCommand(const fs::path& folder, std::ostream& out) {
    const std::vector<FolderBackup> backups = ListBackupsOfTree(folder);
    const std::vector<BackupRun> runs = BackupRuns(backups);
    // The listing treats the last run, when it is not this one, as dated in the future; with no
    // runs this value goes unused.
    const BackupRun* mostRecent = MostRecentRun(runs, std::chrono::system_clock::now());
    if (runs.empty()) {
        out << "No backups in " << PathText(folder) << " or its subfolders.\n";
        return kExitOk;
    }
    // A part's folder is empty for backups of the given folder itself; any nonempty one switches
    // the heading to the per-subfolder wording.
    const bool subfolders =
        std::any_of(backups.begin(), backups.end(), [](const FolderBackup& b) { return !b.folder.empty(); });
    if (subfolders)
        out << "Backups in " << PathText(folder) << " and its subfolders, each in the folder's " << kBackupFolderName
            << " (named by UTC time; a run's backups share a name), the most recent last:\n";
    else
        out << "Backups in " << PathText(folder / kBackupFolderName) << " (named by UTC time), the most recent last:\n";
    for (const BackupRun& run : runs) {
        out << "  " << run.name << "  " << FileCount(run.FileCount());
        if (run.parts.size() > 1) out << " in " << run.parts.size() << " folders";
        out << ":";
        // A run counts as ours only if every part is; strangers add up over all parts, so 2 parts
        // with 1 stranger each report "2 files".
        bool ours = true;
        std::size_t strangers = 0;
        for (const FolderBackup* part : run.parts) {
            out << Describe(part->backup, part->folder);
            ours = ours && part->backup.ours;
            strangers += part->backup.strangers.size();
        }
        // Another user's run is reported ahead of a future date, so a run gets at most one of the
        // two labels.
        if (!ours) out << "  (made by another user: restored only when named)";
        else if (&run != mostRecent && &run == &runs.back()) out << "  (dated in the future: restored only when named)";
        if (strangers > 0) out << "  (and " << FileCount(strangers) << " that are no game files)";
        out << "\n";
    }
    return kExitOk;
}

}  // namespace

CommandBackup::CommandBackup(fs::path folder, std::span<const fs::path> names, std::ostream& err,
                             const std::string& runName, fs::path restoredFrom)
    : restoredFrom_(restoredFrom.empty() ? folder : std::move(restoredFrom)) {
    try {
        // A FileError leaves backup_ empty, and Report then prints nothing.
        backup_.emplace(std::move(folder), names, runName);
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "; nothing was replaced\n";
    }
}

void CommandBackup::Report(std::ostream& err) {
    if (!backup_) return;
    // Finish yields a backup only when one was kept; otherwise nothing is printed.
    if (const std::optional<Backup> kept = backup_->Finish()) ReportKeptBackup(*kept, restoredFrom_, err);
}

void ReportKeptBackup(const Backup& kept, const fs::path& restoredFrom, std::ostream& err) {
    const std::size_t count = kept.files.size();
    err << "backed up " << FileCount(count) << (count == 1 ? " that was" : " that were") << " replaced into "
        << PathText(kept.folder) << " (qvn restore " << PathText(restoredFrom) << " puts them back)\n";
}

int RestoreCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed = ParseOptions(args, kListOption);
    // Accepts a folder, a folder and a name, or a folder with --list; no folder, three
    // positionals, or --list with a name are usage errors.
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
        const std::vector<FolderBackup> backups = ListBackupsOfTree(folder);
        const std::vector<BackupRun> runs = BackupRuns(backups);
        // Without a name, MostRecentRun's choice is restored; the listing marks the runs it passes
        // over as restored only when named.
        const BackupRun* chosen = MostRecentRun(runs, std::chrono::system_clock::now());
        if (parsed.positional.size() == 2) {
            chosen = nullptr;
            for (const BackupRun& run : runs)
                if (run.name == parsed.positional[1]) chosen = &run;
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

        // Every folder's part of the run, its undo under one name again, so
        // that restoring again undoes the whole restore.
        const auto now = std::chrono::system_clock::now();
        std::vector<fs::path> folders;
        for (const FolderBackup* part : chosen->parts) folders.push_back(folder / part->folder);
        // A single-folder run passes an empty undo name, leaving RestoreBackup to name its undo; a
        // run spread over folders gets one name free in all of them, so its undo is again one run.
        const std::string undoName = chosen->parts.size() > 1 ? FreeBackupName(folders, now) : std::string();
        bool failed = false, undone = false;
        std::size_t done = 0;
        for (const FolderBackup* part : chosen->parts) {
            const fs::path target = folder / part->folder;
            RestoreReport report;
            try {
                report = RestoreBackup(target, part->backup, now, undoName);
                ++done;
            } catch (const FileError& failure) {
                // Folders restored before this one stay restored.
                if (done == 0) throw;
                err << "qvn: " << failure.what() << "; nothing of " << PathText(part->backup.folder) << " was restored\n";
                failed = true;
                continue;
            }
            out << "Restored from " << PathText(part->backup.folder) << ":\n";
            for (const fs::path& file : report.restored) out << "  " << PathText(file) << "\n";
            for (const auto& [file, cause] : report.failures) err << "qvn: " << cause << "\n";
            for (const fs::path& stranger : part->backup.strangers)
                err << "qvn: " << FileError(part->backup.folder / stranger, "left in the backup: not a game file").what()
                    << "\n";
            // Per-file failures and files left in the backup as strangers make the exit failed
            // even though the rest was restored.
            failed = failed || !report.failures.empty() || !part->backup.strangers.empty();
            // With one part the undo folder is named here; with several, one line after the loop
            // gives the shared undo name.
            if (report.undo && chosen->parts.size() == 1)
                out << "The files it replaced are in " << PathText(report.undo->folder) << "; qvn restore "
                    << PathText(folder) << " again undoes this.\n";
            undone = undone || report.undo.has_value();
        }
        if (undone && chosen->parts.size() > 1)
            out << "The files it replaced are in each folder's " << kBackupFolderName << "/" << undoName << "; qvn restore "
                << PathText(folder) << " again undoes this.\n";
        return failed ? kExitFailed : kExitOk;
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "; nothing was restored\n";
        return kExitFailed;
    }
}

}  // namespace quorvane
