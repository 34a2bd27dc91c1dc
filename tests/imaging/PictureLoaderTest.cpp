#include "imaging/PictureLoader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/BmpFormat.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 2×1 RGBA: opaque red, then white at half opacity.
const Bytes kPngWithAlpha = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F, 0x8A, 0x00, 0x00, 0x00,
    0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x1A, 0x00, 0x16, 0x73,
    0x05, 0x7C, 0x26, 0x97, 0x01, 0xD2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// A PNG header announcing 20000×20000 pixels, and no pixel data.
const Bytes kHugePng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
                        0x52, 0x00, 0x00, 0x4E, 0x20, 0x00, 0x00, 0x4E, 0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x6C,
                        0x12, 0xD1, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// 2×2 GIF: red, green / blue, transparent white.
const Bytes kGifWithTransparency = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0xF1, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00, 0x2C,
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x44, 0x34, 0x05, 0x00, 0x3B};

Bytes Copy(const BmpFile& file) { return Bytes(file.begin(), file.end()); }

DibBitmap Sample(int width, int height) {
    DibBitmap picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50), 77});
    return picture;
}

void ExpectSamePixels(const DibBitmap& a, const DibBitmap& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) ASSERT_EQ(a.PixelAt(x, y), b.PixelAt(x, y)) << x << "," << y;
}

TEST(PictureLoader, BmpRoundTripIsExact) {
    const DibBitmap picture = Sample(5, 3);
    ExpectSamePixels(DecodePicture(WriteBmp24(picture)), picture);
}

// A BMP written by hand: 8-bit palette, 16-bit 5-6-5 bit fields, 32-bit with
// alpha, 1-bit; bottom-up and top-down.
Bytes HandMadeBmp(int width, int height, int bitCount, std::uint32_t compression, const Bytes& extra,
                  const std::vector<Bytes>& rows) {
    const std::size_t headerSize = 40, offset = 14 + headerSize + extra.size();
    Bytes file(offset, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B', file[1] = 'M';
    put32(10, static_cast<std::uint32_t>(offset));
    put32(14, headerSize);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = static_cast<std::uint8_t>(bitCount);
    put32(30, compression);
    std::copy(extra.begin(), extra.end(), file.begin() + 54);
    for (const Bytes& row : rows) file.insert(file.end(), row.begin(), row.end());
    return file;
}

TEST(PictureLoader, BmpDepthsAndOrientations) {
    // 8-bit, two palette entries, bottom-up: the first row in the file is the bottom row.
    const Bytes palette = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
    DibBitmap eight = DecodePicture(HandMadeBmp(2, 2, 8, 0, palette, {{0, 1, 0, 0}, {1, 1, 0, 0}}));
    EXPECT_EQ(eight.PixelAt(0, 1), (Rgb{255, 0, 0}));
    EXPECT_EQ(eight.PixelAt(0, 0), (Rgb{0, 0, 255}));

    DibBitmap topDown = DecodePicture(HandMadeBmp(2, -2, 8, 0, palette, {{0, 1, 0, 0}, {1, 1, 0, 0}}));
    EXPECT_EQ(topDown.PixelAt(0, 0), (Rgb{255, 0, 0}));

    const Bytes masks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    DibBitmap sixteen = DecodePicture(HandMadeBmp(1, 1, 16, 3, masks565, {{0x00, 0xF8, 0, 0}}));
    EXPECT_EQ(sixteen.PixelAt(0, 0), (Rgb{255, 0, 0}));

    // 32-bit with an alpha mask: half-transparent white over black.
    Bytes alphaMasks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF};
    DibBitmap thirtyTwo = DecodePicture(HandMadeBmp(1, 1, 32, 6, alphaMasks, {{0xFF, 0xFF, 0xFF, 0x80}}));
    EXPECT_EQ(thirtyTwo.PixelAt(0, 0), (Rgb{128, 128, 128}));

    const Bytes mono = {0, 0, 0, 0, 255, 255, 255, 0};
    DibBitmap one = DecodePicture(HandMadeBmp(3, 1, 1, 0, mono, {{0b10100000, 0, 0, 0}}));
    EXPECT_EQ(one.PixelAt(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(one.PixelAt(1, 0), (Rgb{0, 0, 0}));
}

TEST(PictureLoader, PlatformFormatsAndTransparencyOntoBlack) {
    const DibBitmap png = DecodePicture(kPngWithAlpha);
    ASSERT_EQ(png.width(), 2);
    EXPECT_EQ(png.PixelAt(0, 0), (Rgb{255, 0, 0}));
    EXPECT_NEAR(png.PixelAt(1, 0).red, 128, 1);
    EXPECT_NEAR(png.PixelAt(1, 0).blue, 128, 1);

    const DibBitmap gif = DecodePicture(kGifWithTransparency);
    ASSERT_EQ(gif.width(), 2);
    EXPECT_EQ(gif.PixelAt(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(gif.PixelAt(1, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(gif.PixelAt(0, 1), (Rgb{0, 0, 255}));
    EXPECT_EQ(gif.PixelAt(1, 1), (Rgb{0, 0, 0}));

    DibBitmap smooth(40, 24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) smooth.SetPixel(x, y, {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 10), 90});
    const DibBitmap jpeg = DecodePicture(EncodeJpeg(smooth, 95));
    ASSERT_EQ(jpeg.width(), 40);
    ASSERT_EQ(jpeg.height(), 24);
    for (auto [x, y] : {std::pair{20, 12}, std::pair{3, 3}, std::pair{39, 23}}) {
        EXPECT_NEAR(jpeg.PixelAt(x, y).red, smooth.PixelAt(x, y).red, 6);
        EXPECT_NEAR(jpeg.PixelAt(x, y).green, smooth.PixelAt(x, y).green, 6);
    }
}

TEST(PictureLoader, BrokenAndOversizedPicturesAreRefused) {
    Bytes truncatedJpeg = EncodeJpeg(Sample(64, 64), 75);
    truncatedJpeg.resize(truncatedJpeg.size() / 3);
    Bytes bmpTooLarge = Copy(WriteBmp24(Sample(2, 2)));
    const std::int32_t side = 40000;
    std::memcpy(&bmpTooLarge[18], &side, 4);
    Bytes bmpTruncated = Copy(WriteBmp24(Sample(50, 50)));
    bmpTruncated.resize(200);
    Bytes bmpRle = HandMadeBmp(2, 2, 8, 1, {0, 0, 0, 0}, {{0, 0, 0, 1}});
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}}, {"empty", Bytes{}},         {"huge PNG", kHugePng},
        {"huge BMP", bmpTooLarge},                {"truncated BMP", bmpTruncated}, {"RLE BMP", bmpRle},
        {"GIF header only", Bytes(kGifWithTransparency.begin(), kGifWithTransparency.begin() + 13)},
    };
    for (const auto& [what, bytes] : cases) EXPECT_THROW(DecodePicture(bytes), PictureError) << what;
    // libjpeg-turbo fills a truncated stream with grey and warns; either outcome
    // is acceptable as long as it is not a crash.
    try {
        DecodePicture(truncatedJpeg);
    } catch (const PictureError&) {
    }
}

// Strict decoding judges a file: a stream cut short, or with scan data missing
// from its middle, is refused where the lenient decoder fills in grey.
TEST(PictureLoader, StrictJpegDecodingRefusesMendedData) {
    const Bytes whole = EncodeJpeg(Sample(64, 64), 75);
    EXPECT_EQ(DecodeJpegStrictly(whole).width(), 64);

    const Bytes cutShort(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    EXPECT_THROW(DecodeJpegStrictly(cutShort), PictureError);
#ifndef _WIN32
    // The end-of-image marker comes early: libjpeg-turbo warns and mends.
    Bytes hollow(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    hollow.insert(hollow.end(), whole.end() - 2, whole.end());
    EXPECT_NO_THROW(DecodePicture(hollow));
    EXPECT_THROW(DecodeJpegStrictly(hollow), PictureError);
#endif
}

TEST(PictureLoader, FilesAreReadAndWritten) {
    testing::TempFolder folder;
    const DibBitmap picture = Sample(7, 5);
    SavePicture(picture, folder / "picture.bmp");
    ExpectSamePixels(LoadPicture(folder / "picture.bmp"), picture);
    EXPECT_THROW(LoadPicture(folder / "missing.bmp"), FileError);
}

}  // namespace
}  // namespace quorvane
