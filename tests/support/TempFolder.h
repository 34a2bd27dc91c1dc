// A fresh folder for one test, removed with everything in it afterwards, and
// small file helpers for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quorvane::testing {

class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Names of the files in the folder, sorted.
    std::vector<std::string> FileNames() const;

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// `size` bytes that start like a JPEG file and are otherwise a counting pattern.
std::vector<std::uint8_t> FakeJpeg(std::size_t size);

}  // namespace quorvane::testing
