#include "imaging/PngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"
#include "platform/ParallelFor.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t BigEndian(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

// Noise with alpha running through every value, 0 and 255 included, so that
// a decoder that premultiplies or drops alpha shows.
BgraPicture NoiseWithAlpha(int width, int height, std::uint32_t seed) {
    BgraPicture picture{width, height, {}};
    picture.bgra.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < picture.bgra.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        picture.bgra[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    for (std::size_t pixel = 0; pixel < picture.bgra.size() / 4; ++pixel)
        picture.bgra[pixel * 4 + 3] = static_cast<std::uint8_t>(pixel * 37 % 256);
    return picture;
}

// What a PNG file holds, read by this test alone: its header, the filter
// type of every row and the rows reconstructed (ISO/IEC 15948 (PNG) 9.2 to
// 9.4), the zlib stream inflated by zlib, which checks its header and
// Adler-32. Every CRC is checked on the way.
struct ReadBack {
    std::uint32_t width = 0, height = 0;
    int colourType = -1;
    int idatChunks = 0;
    std::vector<int> filters;  // per row
    Bytes rows;                // RGB or RGBA, top row first
};

int PaethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

ReadBack ReadPng(const Bytes& file) {
    ReadBack png;
    const std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(file.size() >= 8 && std::equal(signature.begin(), signature.end(), file.begin()));
    Bytes stream;
    std::vector<std::string> types;
    for (std::size_t at = 8; at < file.size();) {
        EXPECT_LE(at + 12, file.size());
        if (at + 12 > file.size()) return png;
        const std::uint32_t length = BigEndian(&file[at]);
        EXPECT_LE(at + 12 + length, file.size());
        if (at + 12 + length > file.size()) return png;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        types.push_back(type);
        EXPECT_EQ(BigEndian(&file[at + 8 + length]), crc32(0, &file[at + 4], 4 + length)) << type << " at " << at;
        const std::uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            EXPECT_EQ(length, 13u);
            png.width = BigEndian(data);
            png.height = BigEndian(data + 4);
            EXPECT_EQ(data[8], 8) << "bit depth";
            png.colourType = data[9];
            EXPECT_EQ(data[10], 0) << "compression";
            EXPECT_EQ(data[11], 0) << "filter method";
            EXPECT_EQ(data[12], 0) << "interlace";
        } else if (type == "IDAT") {
            ++png.idatChunks;
            stream.insert(stream.end(), data, data + length);
        }
        at += 12 + length;
    }
    // IHDR first, IEND last, the IDATs together between them.
    EXPECT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    EXPECT_EQ(std::count(types.begin(), types.end(), "IDAT"), std::ptrdiff_t(types.size() - 2));

    const int pixelBytes = png.colourType == 6 ? 4 : 3;
    const std::size_t rowBytes = std::size_t(png.width) * pixelBytes;
    Bytes filtered(png.height * (rowBytes + 1));
    z_stream inflater{};
    EXPECT_EQ(inflateInit(&inflater), Z_OK);
    inflater.next_in = stream.data();
    inflater.avail_in = static_cast<uInt>(stream.size());
    inflater.next_out = filtered.data();
    inflater.avail_out = static_cast<uInt>(filtered.size());
    EXPECT_EQ(inflate(&inflater, Z_FINISH), Z_STREAM_END) << (inflater.msg ? inflater.msg : "");
    EXPECT_EQ(inflater.avail_out, 0u) << "the stream holds fewer bytes than the rows";
    EXPECT_EQ(inflater.avail_in, 0u) << "bytes after the zlib stream";
    inflateEnd(&inflater);

    png.rows.assign(png.height * rowBytes, 0);
    for (std::uint32_t y = 0; y < png.height; ++y) {
        const std::uint8_t* in = &filtered[y * (rowBytes + 1)];
        std::uint8_t* row = &png.rows[y * rowBytes];
        const std::uint8_t* above = y > 0 ? row - rowBytes : nullptr;
        png.filters.push_back(in[0]);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= std::size_t(pixelBytes) ? row[i - pixelBytes] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= std::size_t(pixelBytes) ? above[i - pixelBytes] : 0;
            int predictor = 0;
            switch (in[0]) {
                case 0: predictor = 0; break;
                case 1: predictor = a; break;
                case 2: predictor = b; break;
                case 3: predictor = (a + b) / 2; break;
                case 4: predictor = PaethOf(a, b, c); break;
                default: ADD_FAILURE() << "filter type " << int(in[0]) << " in row " << y; return png;
            }
            row[i] = static_cast<std::uint8_t>(in[1 + i] + predictor);
        }
    }
    return png;
}

// Where two pixel arrays first differ, -1 where they do not.
std::ptrdiff_t FirstDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return std::ptrdiff_t(std::min(a.size(), b.size()));
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin());
    return left == a.end() ? -1 : left - a.begin();
}

Bytes RgbRows(const DibBitmap& picture) {
    Bytes rows;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb pixel = picture.PixelAt(x, y);
            rows.insert(rows.end(), {pixel.red, pixel.green, pixel.blue});
        }
    return rows;
}

Bytes RgbaRows(const BgraPicture& picture) {
    Bytes rows(picture.bgra.size());
    for (std::size_t i = 0; i < rows.size(); i += 4) {
        rows[i] = picture.bgra[i + 2];
        rows[i + 1] = picture.bgra[i + 1];
        rows[i + 2] = picture.bgra[i];
        rows[i + 3] = picture.bgra[i + 3];
    }
    return rows;
}

// Big enough for three bands and more: a band between two others.
constexpr int kLargeWidth = 1601, kLargeHeight = 2000;
static_assert(std::size_t(kLargeWidth) * 3 * kLargeHeight > 2 * kPngBandBytes);

struct Size {
    int width, height;
};
const Size kSizes[] = {{1, 1}, {3, 5}, {1, 9}, {9, 1}, {2, 2}, {17, 3}, {101, 37}, {257, 64}, {kLargeWidth, kLargeHeight}};

TEST(PngWriter, RgbPicturesReadBackExactlyByThisTestAndByThePlatformsDecoder) {
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // A DIB's rows lie bottom-up and are padded to 4 bytes: widths 1, 3,
        // 9 ... leave padding the writer has to skip.
        for (const DibBitmap& picture : {testing::NoisePicture(size.width, size.height, 77 + size.width),
                                         testing::PatternPicture(size.width, size.height)}) {
            const Bytes png = EncodePng(picture);
            const ReadBack read = ReadPng(png);
            EXPECT_EQ(read.width, std::uint32_t(size.width));
            EXPECT_EQ(read.height, std::uint32_t(size.height));
            EXPECT_EQ(read.colourType, 2);
            EXPECT_EQ(FirstDifference(read.rows, RgbRows(picture)), -1);
            // libpng on Linux, the Windows Imaging Component on Windows.
            const DibBitmap decoded = DecodePicture(png);
            ASSERT_EQ(decoded.width(), size.width);
            ASSERT_EQ(decoded.height(), size.height);
            EXPECT_EQ(FirstDifference(RgbRows(decoded), RgbRows(picture)), -1);
        }
    }
}

TEST(PngWriter, RgbaPicturesKeepEveryAlphaThroughThisTestAndThePlatformsDecoder) {
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const BgraPicture picture = NoiseWithAlpha(size.width, size.height, 5 + size.height);
        const Bytes png = EncodePngWithAlpha(picture);
        const ReadBack read = ReadPng(png);
        EXPECT_EQ(read.colourType, 6);
        EXPECT_EQ(FirstDifference(read.rows, RgbaRows(picture)), -1);
        const std::optional<BgraPicture> decoded = DecodeWithAlphaByPlatform(png);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->width, size.width);
        ASSERT_EQ(decoded->height, size.height);
        EXPECT_EQ(FirstDifference(decoded->bgra, picture.bgra), -1);
    }
}

TEST(PngWriter, ALargePictureIsDeflatedInBandsIntoOneStream) {
    const DibBitmap picture = testing::PatternPicture(kLargeWidth, kLargeHeight);
    const ReadBack read = ReadPng(EncodePng(picture));
    // One IDAT per band; ReadPng inflated them as one zlib stream.
    const std::size_t rowsPerBand = (kPngBandBytes + kLargeWidth * 3) / (kLargeWidth * 3 + 1);
    EXPECT_EQ(read.idatChunks, int((kLargeHeight + rowsPerBand - 1) / rowsPerBand));
    EXPECT_GE(read.idatChunks, 3);
    EXPECT_EQ(FirstDifference(read.rows, RgbRows(picture)), -1);
}

TEST(PngWriter, EveryNumberOfCoresWritesTheSameBytes) {
    const DibBitmap rgb = testing::PatternPicture(kLargeWidth, kLargeHeight);
    const BgraPicture rgba = NoiseWithAlpha(kLargeWidth, kLargeHeight, 3);
    struct Restore {
        ~Restore() { ParallelPartsOverride() = 0; }
    } restore;
    ParallelPartsOverride() = 1;
    const Bytes rgbOnOne = EncodePng(rgb), rgbaOnOne = EncodePngWithAlpha(rgba);
    for (const int parts : {2, 3, 8}) {
        SCOPED_TRACE(parts);
        ParallelPartsOverride() = parts;
        EXPECT_TRUE(EncodePng(rgb) == rgbOnOne);
        EXPECT_TRUE(EncodePngWithAlpha(rgba) == rgbaOnOne);
    }
}

// Rows made for one filter each: the filter that leaves nothing but zeros
// is the one chosen, and each reconstructs.
TEST(PngWriter, EachRowTakesTheFilterLeavingTheSmallestDifferences) {
    constexpr int kWidth = 64, kHeight = 7;
    constexpr std::size_t kRowBytes = kWidth * 4;
    std::uint32_t seed = 99;
    auto noise = [&seed] { return static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24); };
    BgraPicture picture{kWidth, kHeight, {}};
    picture.bgra.resize(kRowBytes * kHeight);
    auto row = [&](int y) { return picture.bgra.data() + y * kRowBytes; };
    // Left and above in PNG's byte order are the same channel in BGRA too.
    auto left = [](const std::uint8_t* at, std::size_t i) { return i >= 4 ? at[i - 4] : 0; };
    // 0: zeros (None); 1: noise; 2: a copy of row 1 (Up); 3: a ramp of one
    // step a pixel (Sub); 4: the average of left and above (Average);
    // 5: noise; 6: the Paeth prediction of left, above and above left (Paeth).
    for (std::size_t i = 0; i < kRowBytes; ++i) row(1)[i] = noise();
    std::memcpy(row(2), row(1), kRowBytes);
    for (std::size_t i = 0; i < kRowBytes; ++i) row(3)[i] = static_cast<std::uint8_t>(i / 4);
    for (std::size_t i = 0; i < kRowBytes; ++i) row(4)[i] = static_cast<std::uint8_t>((left(row(4), i) + row(3)[i]) / 2);
    for (std::size_t i = 0; i < kRowBytes; ++i) row(5)[i] = noise();
    // Its first pixel is noise: started from the pixel above, every
    // prediction would be the pixel above, and Up would do as well.
    for (std::size_t i = 0; i < kRowBytes; ++i)
        row(6)[i] = i < 4 ? noise() : static_cast<std::uint8_t>(PaethOf(left(row(6), i), row(5)[i], left(row(5), i)));
    const ReadBack read = ReadPng(EncodePngWithAlpha(picture));
    const std::vector<int> expected = {0, read.filters.at(1), 2, 1, 3, read.filters.at(5), 4};
    EXPECT_EQ(read.filters, expected);
    EXPECT_EQ(FirstDifference(read.rows, RgbaRows(picture)), -1);
}

// The same pictures give the same files on Linux and on Windows: the CRC-32
// and length of each file, as the Linux build wrote them, are held here for
// the Windows build to meet (and change only with the writer's settings).
TEST(PngWriter, EveryPlatformWritesTheSameBytes) {
    struct Case {
        const char* name;
        Bytes file;
        std::size_t size;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"RGB, whole", EncodePng(testing::PatternPicture(301, 203)), 17774, 1597574139},
        {"RGBA, whole", EncodePngWithAlpha(NoiseWithAlpha(97, 31, 8)), 10513, 1435815846},
        {"RGB, in bands", EncodePng(testing::PatternPicture(kLargeWidth, kLargeHeight)), 1736675, 772132803},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.file.size(), c.size);
        EXPECT_EQ(crc32(0, c.file.data(), static_cast<uInt>(c.file.size())), c.crc);
    }
}

TEST(PngWriter, PixelsInMemoryTopDownOrBottomUpGiveTheSameFile) {
    const DibBitmap picture = testing::NoisePicture(7, 5, 1);
    Bytes topDown;
    for (int y = 0; y < picture.height(); ++y)
        topDown.insert(topDown.end(), picture.row(y), picture.row(y) + picture.width() * 3);
    EXPECT_TRUE(WritePng({topDown.data(), 7 * 3, 7, 5, PngSource::Bgr}) == EncodePng(picture));
}

TEST(PngWriter, NoPixelsAreRefused) {
    for (const Size size : {Size{0, 0}, Size{0, 4}, Size{4, 0}, Size{-1, 3}}) {
        const Bytes pixels(64);
        EXPECT_THROW(WritePng({pixels.data(), 12, size.width, size.height, PngSource::Bgr}), PictureError);
    }
    EXPECT_THROW(EncodePng(DibBitmap(4, 4, 8)), PictureError);
}

}  // namespace
}  // namespace quorvane
