/*
 * Keeps copies of the game files a run is about to replace in timestamped folders under
 * kBackupFolderName, and finds, groups and restores them later. BackUpBeforeReplacing makes the
 * folder through MakeBackupFolder and fills it with CopyAndVerify; after the run, DropUnchanged
 * takes out the copies whose originals came out byte-for-byte the same. ListBackups and
 * ListBackupsOfTree read the folders back in the order BackupOrder gives their names. BackupRuns
 * groups them by name, MostRecentRun picks one, and RestoreBackup writes it back. The same stamp
 * format from StampFor ties all of these together: it names folders, decides their order and is
 * compared with the current time.
 */
#include "generate/GameFileBackup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "generate/InterfaceKinds.h"
#include "generate/TextureContainer.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Separators sit at fixed positions 4, 7, 10, 13 and 16 of this width, which BackupOrder checks
// one character at a time.
constexpr std::size_t kStampLength = 19;  // "YYYY-MM-DD_HH-MM-SS"
// Suffixes 1 to this number are tried, by MakeBackupFolder and by FreeBackupName alike, before
// either gives up on that second.
constexpr int kMaxSameSecond = 1000;

// Truncates to whole seconds and splits into the calendar day and the time within it, so
// 14:03:22.7 gives "14-03-22". Every field is zero-padded to a fixed width, so plain string
// comparison of two stamps orders them in time.
std::string StampFor(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto second = floor<seconds>(now);
    const auto day = floor<days>(second);
    const year_month_day date{day};
    const hh_mm_ss time{second - day};
    char text[32];
    // Kept: the backups' names, by which users restore one and the newest is found.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u_%02d-%02d-%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// The order of a backup name: its stamp, then its suffix (none counts as 1);
// nothing for a name that is not a backup name.
std::optional<std::pair<std::string, int>> BackupOrder(const std::string& name) {
    // Shorter names cannot hold a stamp. Each of the first 19 characters must be the expected
    // separator or a digit.
    if (name.size() < kStampLength) return std::nullopt;
    for (std::size_t i = 0; i < kStampLength; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        const char separator = i == 10 ? '_' : (i == 4 || i == 7 || i == 13 || i == 16) ? '-' : '\0';
        if (separator ? name[i] != separator : !digit) return std::nullopt;
    }
    // Sorting on a (stamp, number) pair puts "<stamp>-10" after "<stamp>-9", which plain string
    // order would not. A bare stamp and "<stamp>-1" both get the key 1.
    std::pair<std::string, int> order{name.substr(0, kStampLength), 1};
    if (name.size() == kStampLength) return order;
    const std::string suffix = name.substr(kStampLength);
    // The suffix is a dash and then 1 to 4 digits with no leading zero, so std::stoi never sees
    // more than 9999.
    if (suffix.size() < 2 || suffix.size() > 5 || suffix[0] != '-' || suffix[1] == '0' ||
        !std::all_of(suffix.begin() + 1, suffix.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    order.second = std::stoi(suffix.substr(1));
    return order;
}

// Uses symlink_status, so a link to a file is not a regular file. An error leaves a status that is
// not a regular file, which gives false.
bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// The backup's game files and its strangers, each sorted.
std::pair<std::vector<fs::path>, std::vector<fs::path>> FilesUnder(const fs::path& root) {
    std::vector<fs::path> files, strangers;
    std::error_code error;
    // The loop stops at the first error, and that error is then thrown. Only file names are kept,
    // relative to `root`.
    for (auto it = fs::directory_iterator(root, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path name = it->path().filename();
        (IsRegularFile(it->path()) && IsGameFileName(name) ? files : strangers).push_back(name);
    }
    if (error) throw FileError(root, "cannot list the backup: " + error.message());
    std::sort(files.begin(), files.end());
    std::sort(strangers.begin(), strangers.end());
    return {files, strangers};
}

// Only the owner may look into a backup: the files may come from folders
// that others cannot read.
void KeepPrivate(const fs::path& folder) {
    std::error_code error;
    // Replaces all permission bits with read, write and execute for the owner alone.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) throw FileError(folder, "cannot make the backup folder private: " + error.message());
}

// The copy takes the original's permissions and modification time.
void KeepAttributes(const fs::path& original, const fs::path& copy) {
    std::error_code error;
    // CopyAndVerify has already checked that the original is a regular file, so the link-free
    // status carries its own bits. The modification time is set last because it is the final
    // change to the copy, and any later write would move it again.
    const fs::perms permissions = fs::symlink_status(original, error).permissions();
    if (!error) fs::permissions(copy, permissions, fs::perm_options::replace, error);
    if (error) throw FileError(copy, "cannot give the copy its original's permissions: " + error.message());
    const fs::file_time_type modified = fs::last_write_time(original, error);
    if (!error) fs::last_write_time(copy, modified, error);
    if (error) throw FileError(copy, "cannot give the copy its original's modification time: " + error.message());
}

// A new, empty backup folder under `root`, named after `stamp` (with a
// suffix when that is taken), or exactly `exactName` when one is given.
std::pair<std::string, fs::path> MakeBackupFolder(const fs::path& root, const std::string& stamp,
                                                  std::string_view exactName = {}) {
    std::error_code error;
    // Following links, a file at `root` is refused here. A link to a folder passes, but the
    // link-free check below then rejects it as "not a folder".
    if (fs::exists(root, error) && !fs::is_directory(root, error))
        throw FileError(root, "cannot make the backup folder: a file of this name is in the way");
    // create_directories reports true only when it made something, so a backup root that already
    // exists keeps the permissions it has.
    const bool made = fs::create_directories(root, error);
    if (error || !fs::is_directory(fs::symlink_status(root, error)))
        throw FileError(root, "cannot make the backup folder: " + (error ? error.message() : "it is not a folder"));
    if (made) KeepPrivate(root);
    // An exact name gets no suffix search: if that folder already exists, create_directory returns
    // false with no error, and this throws "it exists already".
    if (!exactName.empty()) {
        const fs::path folder = root / PathFromUtf8(exactName);
        if (!fs::create_directory(folder, error))
            throw FileError(folder, "cannot make the backup folder: " + (error ? error.message() : "it exists already"));
        KeepPrivate(folder);
        return {std::string(exactName), folder};
    }
    // Tries the stamp, then "<stamp>-2" up to "<stamp>-1000". create_directory both tests for the
    // name and claims it in one call, so no separate existence check comes first.
    for (int suffix = 1; suffix <= kMaxSameSecond; ++suffix) {
        const std::string name = suffix == 1 ? stamp : stamp + "-" + std::to_string(suffix);
        const fs::path folder = root / name;
        if (fs::create_directory(folder, error)) {
            KeepPrivate(folder);
            return {name, folder};
        }
        if (error) throw FileError(folder, "cannot make the backup folder: " + error.message());
    }
    throw FileError(root / stamp, "too many backups in the same second");
}

// Copies `original` to `copy` (which must not exist yet) and reads the copy
// back: only a copy known to equal its original counts as a backup.
void CopyAndVerify(const fs::path& original, const fs::path& copy) {
    // Refuses links and other non-regular entries before reading anything.
    if (!IsRegularFile(original)) throw FileError(original, "not a regular file");
    const std::vector<std::uint8_t> bytes = ReadWholeFile(original);
    if (!WriteNewFile(copy, bytes)) throw FileError(copy, "a file of that name is already in the backup");
    KeepAttributes(original, copy);
    // The copy is read back from disk and compared with the bytes read from the original; any
    // difference throws.
    if (ReadWholeFile(copy) != bytes) throw FileError(copy, "the copy reads back different from the original");
}

}  // namespace

std::optional<Backup> BackUpBeforeReplacing(const fs::path& folder, std::span<const fs::path> names,
                                            std::chrono::system_clock::time_point now, std::string_view name) {
    // Each file once where a file system that ignores letter case gives it
    // under two names; hard links under other names are replaced one by one
    // and so are copied one by one.
    std::set<fs::path> present;
    for (const fs::path& name : names) {
        std::error_code error;
        // Names with a folder part and entries that are not regular files are skipped without
        // error.
        if (name.has_parent_path() || !IsRegularFile(folder / name)) continue;
        // A name counts as already present only when it matches a kept name ignoring case and
        // fs::equivalent finds both to be the same file. Two distinct files that differ only in
        // case are both kept.
        const bool known = std::any_of(present.begin(), present.end(), [&](const fs::path& other) {
            return SameNameIgnoringCase(PathText(name), PathText(other)) &&
                   fs::equivalent(folder / name, folder / other, error);
        });
        // std::set keeps the names sorted and unique, so the files are copied in that order.
        if (!known) present.insert(name.lexically_normal());
    }
    // When nothing is there to back up, no folder, not even the backup root, is made.
    if (present.empty()) return std::nullopt;

    // MakeBackupFolder uses the stamp only when `name` is empty.
    auto [madeName, backupFolder] = MakeBackupFolder(folder / kBackupFolderName, StampFor(now), name);
    // `ours` keeps its default of true here.
    Backup backup{madeName, backupFolder, {}, {}};
    for (const fs::path& file : present) {
        try {
            CopyAndVerify(folder / file, backupFolder / file);
            backup.files.push_back(file);
        } catch (const FileError& failure) {
            // One failed file discards the whole backup folder, copies made so far included. The
            // backup root stays, and the error is thrown again naming the original file.
            std::error_code ignored;
            fs::remove_all(backupFolder, ignored);
            throw FileError(folder / file, std::string("cannot be backed up (") + failure.what() + ")");
        }
    }
    return backup;
}

// Walks the whole tree without following links. Folders are never listed, and a folder named
// kBackupFolderName is not entered. Entries that `takes` accepts go into `files` when they are
// regular files and into `notRegular` otherwise, for example a link.
TreeFiles FilesOfTree(const fs::path& root, bool (*takes)(const fs::path&)) {
    TreeFiles tree;
    std::error_code error;
    fs::recursive_directory_iterator entry(root, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const fs::file_status status = entry->symlink_status(error);
        // Any status error ends the walk; it is thrown below.
        if (error) break;
        if (fs::is_directory(status)) {
            if (entry->path().filename() == kBackupFolderName) entry.disable_recursion_pending();
            continue;
        }
        if (!takes(entry->path())) continue;
        (fs::is_regular_file(status) ? tree.files : tree.notRegular).push_back(entry->path().lexically_relative(root));
    }
    if (error) throw FileError(root, "cannot read the folder: " + error.message());
    std::sort(tree.files.begin(), tree.files.end());
    std::sort(tree.notRegular.begin(), tree.notRegular.end());
    return tree;
}

bool DropUnchanged(const fs::path& folder, Backup& backup) {
    std::vector<fs::path> kept;
    for (const fs::path& file : backup.files) {
        bool same = false;
        try {
            // A read failure leaves `same` false, so that copy stays in the backup.
            same = IsRegularFile(folder / file) && ReadWholeFile(folder / file) == ReadWholeFile(backup.folder / file);
        } catch (const FileError&) {
        }
        std::error_code error;
        // A copy leaves the list only if it equals the current file and its removal succeeds.
        if (!same || !fs::remove(backup.folder / file, error)) kept.push_back(file);
    }
    backup.files = std::move(kept);
    // With nothing left, the folder is removed; fs::remove only succeeds on an empty folder.
    if (!backup.files.empty()) return true;
    std::error_code ignored;
    fs::remove(backup.folder, ignored);
    fs::remove(backup.folder.parent_path(), ignored);  // only when no other backup is left in it
    return false;
}

std::vector<Backup> ListBackups(const fs::path& folder) {
    const fs::path root = folder / kBackupFolderName;
    std::vector<std::pair<std::pair<std::string, int>, Backup>> found;
    std::error_code error;
    // A missing backup root gives an empty list, not an error.
    if (!fs::is_directory(root, error)) return {};
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        const std::string name = PathText(entry.path().filename());
        const auto order = BackupOrder(name);
        // Entries whose names are not backup names, and links, even links to folders, are skipped.
        if (!order || !fs::is_directory(fs::symlink_status(entry.path(), error))) continue;
        auto [files, strangers] = FilesUnder(entry.path());
        found.push_back({*order, Backup{name, entry.path(), files, strangers, OwnedByThisUser(entry.path())}});
    }
    if (error) throw FileError(root, "cannot list the backups: " + error.message());
    // Orders by the (stamp, suffix) key, oldest first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Backup> backups;
    for (auto& [order, backup] : found) backups.push_back(std::move(backup));
    return backups;
}

std::string FreeBackupName(std::span<const fs::path> folders, std::chrono::system_clock::time_point now) {
    const std::string stamp = StampFor(now);
    for (int suffix = 1; suffix <= kMaxSameSecond; ++suffix) {
        const std::string name = suffix == 1 ? stamp : stamp + "-" + std::to_string(suffix);
        // A name is free only if no folder has anything at that path. A dangling link counts as
        // taken, because symlink_status sees the link itself.
        const bool free = std::none_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
            std::error_code error;
            return fs::exists(fs::symlink_status(folder / kBackupFolderName / name, error));
        });
        if (free) return name;
    }
    // With no folders given, the error names an empty path.
    throw FileError(folders.empty() ? fs::path() : folders.front() / kBackupFolderName / stamp,
                    "too many backups in the same second");
}

std::vector<FolderBackup> ListBackupsOfTree(const fs::path& root) {
    std::vector<FolderBackup> found;
    // The root's own backups come first, with an empty relative folder.
    for (Backup& backup : ListBackups(root)) found.push_back({fs::path(), std::move(backup)});
    std::error_code error;
    fs::recursive_directory_iterator entry(root, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const fs::file_status status = entry->symlink_status(error);
        if (error || !fs::is_directory(status)) continue;
        if (entry->path().filename() == kBackupFolderName) {
            entry.disable_recursion_pending();
            continue;
        }
        // Every real folder under the root except the backup folders themselves is asked for its
        // backups.
        for (Backup& backup : ListBackups(entry->path()))
            found.push_back({entry->path().lexically_relative(root), std::move(backup)});
    }
    if (error) throw FileError(root, "cannot read the folder: " + error.message());
    // stable_sort by the backup-name key keeps a run's parts next to one another and leaves parts
    // with equal keys in walk order, root first.
    std::stable_sort(found.begin(), found.end(), [](const FolderBackup& a, const FolderBackup& b) {
        return BackupOrder(a.backup.name) < BackupOrder(b.backup.name);
    });
    return found;
}

std::size_t BackupRun::FileCount() const {
    std::size_t count = 0;
    // Counts only game files; strangers are not included.
    for (const FolderBackup* part : parts) count += part->backup.files.size();
    return count;
}

std::vector<BackupRun> BackupRuns(const std::vector<FolderBackup>& backups) {
    std::vector<BackupRun> runs;
    for (const FolderBackup& backup : backups) {
        // Groups only neighbours with the same name, so the input must already be sorted as
        // ListBackupsOfTree leaves it. The parts point into `backups`, which must outlive the runs
        // and stay unchanged.
        if (runs.empty() || runs.back().name != backup.backup.name) runs.push_back({backup.backup.name, {}});
        runs.back().parts.push_back(&backup);
    }
    return runs;
}

const BackupRun* MostRecentRun(std::span<const BackupRun> runs, std::chrono::system_clock::time_point now) {
    std::vector<Backup> firsts;
    for (const BackupRun& run : runs) {
        // Each run has at least one part, because BackupRuns creates a run only when it adds one.
        // The first part's copy stands in for the run, and ownership is reduced to true only when
        // every part is ours.
        Backup first = run.parts.front()->backup;
        for (const FolderBackup* part : run.parts) first.ours = first.ours && part->backup.ours;
        firsts.push_back(std::move(first));
    }
    const Backup* chosen = MostRecentBackup(firsts, now);
    // The pointer difference inside `firsts` gives the matching index in `runs`.
    return chosen ? &runs[static_cast<std::size_t>(chosen - firsts.data())] : nullptr;
}

const Backup* MostRecentBackup(std::span<const Backup> backups, std::chrono::system_clock::time_point now) {
    const std::string latestPossible = StampFor(now);
    for (auto it = backups.rbegin(); it != backups.rend(); ++it)
        if (it->ours && it->name.substr(0, kStampLength) <= latestPossible) return &*it;
    return nullptr;
}

bool IsGameFileName(const fs::path& name) {
    // Rejects anything with a folder part, and names with no file name, such as a path ending in a
    // separator.
    if (name.has_parent_path() || !name.has_filename()) return false;
    const std::string text = PathText(name);
    // Any container: wrap replaces textures under every name a client uses.
    if (ContainerKindOfExtension(PathText(name.extension()))) return true;
    for (const InterfaceKind& kind : InterfaceKinds())
        for (const Tile& tile : kind.tiles)
            if (SameNameIgnoringCase(text, tile.ContainerName()) || SameNameIgnoringCase(text, tile.CleanupCopyName()))
                return true;
    return false;
}

RestoreReport RestoreBackup(const fs::path& folder, const Backup& backup, std::chrono::system_clock::time_point now,
                            std::string_view undoName) {
    RestoreReport report;
    // The undo backup is made before anything is written. If it throws, the exception leaves this
    // function and no file is touched.
    report.undo = BackUpBeforeReplacing(folder, backup.files, now, undoName);
    for (const fs::path& file : backup.files) {
        const fs::path target = folder / file;
        try {
            // Only regular files under game-file names are written back. Anything else is reported
            // as a failure and stays in the backup.
            if (!IsGameFileName(file) || !IsRegularFile(backup.folder / file))
                throw FileError(backup.folder / file, "not a game file: left in the backup");
            const std::vector<std::uint8_t> bytes = ReadWholeFile(backup.folder / file);
            WriteFileReplacing(target, bytes);
            // The restored file takes the permissions and modification time of the backup copy.
            KeepAttributes(backup.folder / file, target);
            report.restored.push_back(target);
        } catch (const FileError& failure) {
            // A failure is recorded against its target, and the loop goes on with the next file.
            report.failures.emplace_back(target, failure.what());
        }
    }
    return report;
}

}  // namespace quorvane
