// clsImage: recognises a picture file's format from its signature bytes and
// reports its size and depth without decoding pixels. Knows PNG, GIF, BMP,
// PCX, TIFF (both byte orders), WebP and JPEG (by its frame header).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quorvane {

class clsImage {
public:
    static constexpr std::int32_t kUnknown = 0, kGif = 1, kJpeg = 2, kPng = 3, kBmp = 4, kPcx = 5, kTiff = 6,
                                  kWebp = 7;

    // The sizes with every 16-bit field read as a signed number (sides of
    // 32,768 and more come out negative; PNG and BMP give the low half of
    // their 32-bit fields), and a top-down BMP's height negative.
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // The sizes at the full width of the format's fields, unsigned where the
    // format's are (a BMP's 32-bit width is signed; its height is given
    // without the sign that marks a top-down bitmap, and an OS/2 BMP's
    // 16-bit sizes are read where that header keeps them).
    std::int64_t FullWidth() const { return fullWidth_; }
    std::int64_t FullHeight() const { return fullHeight_; }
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
    void TestWebp();
    void SearchJpegFrame();

    std::uint8_t At(std::int64_t index) const;
    std::int32_t Le16(std::int64_t index) const;
    std::int32_t Be16(std::int64_t index) const;
    std::int32_t Le32(std::int64_t index) const;
    std::int32_t Be32(std::int64_t index) const;
    bool HasTag(std::int64_t index, const char (&tag)[5]) const;

    // The whole file plus one zero byte; released once a format is recognised.
    std::vector<std::uint8_t> buffer_;
    std::int32_t width_ = 0, height_ = 0, imageType_ = 0, fileSize_ = 0;
    std::int64_t fullWidth_ = 0, fullHeight_ = 0;
    std::uint8_t depth_ = 0;
};

}  // namespace quorvane
