#include "imaging/clsImage.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/ByteReader.h"
#include "platform/FileSystem.h"
#include "platform/NumberedError.h"

namespace quorvane {

namespace {

// A read outside the buffer, before its start too, raises the subscript error.
ByteReader<NumberedError (*)()> Bytes(const std::vector<std::uint8_t>& buffer) {
    return {buffer, SubscriptOutOfRangeError};
}
std::size_t Offset(std::int64_t index) {
    return index < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(index);
}

// Unsigned readings of the fields, for the full-width sizes.
std::int64_t Unsigned16(std::int32_t value) { return value & 0xFFFF; }
std::int64_t Unsigned32(std::int32_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

std::uint8_t clsImage::At(std::int64_t i) const { return Bytes(buffer_).U8(Offset(i)); }

// 16-bit values are read as signed numbers: 32768 and above come out negative.
std::int32_t clsImage::Le16(std::int64_t i) const { return static_cast<std::int16_t>(Bytes(buffer_).Le16(Offset(i))); }
std::int32_t clsImage::Be16(std::int64_t i) const { return static_cast<std::int16_t>(Bytes(buffer_).Be16(Offset(i))); }
std::int32_t clsImage::Le32(std::int64_t i) const { return static_cast<std::int32_t>(Bytes(buffer_).Le32(Offset(i))); }
std::int32_t clsImage::Be32(std::int64_t i) const { return static_cast<std::int32_t>(Bytes(buffer_).Be32(Offset(i))); }

bool clsImage::HasTag(std::int64_t i, const char (&tag)[5]) const {
    for (int k = 0; k < 4; ++k)
        if (At(i + k) != static_cast<unsigned char>(tag[k])) return false;
    return true;
}

void clsImage::ReadImageInfo(const std::filesystem::path& sFileName) {
    width_ = height_ = imageType_ = fileSize_ = 0;
    fullWidth_ = fullHeight_ = 0;
    depth_ = 0;
    std::vector<std::uint8_t> bytes = ReadWholeFile(sFileName);
    if (bytes.size() >= std::size_t(std::numeric_limits<std::int32_t>::max())) throw OverflowError();
    fileSize_ = static_cast<std::int32_t>(bytes.size());
    bytes.push_back(0);
    buffer_ = std::move(bytes);
    Recognise();
}

void clsImage::ReadImageInfo(std::span<const std::uint8_t> bytes) {
    width_ = height_ = imageType_ = fileSize_ = 0;
    fullWidth_ = fullHeight_ = 0;
    depth_ = 0;
    if (bytes.size() >= std::size_t(std::numeric_limits<std::int32_t>::max())) throw OverflowError();
    fileSize_ = static_cast<std::int32_t>(bytes.size());
    buffer_.assign(bytes.begin(), bytes.end());
    buffer_.push_back(0);
    Recognise();
}

void clsImage::Recognise() {
    // Each test reads all of its signature bytes (no short cut), so a file too
    // short for any of them raises the subscript error.
    auto all = [](bool a, bool b, bool c) { return a && b && c; };

    if (all(At(0) == 0x89, At(1) == 0x50, At(2) == 0x4E)) {  // PNG
        imageType_ = kPng;
        width_ = Be16(18);   // low halves of the 32-bit fields
        height_ = Be16(22);
        const int bitDepth = At(24);
        switch (At(25)) {  // colour type
        case 0: depth_ = static_cast<std::uint8_t>(bitDepth); break;
        case 2: depth_ = static_cast<std::uint8_t>(bitDepth * 3); break;
        case 3: depth_ = 8; break;
        case 4: depth_ = static_cast<std::uint8_t>(bitDepth * 2); break;
        case 6: depth_ = static_cast<std::uint8_t>(bitDepth * 4); break;
        default: imageType_ = kUnknown, width_ = height_ = 0; break;
        }
        if (imageType_ == kPng) fullWidth_ = Unsigned32(Be32(16)), fullHeight_ = Unsigned32(Be32(20));
    }
    if (all(At(0) == 0x47, At(1) == 0x49, At(2) == 0x46)) {  // GIF
        imageType_ = kGif;
        width_ = Le16(6);
        height_ = Le16(8);
        depth_ = static_cast<std::uint8_t>((At(10) & 7) + 1);
        fullWidth_ = Unsigned16(width_), fullHeight_ = Unsigned16(height_);
    }
    if (all(At(0) == 0x42, At(1) == 0x4D, true)) {  // BMP
        imageType_ = kBmp;
        width_ = Le16(18);
        height_ = Le16(22);
        depth_ = At(28);
        if (Le32(14) == 12) {  // OS/2 core header: 16-bit sizes at 18 and 20
            fullWidth_ = Unsigned16(Le16(18)), fullHeight_ = Unsigned16(Le16(20));
        } else {  // a negative height is a top-down bitmap
            fullWidth_ = Le32(18), fullHeight_ = std::abs(std::int64_t(Le32(22)));
        }
    }
    if (At(0) == 0x0A) {  // PCX
        imageType_ = kPcx;
        width_ = Le16(8) - Le16(4) + 1;
        height_ = Le16(10) - Le16(6) + 1;
        depth_ = static_cast<std::uint8_t>(At(3) * At(65));
        fullWidth_ = Unsigned16(Le16(8)) - Unsigned16(Le16(4)) + 1;
        fullHeight_ = Unsigned16(Le16(10)) - Unsigned16(Le16(6)) + 1;
    }
    if (all(At(0) == 0x49, At(1) == 0x49, At(2) == 0x2A)) TestTiff(true);
    if (all(At(0) == 0x4D, At(1) == 0x4D, At(3) == 0x2A)) TestTiff(false);
    // Read only when the file holds a whole WebP header, so a short file
    // fails no earlier than it did before WebP was known.
    if (fileSize_ >= 30 && HasTag(0, "RIFF") && HasTag(8, "WEBP")) TestWebp();

    if (imageType_ != kUnknown) {
        buffer_ = std::vector<std::uint8_t>();
        return;
    }
    SearchJpegFrame();
}

void clsImage::TestTiff(bool littleEndian) {
    imageType_ = kTiff;
    auto read16 = [&](std::int64_t i) { return littleEndian ? Le16(i) : Be16(i); };
    auto read32 = [&](std::int64_t i) { return littleEndian ? Le32(i) : Be32(i); };
    const std::int64_t directory = read32(4);
    const int entries = read16(directory);
    for (int i = 0; i < entries; ++i) {
        const std::int64_t entry = directory + 2 + 12 * std::int64_t(i);
        const int tag = read16(entry);
        if (tag < 256 || tag > 258) continue;
        const int type = read16(entry + 2);
        if (tag == 258) {
            depth_ = TiffBitsPerPixel(entry, type, littleEndian);
            continue;
        }
        std::int32_t value;
        std::int64_t full;
        switch (type) {
        case 1: full = value = At(entry + 8); break;
        case 3: value = read16(entry + 8), full = Unsigned16(value); break;
        case 4: value = read32(entry + 8), full = Unsigned32(value); break;
        default: full = value = 0; break;
        }
        if (tag == 256) width_ = value, fullWidth_ = full;
        if (tag == 257) height_ = value, fullHeight_ = full;
    }
    if (depth_ == 0 || width_ <= 0 || height_ <= 0) {
        imageType_ = kUnknown;
        width_ = height_ = 0;
        fullWidth_ = fullHeight_ = 0;
        depth_ = 0;
    }
}

// A WebP file is a RIFF container: after "RIFF", the file size and "WEBP",
// the first chunk's tag at 12 and its data from 20 give the canvas.
void clsImage::TestWebp() {
    std::int64_t width, height;
    std::uint8_t depth = 24;
    if (HasTag(12, "VP8 ")) {
        // Lossy (RFC 6386 9.1): frame tag, start code at 23, then 14-bit
        // sizes at 26 and 28 whose top two bits are an upscaling hint.
        width = Unsigned16(Le16(26)) & 0x3FFF, height = Unsigned16(Le16(28)) & 0x3FFF;
    } else if (HasTag(12, "VP8L") && At(20) == 0x2F) {
        // Lossless: signature 0x2F, then 14 bits each of width - 1 and
        // height - 1, then the bit that says alpha is used.
        const std::int64_t bits = Unsigned32(Le32(21));
        width = (bits & 0x3FFF) + 1, height = (bits >> 14 & 0x3FFF) + 1;
        if (bits >> 28 & 1) depth = 32;
    } else if (HasTag(12, "VP8X")) {
        // Extended: flags at 20 (0x10: alpha), then 24-bit width - 1 and height - 1 at 24 and 27.
        width = (Unsigned16(Le16(24)) | std::int64_t(At(26)) << 16) + 1;
        height = (Unsigned16(Le16(27)) | std::int64_t(At(29)) << 16) + 1;
        if (At(20) & 0x10) depth = 32;
    } else {
        return;
    }
    imageType_ = kWebp;
    fullWidth_ = width, fullHeight_ = height;
    width_ = static_cast<std::int16_t>(width), height_ = static_cast<std::int16_t>(height);
    depth_ = depth;
}

// TIFF 6.0: BitsPerSample holds one value per sample, three for RGB, and
// values that do not fit in the entry's four value bytes lie at the offset
// those bytes hold. The depth is their sum, the bits of one pixel (24 for
// 8-bit RGB). Values are unsigned, as TIFF defines BYTE, SHORT and LONG.
std::uint8_t clsImage::TiffBitsPerPixel(std::int64_t entry, int type, bool littleEndian) const {
    auto read16 = [&](std::int64_t i) { return std::uint32_t(littleEndian ? Le16(i) : Be16(i)) & 0xFFFF; };
    auto read32 = [&](std::int64_t i) { return std::uint32_t(littleEndian ? Le32(i) : Be32(i)); };
    const int size = type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0;  // BYTE, SHORT, LONG
    if (size == 0) return 0;
    // A count of 0 or 1 reads the one value in the entry, as a reader that
    // ignores the count does.
    const std::uint32_t count = std::max<std::uint32_t>(read32(entry + 4), 1);
    const std::int64_t values = std::uint64_t(count) * size <= 4 ? entry + 8 : std::int64_t(read32(entry + 8));
    std::uint64_t bits = 0;
    // Every value is read, so a count reaching past the file's end raises the
    // subscript error; the loop ends there at the latest.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int64_t at = values + std::int64_t(i) * size;
        bits += size == 1 ? At(at) : size == 2 ? read16(at) : read32(at);
        if (bits > 255) throw OverflowError();
    }
    return static_cast<std::uint8_t>(bits);
}

void clsImage::SearchJpegFrame() {
    const std::int64_t last = std::int64_t(fileSize_) - 10;
    std::int64_t i = 0;
    while (i < last && !(At(i) == 0xFF && At(i + 1) == 0xD8 && At(i + 2) == 0xFF)) ++i;
    if (i >= last) return;
    for (i += 2; i < last;) {
        if (At(i) != 0xFF || At(i + 1) == 0xFF) {
            ++i;
            continue;
        }
        const std::uint8_t marker = At(i + 1);
        if (marker >= 0xC0 && marker <= 0xC3) {  // SOF0 to SOF3
            imageType_ = kJpeg;
            height_ = Be16(i + 5);
            width_ = Be16(i + 7);
            depth_ = static_cast<std::uint8_t>(At(i + 9) * 8);
            fullWidth_ = Unsigned16(width_), fullHeight_ = Unsigned16(height_);
            buffer_ = std::vector<std::uint8_t>();
            return;
        }
        i += 2 + (At(i + 2) << 8 | At(i + 3));  // the length counts its own two bytes
    }
}

}  // namespace quorvane
