#include "platform/TemporaryFolder.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

namespace fs = std::filesystem;

unsigned long CurrentProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

// Whether no process `id` runs any more. When in doubt (no right to ask,
// say), it runs.
bool ProcessHasEnded(unsigned long id) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
#endif
}

// Creates `folder`, readable by its owner only. False when it exists.
bool CreatePrivateFolder(const fs::path& folder, std::error_code& error) {
#ifdef _WIN32
    // The user's own temporary folder is private to the user already.
    return fs::create_directory(folder, error);
#else
    error.clear();
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) error = std::error_code(errno, std::generic_category());
    return false;
#endif
}

// Removes the folders `prefix`<process>-<number> under `base` whose process
// has ended without removing its folder (killed, or the machine went down).
void RemoveFoldersOfEndedRuns(const fs::path& base, std::string_view prefix) {
    std::error_code error;
    for (fs::directory_iterator entry(base, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = PathText(entry->path().filename());
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        unsigned long process = 0;
        const char* digits = name.data() + prefix.size();
        const auto [stop, bad] = std::from_chars(digits, name.data() + name.size(), process);
        if (bad != std::errc() || stop == digits || *stop != '-' || process == CurrentProcessId()) continue;
        std::error_code notFolder;
        if (!ProcessHasEnded(process) || !fs::is_directory(fs::symlink_status(entry->path(), notFolder)) ||
            !OwnedByThisUser(entry->path()))
            continue;
        std::error_code ignored;
        fs::remove_all(entry->path(), ignored);
    }
}

}  // namespace

TemporaryFolder::TemporaryFolder(const char* prefix) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) throw FileError("temporary folder", error.message());
    RemoveFoldersOfEndedRuns(base, prefix);
    std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           std::random_device{}());
    // The process in the name tells a later run whether this one still runs.
    const std::string stem = prefix + std::to_string(CurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = base / (stem + std::to_string(random() % 1'000'000'000'000ULL));
        if (CreatePrivateFolder(path_, error)) {
            removeWhenStopped_.emplace([folder = path_] {
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            });
            return;
        }
        if (error) throw FileError(path_, "cannot create folder: " + error.message());
    }
    throw FileError(base, "cannot create a private folder");
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace quorvane
