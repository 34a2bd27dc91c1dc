#include "imaging/PictureLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "imaging/BmpFormat.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"
#include "platform/ParallelFor.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#ifdef QUORVANE_HAVE_LIBJPEG
#include "support/Libjpeg.h"
#endif
#include "generate/TileExport.h"
#ifdef _WIN32
#include "platform/win32/WicDecoder.h"
#endif

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::NoisePicture;
using testing::RampPicture;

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

void ExpectSamePixels(const DibBitmap& a, const DibBitmap& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) ASSERT_EQ(a.PixelAt(x, y), b.PixelAt(x, y)) << x << "," << y;
}

TEST(PictureLoader, BmpRoundTripIsExact) {
    const DibBitmap picture = RampPicture(5, 3, 77);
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

TEST(PictureLoader, RunLengthEncodedBmps) {
    const Bytes palette = {0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0};  // red, blue, green, white
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, white{255, 255, 255}, black{0, 0, 0};
    // Bottom row: a run of four blue; middle: three literal indices (red,
    // green, white) and an end of line; top: a skip of two, two white, the end.
    const Bytes rle8 = {4, 1, 0, 0, 0, 3, 0, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1};
    const Bytes rle4 = {4, 0x11, 0, 0, 0, 3, 0x02, 0x30, 0, 0, 0, 2, 2, 0, 2, 0x33, 0, 1};
    const std::vector<std::vector<Rgb>> expected = {
        {black, black, white, white}, {red, green, white, black}, {blue, blue, blue, blue}};
    for (const auto& [bits, compression, data] : {std::tuple{8, 1u, rle8}, std::tuple{4, 2u, rle4}}) {
        const DibBitmap picture = DecodePicture(HandMadeBmp(4, 3, bits, compression, palette, {data}));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.PixelAt(x, y), expected[y][x]) << bits << " bits at " << x << "," << y;
    }
    // Runs past the right edge and skips past the top are cut off there.
    const DibBitmap wide = DecodePicture(HandMadeBmp(2, 2, 8, 1, palette, {{9, 1, 0, 2, 0, 9, 0, 1}}));
    EXPECT_EQ(wide.PixelAt(1, 1), blue);
    EXPECT_EQ(wide.PixelAt(0, 0), black);
    EXPECT_THROW(DecodePicture(HandMadeBmp(4, -3, 8, 1, palette, {rle8})), PictureError);  // top-down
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
    Bytes truncatedJpeg = EncodeJpeg(RampPicture(64, 64, 77), 75);
    truncatedJpeg.resize(truncatedJpeg.size() / 3);
    Bytes bmpTooLarge = Copy(WriteBmp24(RampPicture(2, 2, 77)));
    const std::int32_t side = 40000;
    std::memcpy(&bmpTooLarge[18], &side, 4);
    Bytes bmpTruncated = Copy(WriteBmp24(RampPicture(50, 50, 77)));
    bmpTruncated.resize(200);
    Bytes bmpRle = HandMadeBmp(2, 2, 8, 1, {0, 0, 0, 0}, {{2, 0, 0, 0}});  // no end: the data stops
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}}, {"empty", Bytes{}},         {"huge PNG", kHugePng},
        {"huge BMP", bmpTooLarge},                {"truncated BMP", bmpTruncated}, {"truncated RLE BMP", bmpRle},
        {"GIF header only", Bytes(kGifWithTransparency.begin(), kGifWithTransparency.begin() + 13)},
    };
    for (const auto& [what, bytes] : cases) EXPECT_THROW(DecodePicture(bytes), PictureError) << what;
    EXPECT_THROW(DecodePicture(truncatedJpeg), PictureError);
    // A plain JPEG whose frame claims 60000 × 60000 is refused by its size,
    // before memory for it is taken.
    Bytes hugeJpeg = EncodeJpeg(RampPicture(64, 64, 77), 75);
    for (std::size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xEA, hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x60;  // 60000
            break;
        }
    try {
        DecodePicture(hugeJpeg);
        ADD_FAILURE() << "a 60000x60000 JPEG was decoded";
    } catch (const PictureError& error) {
        EXPECT_NE(std::string(error.what()).find("picture too large (60000x60000"), std::string::npos) << error.what();
    }
}

#ifdef _WIN32
// A colour JPEG without a profile (the program's working image) is copied
// straight from the decoder into the bitmap; it must give the pixels the
// general way through premultiplied BGRA gives, rows in their order, at
// widths whose rows are padded and at 4:2:0 and 4:4:4.
TEST(PictureLoader, APlainColourJpegDecodesStraightToTheSamePixels) {
    struct Case {
        int width, height;
        bool fullChroma;
    };
    for (const Case c : {Case{37, 23, false}, Case{64, 48, false}, Case{101, 7, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TileJpegSettings settings;
        settings.fullChroma = c.fullChroma;
        const Bytes jpeg = EncodeCanvasAsJpeg(NoisePicture(c.width, c.height), settings);
        const DibBitmap straight = DecodePicture(jpeg);
        const PremultipliedPixels general = DecodePremultiplied(jpeg);
        ASSERT_EQ(straight.width(), general.width);
        ASSERT_EQ(straight.height(), general.height);
        for (int y = 0; y < general.height; ++y)
            for (int x = 0; x < general.width; ++x) {
                const std::uint8_t* bgra = general.bgra.data() + (std::size_t(y) * general.width + x) * 4;
                ASSERT_EQ(straight.PixelAt(x, y), (Rgb{bgra[2], bgra[1], bgra[0]})) << x << "," << y;
            }
    }
}
#endif

#ifndef _WIN32
// Decoded in two bands side by side, the program's own JPEG gives the pixels
// of a whole decode: at 4:2:0 and 4:4:4, with the split inside an MCU row,
// after the first rows or past the skipped part, at padded widths. Other
// JPEGs are left to the whole decode.
TEST(PictureLoader, AJpegDecodedInBandsGivesTheWholeDecodesPixels) {
    ParallelPartsOverride() = 2;
    struct Case {
        int width, height;
        bool fullChroma;
    };
    for (const Case c : {Case{37, 23, false}, Case{64, 48, false}, Case{101, 7, true}, Case{333, 161, false},
                         Case{200, 90, true}, Case{16, 1, false}, Case{1000, 817, false}, Case{517, 1203, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TileJpegSettings settings;
        settings.fullChroma = c.fullChroma;
        const Bytes jpeg = EncodeCanvasAsJpeg(NoisePicture(c.width, c.height), settings);
        const std::optional<DibBitmap> banded = DecodeJpegInBands(jpeg);
        ASSERT_TRUE(banded);
        const DibBitmap whole = DecodeWithPlatform(jpeg);
        ASSERT_EQ(banded->width(), whole.width());
        ASSERT_EQ(banded->height(), whole.height());
        for (int y = 0; y < whole.height(); ++y)
            ASSERT_EQ(std::memcmp(banded->row(y), whole.row(y), 3 * std::size_t(whole.width())), 0) << "row " << y;
    }
    EXPECT_FALSE(DecodeJpegInBands(ReadWholeFile(std::filesystem::path(QUORVANE_TEST_FIXTURES) / "dusk-progressive.jpg")));
    ParallelPartsOverride() = 0;
}
#endif

#ifdef QUORVANE_HAVE_LIBJPEG
// A progressive JPEG's pixels made on every core from its coefficients are
// those of libjpeg-turbo's own scanline decode, at each chroma sampling and
// at odd sizes. A progression cut short (libjpeg-turbo then smooths the
// blocks) is left to the scanline decode, and so are baseline files.
TEST(PictureLoader, AProgressiveJpegDecodedOnEveryCoreGivesTheScanlineDecode) {
    ParallelPartsOverride() = 2;
    struct Case {
        int width, height, lumaH, lumaV;
    };
    for (const Case c : {Case{1283, 817, 2, 2}, Case{1024, 1024, 2, 1}, Case{1001, 1107, 1, 1}, Case{1999, 530, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.lumaH) + "x" +
                     std::to_string(c.lumaV));
        const Bytes jpeg =
            testing::EncodeWithLibjpeg(NoisePicture(c.width, c.height), 85, testing::LibjpegVariant::Progressive, c.lumaH, c.lumaV);
        const std::optional<DibBitmap> made = DecodeJpegOnCores(jpeg);
        ASSERT_TRUE(made);
        const DibBitmap scanlines = testing::DecodeJpeg(jpeg).pixels;
        ASSERT_EQ(made->width(), scanlines.width());
        ASSERT_EQ(made->height(), scanlines.height());
        for (int y = 0; y < scanlines.height(); ++y)
            ASSERT_EQ(std::memcmp(made->row(y), scanlines.row(y), 3 * std::size_t(scanlines.width())), 0) << "row " << y;
        const DibBitmap loaded = DecodePicture(jpeg);
        EXPECT_EQ(std::memcmp(loaded.bits(), made->bits(), made->sizeInBytes()), 0);
    }
    const DibBitmap picture = NoisePicture(1100, 1000);
    EXPECT_FALSE(DecodeJpegOnCores(testing::EncodeWithLibjpeg(picture, 85, testing::LibjpegVariant::Progressive, 2, 2, 5)));
    EXPECT_FALSE(DecodeJpegOnCores(testing::EncodeWithLibjpeg(picture, 85)));
    // Cut short, it is refused as damaged, whichever of the check and the decoder speaks first.
    Bytes cut = testing::EncodeWithLibjpeg(picture, 85, testing::LibjpegVariant::Progressive);
    cut.resize(cut.size() * 2 / 3);
    EXPECT_THROW(DecodeJpegOnCores(cut), PictureError);
    try {
        DecodePicture(cut);
        ADD_FAILURE() << "a progressive JPEG cut short was decoded";
    } catch (const PictureError& error) {
        EXPECT_NE(std::string(error.what()).find("damaged or incomplete JPEG file"), std::string::npos) << error.what();
    }
    ParallelPartsOverride() = 0;
}
#endif

// Where the entropy-coded data of a JPEG's first scan begins.
std::size_t ScanStart(const Bytes& jpeg) {
    for (std::size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    return 0;
}

TEST(PictureLoader, DamagedOrIncompletePicturesAreRefused) {
    const Bytes baseline = EncodeJpeg(NoisePicture(320, 240), 75);
    Bytes truncatedBaseline(baseline.begin(), baseline.begin() + baseline.size() * 2 / 5);
    const Bytes progressive = testing::ReadBytes(std::filesystem::path(QUORVANE_TEST_FIXTURES) / "dusk-progressive.jpg");
    Bytes truncatedProgressive(progressive.begin(), progressive.begin() + progressive.size() / 2);
    Bytes flipped = baseline;
    const std::size_t middle = ScanStart(baseline) + (baseline.size() - ScanStart(baseline)) / 2;
    for (std::size_t i = middle; i < middle + 48; ++i) flipped[i] ^= 0xFF;
    Bytes noComponents = baseline;  // a scan header naming no component
    noComponents[ScanStart(baseline) - 2 * 3 - 4] = 0;
    Bytes truncatedPng = kPngWithAlpha;
    truncatedPng.resize(50);  // inside the pixel data
    Bytes truncatedGif = kGifWithTransparency;
    truncatedGif.resize(truncatedGif.size() - 5);
    Bytes truncatedBmp = Copy(WriteBmp24(RampPicture(50, 50, 77)));
    truncatedBmp.resize(truncatedBmp.size() - 100);
    // A plain JPEG above a megapixel (the size the program's own JPEGs are
    // decoded in bands from): damage early or late is refused as well.
    const Bytes large = EncodeJpeg(NoisePicture(1300, 900), 75);
    Bytes truncatedLarge(large.begin(), large.begin() + large.size() * 4 / 5);
    Bytes flippedLarge = large, flippedLargeEarly = large;
    const std::size_t lateInLarge = ScanStart(large) + (large.size() - ScanStart(large)) * 9 / 10;
    const std::size_t earlyInLarge = ScanStart(large) + (large.size() - ScanStart(large)) / 10;
    for (std::size_t i = 0; i < 48; ++i) flippedLarge[lateInLarge + i] ^= 0xFF, flippedLargeEarly[earlyInLarge + i] ^= 0xFF;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"truncated baseline JPEG", truncatedBaseline}, {"truncated progressive JPEG", truncatedProgressive},
        {"flipped scan bytes", flipped},                {"JPEG scan of no component", noComponents},
        {"truncated large JPEG", truncatedLarge},       {"flipped scan bytes late in a large JPEG", flippedLarge},
        {"flipped scan bytes early in a large JPEG", flippedLargeEarly},
        {"truncated PNG", truncatedPng},
        {"truncated GIF", truncatedGif},                {"truncated BMP", truncatedBmp},
    };
    for (const auto& [what, bytes] : cases) {
        try {
            DecodePicture(bytes);
            ADD_FAILURE() << what << " was decoded";
        } catch (const PictureError& error) {
            const std::string name = what;
            if (name.find("JPEG") != std::string::npos || name.find("flipped scan bytes") == 0) {
                EXPECT_NE(std::string(error.what()).find("damaged or incomplete"), std::string::npos)
                    << what << ": " << error.what();
            }
        }
    }
    // Harmless oddities that lose no pixel still pass: stray bytes between
    // the header's markers (here before the first table after the JFIF segment).
    Bytes padded = baseline;
    const std::size_t afterApp0 = 4 + (std::size_t(baseline[4]) << 8 | baseline[5]);
    padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(afterApp0), {0x00, 0x00, 0x00});
    const DibBitmap clean = DecodePicture(baseline), tolerated = DecodePicture(padded);
    ExpectSamePixels(tolerated, clean);
    EXPECT_EQ(DecodePicture(large).width(), 1300);
    // Whole files in other codings pass: progressive, and progressive with a
    // restart marker after every row of blocks; the latter cut in half does not.
    EXPECT_EQ(DecodePicture(progressive).width(), 1280);
    const Bytes restarts = testing::ReadBytes(std::filesystem::path(QUORVANE_TEST_FIXTURES) / "dusk-restarts.jpg");
    EXPECT_EQ(DecodePicture(restarts).height(), 720);
    EXPECT_THROW(DecodePicture(Bytes(restarts.begin(), restarts.begin() + restarts.size() / 2)), PictureError);
}

// A JPEG with an EXIF block holding one orientation tag, in either byte order.
Bytes WithOrientation(const Bytes& jpeg, int orientation, bool littleEndian) {
    const auto u16 = [&](int v) {
        return littleEndian ? Bytes{std::uint8_t(v), std::uint8_t(v >> 8)} : Bytes{std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    Bytes tiff = littleEndian ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
    const auto append = [&](const Bytes& b) { tiff.insert(tiff.end(), b.begin(), b.end()); };
    append(u16(42));
    append(littleEndian ? Bytes{8, 0, 0, 0} : Bytes{0, 0, 0, 8});  // IFD0 right after the header
    append(u16(1));                                                // one entry
    append(u16(0x0112));
    append(u16(3));                                                // SHORT
    append(littleEndian ? Bytes{1, 0, 0, 0} : Bytes{0, 0, 0, 1});  // count 1
    append(u16(orientation));
    append(u16(0));
    append(Bytes{0, 0, 0, 0});  // no next IFD
    Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    segment[2] = std::uint8_t((segment.size() - 2) >> 8), segment[3] = std::uint8_t(segment.size() - 2);
    // (Byte by byte: GCC 12 misreads a range insert into a two-byte vector.)
    Bytes file = {jpeg[0], jpeg[1]};
    for (std::uint8_t b : segment) file.push_back(b);
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

TEST(PictureLoader, PhonePhotosComeOutUpright) {
    // Stored: red top left, green top right, blue bottom left, white bottom right.
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    DibBitmap stored(32, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) stored.SetPixel(x, y, y < 8 ? (x < 16 ? red : green) : (x < 16 ? blue : white));
    const Bytes jpeg = EncodeJpeg(stored, 95);
    // What shows at the top left and top right corners for each orientation.
    struct Case {
        int orientation, width, height;
        Rgb topLeft, topRight;
    };
    const Case cases[] = {
        {1, 32, 16, red, green},   {2, 32, 16, green, red},  {3, 32, 16, white, blue}, {4, 32, 16, blue, white},
        {5, 16, 32, red, blue},    {6, 16, 32, blue, red},   {7, 16, 32, white, green}, {8, 16, 32, green, white},
    };
    const auto near = [](Rgb a, Rgb b) {
        return std::abs(a.red - b.red) < 40 && std::abs(a.green - b.green) < 40 && std::abs(a.blue - b.blue) < 40;
    };
    for (const Case& c : cases)
        for (bool little : {true, false}) {
            const DibBitmap shown = DecodePicture(WithOrientation(jpeg, c.orientation, little));
            ASSERT_EQ(shown.width(), c.width) << c.orientation;
            ASSERT_EQ(shown.height(), c.height) << c.orientation;
            EXPECT_TRUE(near(shown.PixelAt(2, 2), c.topLeft)) << "orientation " << c.orientation << " little " << little;
            EXPECT_TRUE(near(shown.PixelAt(c.width - 3, 2), c.topRight))
                << "orientation " << c.orientation << " little " << little;
        }
    // No tag, a value out of range, a damaged block: as stored.
    Bytes outOfRange = WithOrientation(jpeg, 9, true);
    Bytes damaged = WithOrientation(jpeg, 6, true);
    damaged[12 + 7] = 0x7F;  // IFD0 offset far past the block's end
    for (const Bytes& bytes : {jpeg, outOfRange, damaged}) EXPECT_EQ(DecodePicture(bytes).width(), 32);
}

TEST(PictureLoader, TiffAndWebpFiles) {
    // Red, green / blue, white quadrants; the half-transparent ones composited onto black.
    struct Case {
        const char* file;
        int full;  // the value a full channel comes out as
    };
    std::vector<Case> cases = {{"quadrants.tif", 255}, {"quadrants-big-endian.tif", 255}, {"quadrants-half-alpha.tif", 128}};
#ifndef _WIN32  // the system's WebP decoder is an optional extra on Windows
    cases.push_back({"quadrants.webp", 255});
    cases.push_back({"quadrants-half-alpha.webp", 128});
#endif
    for (const Case& c : cases) {
        const DibBitmap picture = LoadPicture(std::filesystem::path(QUORVANE_TEST_FIXTURES) / c.file);
        ASSERT_EQ(picture.width(), 32) << c.file;
        ASSERT_EQ(picture.height(), 16) << c.file;
        const auto near = [&](Rgb got, int r, int g, int b) {
            return std::abs(got.red - r) <= 2 && std::abs(got.green - g) <= 2 && std::abs(got.blue - b) <= 2;
        };
        const int f = c.full;
        EXPECT_TRUE(near(picture.PixelAt(2, 2), f, 0, 0)) << c.file;
        EXPECT_TRUE(near(picture.PixelAt(29, 2), 0, f, 0)) << c.file;
        EXPECT_TRUE(near(picture.PixelAt(2, 13), 0, 0, f)) << c.file;
        EXPECT_TRUE(near(picture.PixelAt(29, 13), f, f, f)) << c.file;
    }
    // Cut short, neither passes as a picture.
    for (const char* file : {"quadrants.tif", "quadrants.webp"}) {
#ifdef _WIN32
        if (std::string(file).ends_with(".webp")) continue;
#endif
        Bytes bytes = testing::ReadBytes(std::filesystem::path(QUORVANE_TEST_FIXTURES) / file);
        bytes.resize(bytes.size() / 2);
        EXPECT_THROW(DecodePicture(bytes), PictureError) << file;
    }
}

// Display P3 to sRGB by the published formulas: the sRGB curve both ways and
// the linear P3-D65 to sRGB matrix; out-of-range values clipped.
Rgb P3ToSrgb(int r, int g, int b) {
    const auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto encode = [](double c) {
        c = std::clamp(c, 0.0, 1.0);
        const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        return static_cast<std::uint8_t>(std::lround(v * 255));
    };
    const double lr = linear(r), lg = linear(g), lb = linear(b);
    return {encode(1.2249 * lr - 0.2247 * lg), encode(-0.0420 * lr + 1.0419 * lg),
            encode(-0.0197 * lr - 0.0786 * lg + 1.0979 * lb)};
}

TEST(PictureLoader, EmbeddedColourProfilesBecomeSrgb) {
    const std::filesystem::path fixtures = QUORVANE_TEST_FIXTURES;
    // An sRGB profile, or none: the same pixels, bit for bit.
    const DibBitmap untagged = LoadPicture(fixtures / "untagged.jpg");
    ExpectSamePixels(LoadPicture(fixtures / "srgb-tagged.jpg"), untagged);
    // Display P3: red stays red (P3's is outside sRGB and clips), the orange
    // (200, 100, 50) comes out as sRGB shows that colour.
    const Rgb red = P3ToSrgb(255, 0, 0), orange = P3ToSrgb(200, 100, 50);
    EXPECT_EQ(red.red, 255);
    EXPECT_GT(orange.red, 210);  // well away from the stored 200
    const auto near = [](Rgb a, Rgb b) {
        return std::abs(a.red - b.red) <= 3 && std::abs(a.green - b.green) <= 3 && std::abs(a.blue - b.blue) <= 3;
    };
    for (const char* file : {"p3-patches.jpg", "p3-patches.png"}) {
        const DibBitmap picture = LoadPicture(fixtures / file);
        const Rgb left = picture.PixelAt(6, 8), right = picture.PixelAt(26, 8);
        EXPECT_TRUE(near(left, red)) << file << ": " << int(left.red) << "," << int(left.green) << "," << int(left.blue);
        EXPECT_TRUE(near(right, orange)) << file << ": " << int(right.red) << "," << int(right.green) << ","
                                         << int(right.blue) << " against " << int(orange.red) << ","
                                         << int(orange.green) << "," << int(orange.blue);
    }
}

TEST(PictureLoader, FilesAreReadAndWritten) {
    testing::TempFolder folder;
    const DibBitmap picture = RampPicture(7, 5, 77);
    SavePicture(picture, folder / "picture.bmp");
    ExpectSamePixels(LoadPicture(folder / "picture.bmp"), picture);
    EXPECT_THROW(LoadPicture(folder / "missing.bmp"), FileError);
}

}  // namespace
}  // namespace quorvane
