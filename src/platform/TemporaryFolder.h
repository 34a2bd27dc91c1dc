// A private folder under the system's temporary folder, removed with all it
// holds when the object goes.
#pragma once

#include <filesystem>

namespace quorvane {

class TemporaryFolder {
public:
    // Throws FileError when no folder can be made.
    explicit TemporaryFolder(const char* prefix);
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whether standard error goes to a terminal (for progress lines).
bool StandardErrorIsTerminal();

}  // namespace quorvane
