// clsImage: recognises a picture file's format from its signature bytes and
// reports its size and depth without decoding pixels. Knows PNG, GIF, BMP,
// PCX, TIFF (both byte orders) and JPEG (by its frame header).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quorvane {

class clsImage {
public:
    static constexpr std::int32_t kUnknown = 0, kGif = 1, kJpeg = 2, kPng = 3, kBmp = 4, kPcx = 5, kTiff = 6;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::uint8_t Depth() const { return depth_; }
    std::int32_t ImageType() const { return imageType_; }
    std::int32_t FileSize() const { return fileSize_; }

    // Throws FileError when the file cannot be read, and NumberedError 9 when
    // the file is too short for the bytes a test reads (6 for a TIFF depth
    // above 255); the properties then keep what was set before. A TIFF's
    // depth is the sum of its bits per sample: 24 for 8-bit RGB.
    void ReadImageInfo(const std::filesystem::path& sFileName);
    // The same for bytes already in memory.
    void ReadImageInfo(std::span<const std::uint8_t> bytes);

private:
    void Recognise();
    void TestTiff(bool littleEndian);
    std::uint8_t TiffBitsPerPixel(std::int64_t entry, int type, bool littleEndian) const;
    void SearchJpegFrame();

    std::uint8_t At(std::int64_t index) const;
    std::int32_t Le16(std::int64_t index) const;
    std::int32_t Be16(std::int64_t index) const;
    std::int32_t Le32(std::int64_t index) const;
    std::int32_t Be32(std::int64_t index) const;

    // The whole file plus one zero byte; released once a format is recognised.
    std::vector<std::uint8_t> buffer_;
    std::int32_t width_ = 0, height_ = 0, imageType_ = 0, fileSize_ = 0;
    std::uint8_t depth_ = 0;
};

}  // namespace quorvane
