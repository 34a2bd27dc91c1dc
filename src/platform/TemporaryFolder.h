// A private folder under the system's temporary folder, readable by its
// owner only, removed with all it holds when the object goes or the run is
// stopped (StopSignals.h). Its name holds the process's id: making one also
// clears away the folders of the same prefix that ended processes left.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/StopSignals.h"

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
    std::optional<StopAction> removeWhenStopped_;
};

}  // namespace quorvane
