/*
 * Carries out file work on Windows: whole-file reading, writing through a temporary file moved
 * into place, scratch writing and deletion, each failure thrown as a FileError with the path and
 * the system's reason. The publishing writers make a uniquely named .part file beside the target,
 * write it, flush it when asked, and rename it with MoveFileExW; the flags each caller passes
 * decide whether an existing target is replaced and whether the move is written through. Each
 * writer holds the value from DeferStop for its whole run.
 */
#include "platform/FileSystem.h"
#include "platform/StopSignals.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace quorvane {
namespace {

// FormatMessageW allocates the text; trailing CR, LF and full stops are cut so it can follow
// "cannot open: ", and an unknown code reads "system error N".
std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length ? std::wstring(text, length) : L"system error " + std::to_wstring(error);
    if (text) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.'))
        wide.pop_back();
    return PathText(std::filesystem::path(wide));
}

// Empty means INVALID_HANDLE_VALUE, not null; Close reports whether CloseHandle succeeded, since a
// write can fail only at closing.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle) {
        Close();
        handle_ = handle;
    }
    bool Close() {
        bool ok = true;
        if (valid()) ok = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

}  // namespace

bool FileExists(const std::filesystem::path& path) noexcept {
    // GetFileAttributesW takes no wildcards, so "a*.jpg" is never taken for
    // whichever file happens to match it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Folders and hidden or system files count as absent.
    const DWORD notNormal = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & notNormal) == 0;
}

// Every file a user can reach in the folders this program uses is treated as theirs.
bool OwnedByThisUser(const std::filesystem::path&) noexcept { return true; }

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    // Other programs may hold the file open, for writing too (an editor, a
    // download still being saved): a reader shares every access with them.
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        // The error is taken before GetFileAttributesW, which can change the last error.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw FileError(path, "is a folder");
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) throw FileError(path, "no such file");
        throw FileError(path, "cannot open: " + SystemReason(error));
    }
    // Pipes, consoles and devices are refused.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) throw FileError(path, "not a regular file");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) throw FileError(path, "cannot read: " + SystemReason(GetLastError()));
    // The cap also keeps each ReadFile count within a DWORD.
    if (size.QuadPart > 0x7FFFFFFF) throw FileError(path, "file is larger than 2 GiB");

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr))
            throw FileError(path, "cannot read: " + SystemReason(GetLastError()));
        // A read of 0 before the end means the file is now shorter than its reported size.
        if (got == 0) throw FileError(path, "file shrank while it was being read");
        done += got;
    }
    return bytes;
}

namespace {

// Whether a written file is flushed to the disk before it is published.
enum class Flush { ToDisk, No };

// Writes `bytes` into a new temporary file beside `target`, flushed to the
// disk by `flush`, and returns its path. Nothing is left behind on failure.
std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                           Flush flush = Flush::ToDisk) {
    Handle file(INVALID_HANDLE_VALUE);
    std::filesystem::path temporary;
    // Tries up to 100 names, target.<pid>-<n>.part: for a.png in process 412, first
    // a.png.412-0.part. CREATE_NEW fails with ERROR_FILE_EXISTS on a taken name and the next n is
    // tried; any other error throws at once.
    for (unsigned attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = target;
        temporary += L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".part";
        file.Reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
        if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS)
            throw FileError(target, "cannot create: " + SystemReason(GetLastError()));
    }
    if (!file.valid()) throw FileError(target, "cannot create a temporary file beside it");

    // Closed before deleting, since a file still open with no sharing cannot be deleted.
    auto fail = [&](const std::string& what, DWORD error) {
        file.Close();
        DeleteFileW(temporary.c_str());
        throw FileError(target, what + SystemReason(error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 GiB per call, so the count fits a DWORD.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD put = 0;
        // A write of 0 bytes counts as failure, so the loop cannot spin.
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &put, nullptr) || put == 0)
            fail("cannot write: ", GetLastError());
        done += put;
    }
    if (flush == Flush::ToDisk && !FlushFileBuffers(file.get())) fail("cannot write: ", GetLastError());
    // Close's result is checked, since a write error can surface only then.
    if (!file.Close()) fail("cannot write: ", GetLastError());
    return temporary;
}

// Returns false when the target exists and replacing was not asked for; on every failure the
// temporary file is deleted.
bool Publish(const std::filesystem::path& temporary, const std::filesystem::path& target, DWORD flags) {
    if (MoveFileExW(temporary.c_str(), target.c_str(), flags)) return true;
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    throw FileError(target, (flags & MOVEFILE_REPLACE_EXISTING ? "cannot replace: " : "cannot create: ") + SystemReason(error));
}

}  // namespace

void WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const auto stopWaits = DeferStop();
    if (!Publish(WriteTemporaryBeside(target, bytes), target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileError(target, "cannot replace the existing file");
}

bool WriteNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const auto stopWaits = DeferStop();
    // An existing target is kept and false returned.
    return Publish(WriteTemporaryBeside(target, bytes), target, MOVEFILE_WRITE_THROUGH);
}

bool WriteNewWorkingFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const auto stopWaits = DeferStop();
    // Neither flushed to the disk nor written through on the move.
    return Publish(WriteTemporaryBeside(target, bytes, Flush::No), target, 0);
}

// Windows keeps no owner-only mode for working files: a user's copy is
// written as a working file is.
bool WriteNewUserCopy(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    return WriteNewWorkingFile(target, bytes);
}

void WriteScratchFile(const std::filesystem::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces) {
    const auto stopWaits = DeferStop();
    // CREATE_ALWAYS empties an existing file, and writing goes in place with no temporary, so a
    // failure part-way leaves part of the pieces in the target.
    Handle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw FileError(target, "cannot create: " + SystemReason(GetLastError()));
    for (std::span<const std::uint8_t> bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            DWORD put = 0;
            if (!WriteFile(file.get(), bytes.data() + done, chunk, &put, nullptr) || put == 0)
                throw FileError(target, "cannot write: " + SystemReason(GetLastError()));
            done += put;
        }
    }
    if (!file.Close()) throw FileError(target, "cannot write: " + SystemReason(GetLastError()));
}

void DeleteFileOrThrow(const std::filesystem::path& path) {
    if (!DeleteFileW(path.c_str())) throw FileError(path, "cannot delete: " + SystemReason(GetLastError()));
}

}  // namespace quorvane
