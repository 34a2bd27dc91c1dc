#include "platform/TemporaryFolder.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "platform/FileSystem.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorvane {

TemporaryFolder::TemporaryFolder(const char* prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) throw FileError("temporary folder", error.message());
    std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = base / (std::string(prefix) + std::to_string(random() % 1'000'000'000'000ULL));
        if (std::filesystem::create_directory(path_, error)) return;
        if (error) throw FileError(path_, "cannot create folder: " + error.message());
    }
    throw FileError(base, "cannot create a private folder");
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace quorvane
