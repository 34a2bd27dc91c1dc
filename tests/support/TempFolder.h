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

// `size` bytes with the structure of a JPEG file (start marker, application
// segments holding a counting pattern, end marker) but no picture; below 8
// bytes only the start of one.
std::vector<std::uint8_t> FakeJpeg(std::size_t size);

}  // namespace quorvane::testing
