#include "platform/FileSystem.h"

#include <algorithm>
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

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path exact = folder / PathFromUtf8(name);
    if (fs::exists(fs::symlink_status(exact, error))) return exact;
    auto sameName = [&](const std::string& other) {
        return std::equal(other.begin(), other.end(), name.begin(), name.end(), [](unsigned char a, unsigned char b) {
            return std::tolower(a) == std::tolower(b);
        });
    };
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (sameName(PathText(it->path().filename()))) return it->path();
    return std::nullopt;
}

}  // namespace quorvane
