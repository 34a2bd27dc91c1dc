#include "platform/FileSystem.h"

namespace quorvane {

FileError::FileError(const std::filesystem::path& file, const std::string& cause)
    : std::runtime_error(PathText(file) + ": " + cause), file_(file) {}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace quorvane
