/*
 * Checks that clsImage's ReadImageInfo tells the format, sizes and depth of a picture from its
 * header, reading either a byte buffer or a path. Inputs come from real encoders (EncodeJpeg,
 * WriteBmp24), from fixtures and byte tables, and above all from buffers built byte by byte with
 * WithBytes. An unrecognised header must give kUnknown with zero sizes and depth. Width() and
 * Height() must hold 16 signed bits while FullWidth() and FullHeight() hold the stored value.
 * Headers that are too short or out of range must throw NumberedError with a given number.
 */
#include "imaging/clsImage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/BmpFormat.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"
#include "platform/NumberedError.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns a zero-filled buffer of `size` bytes with the listed bytes set; a later pair overrides
// an earlier one at the same offset, and every offset must be below `size`.
Bytes WithBytes(std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint8_t>> set) {
    Bytes bytes(size, 0);
    for (auto [at, value] : set) bytes[at] = value;
    return bytes;
}

// Drops the last `cut` bytes, which must not exceed the size.
Bytes Truncated(Bytes bytes, std::size_t cut) {
    bytes.resize(bytes.size() - cut);
    return bytes;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes joined(a.size() + b.size());
    std::copy(a.begin(), a.end(), joined.begin());
    std::copy(b.begin(), b.end(), joined.begin() + static_cast<std::ptrdiff_t>(a.size()));
    return joined;
}

// A 2×2 RGB picture written by libtiff's ppm2tiff (PackBits), little-endian,
// and the same rewritten big-endian by tiffcp -B. BitsPerSample holds 8, 8, 8
// at offset 158.
const Bytes kLibtiffRgbLittle = {
    0x49, 0x49, 0x2A, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0x00, 0x01, 0xFF, 0x00, 0xFF, 0x00, 0xFD,
    0xFF, 0x00, 0x0B, 0x00, 0x00, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01,
    0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x9E, 0x00, 0x00, 0x00, 0x03, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x80, 0x00, 0x00, 0x06, 0x01,
    0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x15, 0x01,
    0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x16, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x17, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x1C, 0x01,
    0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00,
    0x08, 0x00};
// The same picture in big-endian order; the depth test expects the same width, height and depth
// from both copies.
const Bytes kLibtiffRgbBig = {
    0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x14, 0x00, 0xFF, 0xFE, 0x00, 0x01, 0xFF, 0x00, 0xFF, 0x00, 0xFD,
    0xFF, 0x00, 0x00, 0x0B, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x01,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00, 0x9E, 0x01, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x80, 0x05, 0x00, 0x00, 0x01, 0x06,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x11, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x08, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x15,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x01, 0x16, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x02, 0x00, 0x00, 0x01, 0x17, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x01, 0x1C,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08,
    0x00, 0x08};

// A little-endian TIFF of 320 × 240 whose BitsPerSample entry (SHORT) holds
// `bits`: inside the entry when they fit its four value bytes, else at 300.
Bytes TiffWithBitsPerSample(const std::vector<std::uint16_t>& bits) {
    // The 300 + 2n size leaves room for values stored outside the entry; {8, 8, 8, 8} makes 308
    // bytes with the values at 300 to 307.
    Bytes file(300 + 2 * bits.size(), 0);
    // Writes little-endian, low byte first, to match the "II" order.
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        file[at] = static_cast<std::uint8_t>(v);
        file[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    // "II", 42, and at offset 4 the directory's offset, 8.
    file[0] = 'I', file[1] = 'I', file[2] = 42;
    put32(4, 8);
    // Three 12-byte entries begin at 10, so their value fields sit at 18 (width 320), 30 (height
    // 240) and 42 (the bits).
    put16(8, 3);  // entries: tag, type, count, value
    put16(10, 256), put16(12, 3), put32(14, 1), put16(18, 320);
    put16(22, 257), put16(24, 4), put32(26, 1), put32(30, 240);
    put16(34, 258), put16(36, 3), put32(38, static_cast<std::uint32_t>(bits.size()));
    std::size_t at = 42;
    // The value field holds four bytes, room for two SHORTs; for three or more it gets the offset
    // 300 and `at` moves there. With {8, 8} the values go to 42 and 44.
    if (bits.size() > 2) put32(42, at = 300);
    for (std::uint16_t b : bits) put16(at, b), at += 2;
    return file;
}

struct Expected {
    std::int32_t type, width, height;
    int depth;
};

// A fresh reader each call; FileSize must equal the buffer's length.
void ExpectHeader(const Bytes& file, Expected expected, const char* what) {
    clsImage header;
    header.ReadImageInfo(file);
    EXPECT_EQ(header.ImageType(), expected.type) << what;
    EXPECT_EQ(header.Width(), expected.width) << what;
    EXPECT_EQ(header.Height(), expected.height) << what;
    EXPECT_EQ(header.Depth(), expected.depth) << what;
    EXPECT_EQ(header.FileSize(), static_cast<std::int32_t>(file.size())) << what;
}

TEST(clsImage, RecognisesEachFormat) {
    DibBitmap picture(256, 223, 24);
    const Bytes jpeg = EncodeJpeg(picture, 75);
    ExpectHeader(jpeg, {clsImage::kJpeg, 256, 223, 24}, "our JPEG");

    // The reader must look past five leading bytes, including an 0xFF that starts no marker, and
    // FileSize counts them too.
    const Bytes prefixed = Concat({1, 2, 3, 0xFF, 0x00}, jpeg);
    ExpectHeader(prefixed, {clsImage::kJpeg, 256, 223, 24}, "JPEG after other bytes");

    // An APP1 segment of 40000 bytes before the frame header.
    Bytes segment(4 + 40000, 0x55);  // SOI, then APP1 whose length 0x9C40 counts itself
    const std::uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x9C, 0x40};
    std::copy(std::begin(head), std::end(head), segment.begin());
    const Bytes app = Concat(segment, Bytes(jpeg.begin() + 2, jpeg.end()));
    ExpectHeader(app, {clsImage::kJpeg, 256, 223, 24}, "JPEG with a large segment");

    DibBitmap bmp(800, 600, 24);
    const auto written = WriteBmp24(bmp);
    Bytes bmpFile(written.begin(), written.end());
    ExpectHeader(bmpFile, {clsImage::kBmp, 800, 600, 24}, "BMP");
    const std::int32_t topDown = -600;
    // Offset 22 holds the info header's height; a negative value marks a top-down bitmap, and
    // Height() keeps the sign.
    std::memcpy(&bmpFile[22], &topDown, 4);
    ExpectHeader(bmpFile, {clsImage::kBmp, 800, -600, 24}, "top-down BMP");

    // Width at 6 and height at 8, little-endian. The packed byte 0xF7 gives depth 8, and a packed
    // byte of 0 in the size test gives 1.
    ExpectHeader(WithBytes(20, {{0, 'G'}, {1, 'I'}, {2, 'F'}, {6, 10}, {8, 20}, {10, 0xF7}}), {clsImage::kGif, 10, 20, 8},
                 "GIF");
    // Big-endian width at 16 to 19 (0x012C = 300) and height at 20 to 23 (0xC8 = 200), then bit
    // depth 8 and colour type 2, RGB, for 24 bits; colour type 5 is not a PNG type, so that header
    // is unknown.
    const Bytes png = WithBytes(40, {{0, 0x89}, {1, 'P'}, {2, 'N'}, {18, 0x01}, {19, 0x2C}, {22, 0x00}, {23, 0xC8},
                                     {24, 8}, {25, 2}});
    ExpectHeader(png, {clsImage::kPng, 300, 200, 24}, "PNG colour type 2");
    Bytes png5 = png;
    png5[25] = 5;
    ExpectHeader(png5, {clsImage::kUnknown, 0, 0, 0}, "PNG colour type 5");
    // The maximum x at 8 is 0x027F = 639 and the maximum y at 10 is 479, so the sizes are 640 by
    // 480; 8 bits per pixel times 1 plane at 65 gives depth 8.
    ExpectHeader(WithBytes(128, {{0, 0x0A}, {3, 8}, {8, 0x7F}, {9, 0x02}, {10, 0xDF}, {11, 0x01}, {65, 1}}),
                 {clsImage::kPcx, 640, 480, 8}, "PCX");

    // TIFF in both byte orders: width (SHORT), height (LONG), bits per sample (SHORT).
    const Bytes tiffLittle = WithBytes(64, {{0, 'I'}, {1, 'I'}, {2, 42}, {4, 8}, {8, 3},
                                            {10, 0x00}, {11, 0x01}, {12, 3}, {18, 0x40}, {19, 0x01},
                                            {22, 0x01}, {23, 0x01}, {24, 4}, {30, 0xF0},
                                            {34, 0x02}, {35, 0x01}, {36, 3}, {42, 8}});
    // Width 0x0140 = 320 as SHORT, height 0xF0 = 240 as LONG, bits per sample 8.
    ExpectHeader(tiffLittle, {clsImage::kTiff, 320, 240, 8}, "TIFF II");
    const Bytes tiffBig = WithBytes(64, {{0, 'M'}, {1, 'M'}, {3, 42}, {7, 8}, {9, 3},
                                         {10, 0x01}, {11, 0x00}, {13, 3}, {18, 0x01}, {19, 0x40},
                                         {22, 0x01}, {23, 0x01}, {25, 4}, {33, 0xF0},
                                         {34, 0x01}, {35, 0x02}, {37, 3}, {43, 8}});
    ExpectHeader(tiffBig, {clsImage::kTiff, 320, 240, 8}, "TIFF MM");
    // A directory of zero entries gives no sizes, so the file is unknown.
    ExpectHeader(WithBytes(64, {{0, 'I'}, {1, 'I'}, {2, 42}, {4, 8}}), {clsImage::kUnknown, 0, 0, 0}, "empty TIFF");

    ExpectHeader(Bytes(100, 0x11), {clsImage::kUnknown, 0, 0, 0}, "nothing known");
}

// The depth of a TIFF is the bits of one pixel: the sum of its bits per
// sample, wherever the entry keeps them (TIFF 6.0, BitsPerSample).
TEST(clsImage, TiffDepthSumsTheBitsPerSample) {
    const struct {
        const char* what;
        Bytes file;
        std::int32_t width, height;
        int depth;
    } cases[] = {
        {"RGB by libtiff, II", kLibtiffRgbLittle, 2, 2, 24},
        {"RGB by libtiff, MM", kLibtiffRgbBig, 2, 2, 24},
        {"one value", TiffWithBitsPerSample({8}), 320, 240, 8},
        {"grey and alpha inside the entry", TiffWithBitsPerSample({8, 8}), 320, 240, 16},
        {"RGBA at an offset past 255", TiffWithBitsPerSample({8, 8, 8, 8}), 320, 240, 32},
        {"16-bit RGB", TiffWithBitsPerSample({16, 16, 16}), 320, 240, 48},
    };
    // {8, 8} fits inside the entry and sums to 16; {8, 8, 8, 8} needs the offset 300, above one
    // byte, and sums to 32; {16, 16, 16} sums to 48.
    for (const auto& c : cases) ExpectHeader(c.file, {clsImage::kTiff, c.width, c.height, c.depth}, c.what);
}

// Width() and Height() keep 16 signed bits; FullWidth() and FullHeight()
// give the sizes as the format stores them.
TEST(clsImage, GivesSizesAtTheirFullWidthBesideTheShortOnes) {
    // Short values wrap modulo 65536: 40000 − 65536 = −25536, 70000 − 65536 = 4464 and 33000 −
    // 65536 = −32536.
    const struct {
        const char* what;
        Bytes file;
        std::int32_t type, width, height;
        std::int64_t fullWidth, fullHeight;
        int depth;
    } cases[] = {
        {"PNG 40000 x 70000",
         WithBytes(40, {{0, 0x89}, {1, 'P'}, {2, 'N'}, {18, 0x9C}, {19, 0x40}, {21, 0x01}, {22, 0x11}, {23, 0x70},
                        {24, 8}, {25, 6}}),
         clsImage::kPng, -25536, 4464, 40000, 70000, 32},
        {"GIF 40000 x 33000", WithBytes(20, {{0, 'G'}, {1, 'I'}, {2, 'F'}, {6, 0x40}, {7, 0x9C}, {8, 0xE8}, {9, 0x80}}),
         clsImage::kGif, -25536, -32536, 40000, 33000, 1},
        {"top-down BMP 40000 x 1000",
         WithBytes(54, {{0, 'B'}, {1, 'M'}, {14, 40}, {18, 0x40}, {19, 0x9C}, {22, 0x18}, {23, 0xFC}, {24, 0xFF},
                        {25, 0xFF}, {28, 24}}),
         clsImage::kBmp, -25536, -1000, 40000, 1000, 24},
        {"OS/2 BMP 300 x 200",
         WithBytes(32, {{0, 'B'}, {1, 'M'}, {14, 12}, {18, 0x2C}, {19, 0x01}, {20, 200}, {22, 1}, {24, 24}}),
         clsImage::kBmp, 300, 1, 300, 200, 0},  // Height() and Depth() read a Windows header's offsets
        {"PCX 40000 wide", WithBytes(128, {{0, 0x0A}, {3, 8}, {8, 0x3F}, {9, 0x9C}, {10, 9}, {65, 1}}), clsImage::kPcx,
         -25536, 10, 40000, 10, 8},
    };
    // Each case passes through ExpectHeader first, then through a second reader for the full
    // sizes.
    for (const auto& c : cases) {
        ExpectHeader(c.file, {c.type, c.width, c.height, c.depth}, c.what);
        clsImage header;
        header.ReadImageInfo(c.file);
        EXPECT_EQ(header.FullWidth(), c.fullWidth) << c.what;
        EXPECT_EQ(header.FullHeight(), c.fullHeight) << c.what;
    }
}

// WebP: the lossless fixtures, and hand-made lossy and extended headers.
TEST(clsImage, ReadsTheCanvasOfEachWebpHeader) {
    const std::filesystem::path fixtures = QUORVANE_TEST_FIXTURES;
    ExpectHeader(ReadWholeFile(fixtures / "quadrants.webp"), {clsImage::kWebp, 32, 16, 24}, "lossless");
    ExpectHeader(ReadWholeFile(fixtures / "quadrants-half-alpha.webp"), {clsImage::kWebp, 32, 16, 32},
                 "lossless with alpha");

    // Builds 40 bytes with RIFF, WEBP at 8 and the chunk tag at 12; the chunk's data starts at 20.
    auto webp = [](const char* chunk, std::initializer_list<std::pair<std::size_t, std::uint8_t>> set) {
        Bytes file = WithBytes(40, set);
        std::memcpy(file.data(), "RIFF", 4), std::memcpy(file.data() + 8, "WEBP", 4), std::memcpy(file.data() + 12, chunk, 4);
        return file;
    };
    // Key frame start code, then 300 with both upscaling bits set, and 200.
    const Bytes lossy = webp("VP8 ", {{23, 0x9D}, {24, 0x01}, {25, 0x2A}, {26, 0x2C}, {27, 0xC1}, {28, 200}});
    ExpectHeader(lossy, {clsImage::kWebp, 300, 200, 24}, "lossy");
    // Alpha flag, canvas 40000 x 20000 stored minus one.
    const Bytes extended = webp("VP8X", {{20, 0x10}, {24, 0x3F}, {25, 0x9C}, {27, 0x1F}, {28, 0x4E}});
    ExpectHeader(extended, {clsImage::kWebp, -25536, 20000, 32}, "extended");
    clsImage header;
    header.ReadImageInfo(extended);
    EXPECT_EQ(header.FullWidth(), 40000);
    EXPECT_EQ(header.FullHeight(), 20000);

    ExpectHeader(webp("VP8Z", {}), {clsImage::kUnknown, 0, 0, 0}, "unknown chunk");
    // Cutting at 29 bytes loses the height's second byte, and the result must be unknown rather
    // than an error.
    ExpectHeader(Bytes(lossy.begin(), lossy.begin() + 29), {clsImage::kUnknown, 0, 0, 0}, "shorter than its header");
}

// Every case must throw NumberedError with its number, and one that returns counts as a failure.
TEST(clsImage, ShortAndHostileFilesRaiseErrorsWithoutReadingOutOfBounds) {
    const struct {
        Bytes file;
        int error;
    } cases[] = {
        {{}, kErrorSubscriptOutOfRange},
        {{0x89, 0x50}, kErrorSubscriptOutOfRange},
        {{0x89, 0x50, 0x4E, 0x47}, kErrorSubscriptOutOfRange},           // PNG signature, no header
        {WithBytes(40, {{0, 0x0A}}), kErrorSubscriptOutOfRange},          // PCX shorter than 66 bytes
        {WithBytes(16, {{0, 'I'}, {1, 'I'}, {2, 42}, {4, 0xF0}}), kErrorSubscriptOutOfRange},  // directory past the end
        {WithBytes(64, {{0, 'I'}, {1, 'I'}, {2, 42}, {4, 8}, {8, 1}, {10, 0x02}, {11, 0x01}, {12, 3}, {19, 0x01}}),
         kErrorOverflow},  // 256 bits per sample
        {TiffWithBitsPerSample({100, 100, 100}), kErrorOverflow},
        {Truncated(TiffWithBitsPerSample({8, 8, 8}), 3), kErrorSubscriptOutOfRange},  // values run past the end
    };
    for (const auto& c : cases) {
        clsImage header;
        try {
            header.ReadImageInfo(c.file);
            ADD_FAILURE() << c.file.size() << " bytes: no error";
        } catch (const NumberedError& error) {
            EXPECT_EQ(error.number(), c.error) << c.file.size() << " bytes";
        }
    }
    // A missing path must throw FileError and leave ImageType at 0.
    clsImage header;
    testing::TempFolder folder;
    EXPECT_THROW(header.ReadImageInfo(folder / "missing.jpg"), FileError);
    EXPECT_EQ(header.ImageType(), 0);
}

}  // namespace
}  // namespace quorvane
