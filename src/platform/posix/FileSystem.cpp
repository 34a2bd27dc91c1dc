#include "platform/FileSystem.h"
#include "platform/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {
namespace {

std::string SystemReason(int error) { return std::strerror(error); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int get() const { return fd_; }
    int Close() {
        int result = 0;
        if (fd_ >= 0) result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

}  // namespace

bool FileExists(const std::filesystem::path& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool OwnedByThisUser(const std::filesystem::path& path) noexcept {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer; it is then
    // refused below like anything else that is not a regular file.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) throw FileError(path, errno == ENOENT ? "no such file" : "cannot open: " + SystemReason(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw FileError(path, "cannot read: " + SystemReason(errno));
    if (S_ISDIR(info.st_mode)) throw FileError(path, "is a folder");
    if (!S_ISREG(info.st_mode)) throw FileError(path, "not a regular file");

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError(path, "cannot read: " + SystemReason(errno));
        }
        if (got == 0) throw FileError(path, "file shrank while it was being read");
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

namespace {

// Writes all of `bytes`; returns 0, or the errno of the failed write.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// A result is flushed to the disk before it is published and gets the
// permissions of an ordinary new file; a working file (its loss costs
// nothing, the next run makes it again) is not flushed and is readable by
// its owner only: it holds the user's picture. A copy the user keeps (made
// again by running again) is not flushed either, but is an ordinary file.
enum class Flush { ToDisk, No, NoForUser };

// Creates `path`, which must not exist, writes `bytes` into it and (by
// `flush`) flushes it to the disk. On failure the file is removed and
// FileError names `target`. Returns false when `path` exists already.
bool WriteExclusively(const std::filesystem::path& path, const std::filesystem::path& target,
                      std::span<const std::uint8_t> bytes, Flush flush) {
    // No chmod afterwards: the umask gives a result the permissions an
    // ordinary new file gets, and FAT file systems, which keep no
    // permissions, refuse chmod.
    const mode_t mode = flush == Flush::No ? 0600 : 0666;
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file.get() < 0) {
        if (errno == EEXIST) return false;
        throw FileError(target, "cannot create: " + SystemReason(errno));
    }
    int error = WriteAll(file.get(), bytes);
    if (error == 0 && flush == Flush::ToDisk && ::fsync(file.get()) != 0) error = errno;
    if (file.Close() != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        throw FileError(target, "cannot write: " + SystemReason(error));
    }
    return true;
}

// Writes `bytes` into a new temporary file beside `target`, flushed to the
// disk by `flush`, and returns its path. Nothing is left behind on failure.
std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                           Flush flush = Flush::ToDisk) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path temporary =
            target.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
        if (WriteExclusively(temporary, target, bytes, flush)) return temporary;
    }
    throw FileError(target, "cannot create a temporary file beside it");
}

// Errors by which a file system says that it does not offer an operation at
// all, rather than that the operation failed.
bool RenameFlagsRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}
bool HardLinksRefused(int error) {
    return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace

void WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const auto stopWaits = DeferStop();
    const std::filesystem::path temporary = WriteTemporaryBeside(target, bytes);
    // A file replaced keeps its permissions (a read-only texture stays
    // read-only). Where the file system keeps none (FAT), chmod fails and
    // there is nothing to keep.
    struct stat replaced {};
    if (::lstat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        static_cast<void>(::chmod(temporary.c_str(), replaced.st_mode & 07777));
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileError(target, "cannot replace: " + SystemReason(error));
    }
}

bool WriteNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    return WriteNewFile(target, bytes, NewFilePublishing::RenameNoReplace);
}

namespace {

bool PublishNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, NewFilePublishing first,
                    Flush flush) {
    const auto stopWaits = DeferStop();
    if (first == NewFilePublishing::ExclusiveCreate) return WriteExclusively(target, target, bytes, flush);

    const std::filesystem::path temporary = WriteTemporaryBeside(target, bytes, flush);
    if (first == NewFilePublishing::RenameNoReplace) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
        const int error = errno;
        if (!RenameFlagsRefused(error)) {
            ::unlink(temporary.c_str());
            if (error == EEXIST) return false;
            throw FileError(target, "cannot create: " + SystemReason(error));
        }
    }
    // link() publishes the complete file and fails if the name is taken.
    const int result = ::link(temporary.c_str(), target.c_str());
    const int error = errno;
    ::unlink(temporary.c_str());
    if (result == 0) return true;
    if (error == EEXIST) return false;
    if (!HardLinksRefused(error)) throw FileError(target, "cannot create: " + SystemReason(error));
    return WriteExclusively(target, target, bytes, flush);
}

}  // namespace

bool WriteNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, NewFilePublishing first) {
    return PublishNewFile(target, bytes, first, Flush::ToDisk);
}

bool WriteNewWorkingFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    return PublishNewFile(target, bytes, NewFilePublishing::RenameNoReplace, Flush::No);
}

bool WriteNewUserCopy(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    return PublishNewFile(target, bytes, NewFilePublishing::RenameNoReplace, Flush::NoForUser);
}

void WriteScratchFile(const std::filesystem::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces) {
    const auto stopWaits = DeferStop();
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (file.get() < 0) throw FileError(target, "cannot create: " + SystemReason(errno));
    for (std::span<const std::uint8_t> bytes : pieces)
        if (const int error = WriteAll(file.get(), bytes)) throw FileError(target, "cannot write: " + SystemReason(error));
    if (file.Close() != 0) throw FileError(target, "cannot write: " + SystemReason(errno));
}

void DeleteFileOrThrow(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) throw FileError(path, "cannot delete: " + SystemReason(errno));
}

}  // namespace quorvane
