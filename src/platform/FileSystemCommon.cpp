/*
 * Holds the file helpers that need no system-specific calls. These cover path text, ASCII
 * case-insensitive name matching and lookup, a piecewise comparison of a file with bytes in
 * memory, a folder write probe, and words for entries that are not regular files. Conversions
 * between paths and text go through u8string, so names keep their UTF-8 bytes. FileError's message
 * begins with PathText of its file followed by ": ". CheckFolderWritable strips exactly that
 * prefix when it rewraps a probe failure.
 */
#include "platform/FileSystem.h"

#include <vector>

#include <cstring>

#include <fstream>

#include <algorithm>
#include <atomic>
#include <random>
#include <cctype>

namespace quorvane {

FileError::FileError(const std::filesystem::path& file, const std::string& cause)
    : std::runtime_error((file.empty() ? std::string("\"\"") : PathText(file)) + ": " + cause), file_(file) {}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // Names of different lengths compare unequal. Each byte goes through unsigned char, so UTF-8
    // bytes reach tolower as non-negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path exact = folder / PathFromUtf8(name);
    // symlink_status does not follow links, so a dangling link under the exact name still counts
    // as found. An iteration error ends the search with nothing.
    if (fs::exists(fs::symlink_status(exact, error))) return exact;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (SameNameIgnoringCase(PathText(it->path().filename()), name)) return it->path();
    return std::nullopt;
}

bool FileHoldsExactly(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) noexcept {
    try {
        std::error_code error;
        // A missing file or one of a different size is rejected without reading any of it.
        if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) != bytes.size() ||
            error)
            return false;
        std::ifstream file(path, std::ios::binary);
        std::vector<char> piece(std::size_t(1) << 20);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t wanted = std::min(piece.size(), bytes.size() - done);
            if (!file.read(piece.data(), static_cast<std::streamsize>(wanted))) return false;
            if (std::memcmp(piece.data(), bytes.data() + done, wanted) != 0) return false;
            done += wanted;
        }
        // The peek catches bytes appended after the size was checked. Any exception, including
        // failing to allocate the one-megabyte piece, yields false.
        return file.peek() == std::ifstream::traits_type::eof();
    } catch (const std::exception&) {
        return false;
    }
}

void CheckFolderWritable(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path probe =
        folder / (".quorvane-write-check-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
    try {
        if (!WriteNewWorkingFile(probe, {})) return;  // something of that name exists: the folder takes names
    } catch (const FileError& failure) {
        std::string reason = failure.what();
        const std::string prefix = PathText(probe) + ": ";
        // Example: "dir/.quorvane-write-check-7-0: Permission denied" becomes "dir: nothing can be
        // written here (Permission denied)".
        if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
        throw FileError(folder, "nothing can be written here (" + reason + ")");
    }
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
}

std::string EntryKind(const std::filesystem::path& entry) {
    namespace fs = std::filesystem;
    std::error_code error;
    // symlink_status reports a link as a link rather than as its target. An error leaves a type
    // that falls to the default text.
    switch (fs::symlink_status(entry, error).type()) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::symlink: return "a link";
    case fs::file_type::fifo: return "a named pipe";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
    }
}


std::string AsciiLowerCase(std::string text) {
    // Only A to Z change, so bytes of multi-byte UTF-8 characters stay untouched whatever the
    // locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The extension keeps its dot: "Photo.JPG" gives ".jpg", and a name without one gives an empty
// string.
std::string LowerCaseExtension(const std::filesystem::path& path) { return AsciiLowerCase(PathText(path.extension())); }

}  // namespace quorvane
