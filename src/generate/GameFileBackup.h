// Backups of the game files a run is about to replace, kept inside the
// destination folder: DIR/.quorvane-backup/<date-time>/ holds copies under the
// same names relative to DIR. The date and time are UTC, so that names sort
// in the order the backups were made; two backups in the same second get a
// suffix ("-2", "-3" ...).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

inline constexpr std::string_view kBackupFolderName = ".quorvane-backup";  // Kept: users' backups are under it

struct Backup {
    std::string name;                          // "2025-01-05_14-03-22", or with a suffix "-2" ...
    std::filesystem::path folder;              // DIR/.quorvane-backup/<name>
    std::vector<std::filesystem::path> files;  // game files (regular files under game file names), sorted
    // What else the backup folder holds: links, folders, other names. Never
    // restored; someone other than this program put them there.
    std::vector<std::filesystem::path> strangers;
    bool ours = true;  // made by this user (where the system knows owners)
};

// The files of a client folder's tree that `takes` names, relative to its
// root and sorted, and the entries under such names that are no regular file
// (a link, a pipe). The backups kept in the tree are none of its files.
// Throws FileError when the tree cannot be read.
struct TreeFiles {
    std::vector<std::filesystem::path> files, notRegular;
};
TreeFiles FilesOfTree(const std::filesystem::path& root, bool (*takes)(const std::filesystem::path&));

// Copies those of `names` (relative to `folder`) that exist as regular files
// (links are not followed) into a new backup of `folder` named after `now`,
// keeping each file's permissions and modification time, then reads every
// copy back and compares it with its original. Backup folders are readable
// by their owner only. Returns nothing, and makes no backup folder,
// when none of them exists. Throws FileError naming the file that could not
// be backed up, or the backup folder that could not be made; a backup begun
// is removed again, so a backup is always complete. With `name`, the backup
// gets exactly that name (see FreeBackupName) instead of one after `now`.
std::optional<Backup> BackUpBeforeReplacing(const std::filesystem::path& folder,
                                            std::span<const std::filesystem::path> names,
                                            std::chrono::system_clock::time_point now, std::string_view name = {});

// A backup name after `now` that none of `folders` has yet: the one name of
// a run's backups in several folders, which ties them together. Throws
// FileError when every suffix of that second is taken.
std::string FreeBackupName(std::span<const std::filesystem::path> folders, std::chrono::system_clock::time_point now);

// A backup of one folder of a tree.
struct FolderBackup {
    std::filesystem::path folder;  // relative to the tree's root; empty for the root
    Backup backup;
};
// The backups of `root` and of every folder under it (never inside backups),
// oldest first; the backups of one run share a name. Throws FileError when
// the tree cannot be read.
std::vector<FolderBackup> ListBackupsOfTree(const std::filesystem::path& root);

// The backups of a tree by run, oldest first: a run's backups in several
// folders share a name and are restored together. Each part points into the
// list it was made from.
struct BackupRun {
    std::string name;
    std::vector<const FolderBackup*> parts;

    std::size_t FileCount() const;
};
std::vector<BackupRun> BackupRuns(const std::vector<FolderBackup>& backups);

// The run restored when none is named: as MostRecentBackup, a run being ours
// when every part of it is.
const BackupRun* MostRecentRun(std::span<const BackupRun> runs, std::chrono::system_clock::time_point now);

// Takes out of `backup` every file that now equals its original in `folder`
// (a run that wrote the same bytes replaced nothing), and removes the backup
// folder when nothing is left in it. Returns whether anything is left.
bool DropUnchanged(const std::filesystem::path& folder, Backup& backup);

// The backups of `folder`, oldest first. Folders under the backup folder whose
// names are not backup names are none of ours and are left out.
std::vector<Backup> ListBackups(const std::filesystem::path& folder);

// The backup made last: the latest of ours that is not dated after `now` (a
// name from the future was not made by a run), or nothing.
const Backup* MostRecentBackup(std::span<const Backup> backups, std::chrono::system_clock::time_point now);

// Whether `name` is one a command writes: any container (.ozj, .ozt, .ozb)
// or a tile copy of some interface kind, in any letter case, with no folder
// part.
bool IsGameFileName(const std::filesystem::path& name);

struct RestoreReport {
    std::optional<Backup> undo;  // the files the restore replaced, backed up first
    std::vector<std::filesystem::path> restored;
    std::vector<std::pair<std::filesystem::path, std::string>> failures;  // file, cause
};

// Puts the game files of `backup` back into `folder` (never its strangers),
// with their permissions and modification times. The files they replace are
// backed up first, as any replacement is, so that restoring again undoes the
// restore; when that backup cannot be made, nothing is restored and FileError
// is thrown. A file that cannot be put back is reported and the rest are
// still restored.
RestoreReport RestoreBackup(const std::filesystem::path& folder, const Backup& backup,
                            std::chrono::system_clock::time_point now, std::string_view undoName = {});

}  // namespace quorvane
