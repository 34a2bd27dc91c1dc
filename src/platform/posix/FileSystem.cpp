#include "platform/FileSystem.h"

#include <cerrno>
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

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw FileError(path, "cannot open: " + SystemReason(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw FileError(path, "cannot read: " + SystemReason(errno));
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

// Writes `bytes` into a new temporary file beside `target`, flushed to the
// disk, and returns its path. Nothing is left behind on failure.
std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    std::string pattern = target.string() + ".XXXXXX.part";
    const int suffixLength = 5;  // ".part"
    FileDescriptor file(::mkstemps(pattern.data(), suffixLength));
    if (file.get() < 0) throw FileError(target, "cannot create: " + SystemReason(errno));
    const std::filesystem::path temporary = pattern;

    auto fail = [&](const std::string& what, int error) {
        file.Close();
        ::unlink(temporary.c_str());
        throw FileError(target, what + SystemReason(error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            fail("cannot write: ", errno);
        }
        done += static_cast<std::size_t>(put);
    }
    // mkstemps creates the file readable by its owner only; give it the
    // permissions an ordinary new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(file.get(), 0666 & ~mask) != 0) fail("cannot set permissions: ", errno);
    if (::fsync(file.get()) != 0) fail("cannot write: ", errno);
    if (file.Close() != 0) fail("cannot write: ", errno);
    return temporary;
}

}  // namespace

void WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path temporary = WriteTemporaryBeside(target, bytes);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileError(target, "cannot replace: " + SystemReason(error));
    }
}

bool WriteNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path temporary = WriteTemporaryBeside(target, bytes);
    // link() publishes the complete file and fails if the name is taken.
    const int result = ::link(temporary.c_str(), target.c_str());
    const int error = errno;
    ::unlink(temporary.c_str());
    if (result == 0) return true;
    if (error == EEXIST) return false;
    throw FileError(target, "cannot create: " + SystemReason(error));
}

void WriteScratchFile(const std::filesystem::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces) {
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) throw FileError(target, "cannot create: " + SystemReason(errno));
    for (std::span<const std::uint8_t> bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(file.get(), bytes.data() + done, bytes.size() - done);
            if (put < 0) {
                if (errno == EINTR) continue;
                throw FileError(target, "cannot write: " + SystemReason(errno));
            }
            done += static_cast<std::size_t>(put);
        }
    }
    if (file.Close() != 0) throw FileError(target, "cannot write: " + SystemReason(errno));
}

void DeleteFileOrThrow(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) throw FileError(path, "cannot delete: " + SystemReason(errno));
}

}  // namespace quorvane
