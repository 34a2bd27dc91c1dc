// File services of the host system: whole-file reads, complete-or-nothing
// writes, deletion and existence tests. Failures are thrown as FileError,
// whose message names the file and the system's own reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& file, const std::string& cause);
    const std::filesystem::path& file() const noexcept { return file_; }

private:
    std::filesystem::path file_;
};

// UTF-8 text of a path, for messages, and a path from UTF-8 text.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view text);

// True when `path` names a normal file: present, not a folder, and on Windows
// neither hidden nor system. Never throws; any error counts as "not found".
bool FileExists(const std::filesystem::path& path) noexcept;

// Whether two file names are the same but for the case of their ASCII
// letters, as the game client's Windows file system compares them.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The entry of `folder` called `name` without regard to letter case, as the
// game client's Windows file system finds it: `name` itself when it exists,
// else the first entry whose name differs only in the case of its ASCII
// letters. Links are not followed. Never throws; nothing when there is none.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder, std::string_view name);

// Whether this user owns `path` itself (a link, not what it points to), where
// the system knows owners; true where it does not. Never throws.
bool OwnedByThisUser(const std::filesystem::path& path) noexcept;

// `text` with its ASCII letters in lower case, as names are compared without
// regard to letter case; and a path's extension so (".jpg"), for choosing by
// extension.
std::string AsciiLowerCase(std::string text);
std::string LowerCaseExtension(const std::filesystem::path& path);

// What stands at `entry` when it is no regular file, in words: "a folder",
// "a link", "a named pipe" ... Never throws.
std::string EntryKind(const std::filesystem::path& entry);

// The whole content of a regular file. Anything else (a folder, a named pipe,
// a device) is refused without waiting on it.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Whether the regular file at `path` holds exactly `bytes`, read a piece at a
// time (no copy of the whole file is made); false when it cannot be read.
bool FileHoldsExactly(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) noexcept;

// Writes `bytes` to a temporary file beside `target`, flushes it to the disk
// and only then renames it over `target`, which keeps its permissions. A
// failure leaves `target` as it was (absent, or holding its old content) and
// no temporary file behind.
void WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Writes `bytes` to `target` only if nothing exists there yet, through a
// temporary file as above. Returns false, writing nothing, when a file
// already exists at `target`.
bool WriteNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// WriteNewFile for working files whose loss in a crash costs nothing (the
// next run makes them again): published the same way, never replacing a
// file, but not flushed to the disk first, which costs a wait for the disk
// per file.
bool WriteNewWorkingFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// WriteNewWorkingFile for copies the user keeps that the next run can make
// again (the pictures of an unwrapped folder): not flushed, but with the
// permissions of an ordinary new file, where a working file is its owner's
// alone.
bool WriteNewUserCopy(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

#ifndef _WIN32
// How WriteNewFile puts its complete temporary file under a name that must
// not be taken, in the order it tries them; each one serves file systems that
// refuse the one before. A rename that refuses to replace is refused by FUSE
// and network file systems that know no rename flags; a hard link, by FAT and
// exFAT. The last resort creates the name exclusively and writes it in place:
// it never replaces a file and removes its file when a write fails, but a
// reader may see the file before it is complete.
enum class NewFilePublishing { RenameNoReplace, HardLink, ExclusiveCreate };

// WriteNewFile starting at `first`, so that tests can force the fallbacks.
bool WriteNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, NewFilePublishing first);
#endif

// Overwrites `target` in place, without flushing it to the disk: for working
// files whose loss or damage costs nothing.
void WriteScratchFile(const std::filesystem::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces);

void DeleteFileOrThrow(const std::filesystem::path& path);

// Throws FileError naming `folder` and the system's reason when no file can
// be created in it (read-only, full, no permission); leaves nothing behind.
void CheckFolderWritable(const std::filesystem::path& folder);

}  // namespace quorvane
