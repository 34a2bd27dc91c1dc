/*
 * Gives each test its own new folder under the system temporary directory and deletes it with its
 * contents when the TempFolder goes out of scope. FileNames lists what a run left there.
 * WriteBytes and ReadBytes move whole files as bytes and throw std::runtime_error when the stream
 * fails. FakeJpeg builds bytes laid out like a JPEG file but holding no picture.
 */
#include "support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace quorvane::testing {

TempFolder::TempFolder() {
    // Shared by every folder in the process, so two folders made in one process get different
    // names even if the random device repeats a value.
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = std::filesystem::temp_directory_path() /
                ("quorvane-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++));
        // create_directory returns false when the name is already taken, so a clash just tries a
        // new name; after 100 clashes the constructor gives up.
        if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // stays behind.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator visits entries in no set order, so sorting makes the list comparable
    // between runs.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, which the flush result reports.
    if (!file.flush()) throw std::runtime_error("cannot write test file " + path.string());
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read test file " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> FakeJpeg(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // Every byte starts as the pattern i*7+1; the markers and lengths below overwrite some of it.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    if (size < 8) {
        const std::uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE0};
        std::copy_n(head, std::min(size, sizeof head), bytes.begin());
        return bytes;
    }
    // Application segments of the pattern between the start and end markers.
    bytes[0] = 0xFF, bytes[1] = 0xD8;
    std::size_t p = 2;
    const std::size_t end = size - 2;
    while (p < end) {
        std::size_t segment = std::min<std::size_t>(end - p, 2 + 0xFFFF);
        const std::size_t rest = end - p - segment;
        // Worked case: with 65539 bytes left, a full 65537-byte segment would leave 2, too few for
        // FF E0 and a length, so this one shrinks to 65533 and the next gets 6.
        if (rest != 0 && rest < 4) segment -= 4;  // leave room for the next segment's marker and length
        const std::size_t length = segment - 2;
        bytes[p] = 0xFF, bytes[p + 1] = 0xE0;
        // Big-endian length that counts its own two bytes but not the marker: a 96-byte segment
        // stores 94.
        bytes[p + 2] = static_cast<std::uint8_t>(length >> 8), bytes[p + 3] = static_cast<std::uint8_t>(length);
        p += segment;
    }
    bytes[size - 2] = 0xFF;
    bytes[size - 1] = 0xD9;
    return bytes;
}

}  // namespace quorvane::testing
