/*
 * Encodes pictures with cJpeg and checks the stream: its marker segments, identical bytes however
 * the work is split or whether sampled rows are given back, the statuses and errors of sampling,
 * comment conversion and SaveFile, and decoding quality against libjpeg-turbo or the Windows
 * Imaging Component where present. Encode lets a test configure the encoder, samples the picture
 * through a cImage and returns the stream. Segments splits the stream's header into marker
 * segments for byte checks. Tests that change ParallelPartsOverride or
 * ParallelThreadFailureOverride set them back to 0 afterwards, so later tests run with the
 * defaults.
 */
#include "jpeg/cJpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "generate/InterfaceBuilder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Surface.h"
#include "imaging/cImage.h"
#include "platform/FileSystem.h"
#include "platform/NumberedError.h"
#include "platform/ParallelFor.h"
#include "support/Psnr.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#ifdef QUORVANE_HAVE_LIBJPEG
#include "support/Libjpeg.h"
#endif

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PatternPicture;

// The configure hook runs before SampleHDC because changing the sampling factors after sampling
// discards the samples, as cJpegSampling shows. An empty function skips the hook.
Bytes Encode(const DibBitmap& pixels, const std::function<void(cJpeg&)>& configure = {}) {
    cImage image;
    std::int16_t bits = 0;
    EXPECT_TRUE(image.CopyStdPicture(pixels, bits));
    cJpeg encoder;
    if (configure) configure(encoder);
    EXPECT_EQ(encoder.SampleHDC(image.hDC(), image.Width(), image.Height(), 0, 0), cJpeg::kSampled);
    return encoder.EncodeStream();
}

// One marker segment: the byte after 0xFF, and the bytes after its two-byte length.
struct Segment {
    std::uint8_t marker;
    Bytes payload;  // after the length field
};

// The marker segments up to and including the first SOS; EOI is checked at the end.
std::vector<Segment> Segments(const Bytes& jpeg) {
    std::vector<Segment> segments;
    EXPECT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    // Each segment is 0xFF, the marker, then a big-endian length that counts its own two bytes, so
    // the payload runs from at + 4 to at + 2 + length. APP0 has length 16, so its payload is 14
    // bytes and the next segment starts at 2 + 2 + 16 = 20, where DefaultColourLayout expects 0xFF
    // 0xFE.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        EXPECT_EQ(jpeg[at], 0xFF);
        const std::uint8_t marker = jpeg[at + 1];
        const std::size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
        segments.push_back({marker, Bytes(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length)});
        at += 2 + length;
        // The scan header is the last segment read, because entropy-coded data follows it with no
        // length field.
        if (marker == 0xDA) break;
    }
    return segments;
}

std::vector<std::uint8_t> Markers(const std::vector<Segment>& segments) {
    std::vector<std::uint8_t> markers;
    for (const Segment& s : segments) markers.push_back(s.marker);
    return markers;
}

TEST(cJpegStream, DefaultColourLayout) {
    const Bytes jpeg = Encode(PatternPicture(100, 69));
    const Bytes head = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46,
                        0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    // The first 20 bytes never vary: the start-of-image marker and the whole APP0 segment.
    EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 20), head);
    EXPECT_EQ(jpeg[20], 0xFF);
    EXPECT_EQ(jpeg[21], 0xFE);

    const auto segments = Segments(jpeg);
    // The default order is APP0, the credit comment, two quantization tables, the baseline frame
    // header, four Huffman tables and the scan header.
    EXPECT_EQ(Markers(segments), (std::vector<std::uint8_t>{0xE0, 0xFE, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    // The credit comment: three CR LF separated ASCII lines.
    const std::string credit(segments[1].payload.begin(), segments[1].payload.end());
    EXPECT_NE(credit.find("Quorvane"), std::string::npos);
    EXPECT_EQ(std::count(credit.begin(), credit.end(), '\n'), 2);
    EXPECT_EQ(segments[2].payload[0], 0x00);
    EXPECT_EQ(segments[3].payload[0], 0x01);
    // In the frame header, precision 8 comes first, then height 69 before width 100. Three
    // components follow: luminance sampled 2×2 on table 0, and both chroma components 1×1 on table
    // 1.
    EXPECT_EQ(segments[4].payload, (Bytes{8, 0, 69, 0, 100, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // The first byte of each Huffman segment holds its class and identifier: DC then AC for table
    // 0, then DC then AC for table 1.
    EXPECT_EQ(segments[5].payload[0], 0x00);
    EXPECT_EQ(segments[6].payload[0], 0x10);
    EXPECT_EQ(segments[7].payload[0], 0x01);
    EXPECT_EQ(segments[8].payload[0], 0x11);
    // The scan covers all three components, luminance with Huffman tables 0 and chroma with tables
    // 1, over spectral range 0 to 63 with no successive approximation.
    EXPECT_EQ(segments[9].payload, (Bytes{3, 1, 0x00, 2, 0x11, 3, 0x11, 0x00, 0x3F, 0x00}));
}

TEST(cJpegStream, CallerCommentComesFirstAndGreyscaleIsOneComponent) {
    const Bytes jpeg = Encode(PatternPicture(16, 16), [](cJpeg& encoder) {
        encoder.SetComment("Creado por Quorvane ( TARNWICK )");
        encoder.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    });
    // A caller's comment is written right after APP0. Its length, 34, counts the 32 characters
    // plus the two length bytes.
    EXPECT_EQ(Bytes(jpeg.begin() + 20, jpeg.begin() + 24), (Bytes{0xFF, 0xFE, 0x00, 32 + 2}));
    const auto segments = Segments(jpeg);
    // Greyscale needs one quantization table and one DC/AC Huffman pair. The credit comment still
    // follows the caller's.
    EXPECT_EQ(Markers(segments), (std::vector<std::uint8_t>{0xE0, 0xFE, 0xFE, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA}));
    EXPECT_EQ(std::string(segments[1].payload.begin(), segments[1].payload.end()), "Creado por Quorvane ( TARNWICK )");
    // There is one component, sampled 1×1 on quantization table 0.
    EXPECT_EQ(segments[4].payload, (Bytes{8, 0, 16, 0, 16, 1, 1, 0x11, 0}));
    EXPECT_EQ(segments[7].payload, (Bytes{1, 1, 0x00, 0x00, 0x3F, 0x00}));
}

TEST(cJpegStream, LargeFactorsSplitIntoTwoScans) {
    const Bytes jpeg = Encode(PatternPicture(70, 70), [](cJpeg& e) { e.SetSamplingFrequencies(4, 4, 1, 1, 1, 1); });
    std::size_t scans = 0;
    // Counting 0xFF 0xDA over the whole stream is sound, because byte stuffing puts 0x00 after
    // every 0xFF inside entropy-coded data.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) ++scans;
    EXPECT_EQ(scans, 2u);
#ifdef QUORVANE_HAVE_LIBJPEG
    EXPECT_GT(testing::Psnr(testing::DecodeJpeg(jpeg).pixels, PatternPicture(70, 70)), 28.0);
#endif
}

// Work cut into parts for several threads must give the bytes that one part gives.
TEST(cJpegStream, PartsCodedSideBySideGiveTheSameFile) {
    // The settings are default 4:2:0, greyscale, 4×4 luminance, 4:2:2, and chroma factors above
    // luminance's in one direction. The pictures go down to one pixel wide.
    const std::function<void(cJpeg&)> settings[] = {
        {}, [](cJpeg& e) { e.SetSamplingFrequencies(1, 1, 0, 0, 0, 0); },
        [](cJpeg& e) { e.SetSamplingFrequencies(4, 4, 1, 1, 1, 1); },
        [](cJpeg& e) { e.SetSamplingFrequencies(2, 1, 1, 1, 1, 1); },
        [](cJpeg& e) { e.SetSamplingFrequencies(1, 1, 1, 2, 2, 1); }};
    for (const DibBitmap& picture : {PatternPicture(700, 517), PatternPicture(37, 190), PatternPicture(1, 300)})
        for (std::size_t i = 0; i < std::size(settings); ++i) {
            // A single part gives the reference bytes, which every split into 2, 3 or 8 parts must
            // match.
            ParallelPartsOverride() = 1;
            const Bytes serial = Encode(picture, settings[i]);
            for (int parts : {2, 3, 8}) {
                ParallelPartsOverride() = parts;
                EXPECT_EQ(Encode(picture, settings[i]), serial)
                    << picture.width() << "x" << picture.height() << ", settings " << i << ", " << parts << " parts";
            }
        }
    // Zero restores the default part count for the tests that follow.
    ParallelPartsOverride() = 0;
}

// An encoder that gives back the memory of the rows it has sampled writes the
// same stream for every sampling and number of parts; on Linux the rows it
// gave back read as zeros afterwards.
TEST(cJpegStream, GivingBackSampledRowsChangesNothingInTheStream) {
    const std::function<void(cJpeg&)> settings[] = {
        {}, [](cJpeg& e) { e.SetSamplingFrequencies(1, 1, 1, 1, 1, 1); },
        [](cJpeg& e) { e.SetSamplingFrequencies(1, 1, 1, 2, 2, 1); },
        [](cJpeg& e) { e.SetSamplingFrequencies(3, 3, 2, 2, 2, 2); }};
    // Large enough for several huge pages, the unit memory is given back in.
    const DibBitmap original = PatternPicture(2000, 1501);
    for (std::size_t i = 0; i < std::size(settings); ++i)
        for (int parts : {1, 2}) {
            ParallelPartsOverride() = parts;
            // Each pass starts from a fresh copy, because encoding with released rows can leave
            // the picture's memory zeroed.
            DibBitmap picture = original;
            // The reference stream is encoded from the same pixels without giving anything back.
            const Bytes kept = Encode(picture, settings[i]);
            DrawingSurface surface;
            surface.SelectBitmap(&picture);
            cJpeg encoder;
            if (settings[i]) settings[i](encoder);
            encoder.SetReleasesSampledRows(true);
            ASSERT_EQ(encoder.SampleHDC(&surface, picture.width(), picture.height(), 0, 0), cJpeg::kSampled);
            EXPECT_EQ(encoder.EncodeStream(), kept) << "settings " << i << ", " << parts << " parts";
#ifdef __linux__
            // Released memory reads back as zeros, so more than half the bitmap being zero shows
            // the rows were given back.
            const auto zeros = std::count(picture.bits(), picture.bits() + picture.sizeInBytes(), 0);
            // All but the huge pages shared by two parts' rows.
            EXPECT_GT(double(zeros), 0.5 * double(picture.sizeInBytes())) << "settings " << i;
#endif
        }
    ParallelPartsOverride() = 0;
}

// A thread the system cannot start leaves its part to the calling thread:
// the same file, no abort.
TEST(cJpegStream, AThreadThatCannotStartChangesNothing) {
    const DibBitmap picture = PatternPicture(700, 517);
    ParallelPartsOverride() = 1;
    const Bytes serial = Encode(picture, {});
    ParallelPartsOverride() = 4;
    for (const int failing : {1, 3}) {
        // The system is made to refuse the thread of part 1, then of part 3, and the stream must
        // not change.
        ParallelThreadFailureOverride() = failing;
        EXPECT_EQ(Encode(picture, {}), serial) << "thread of part " << failing << " not started";
    }
    // Both overrides go back to 0 so later tests start threads normally.
    ParallelThreadFailureOverride() = 0;
    ParallelPartsOverride() = 0;
}

TEST(cJpegStream, CommentOutsideLatin1IsAnOverflow) {
    cJpeg encoder;
    cImage image;
    ASSERT_TRUE(image.Create(8, 8, 24));
    ASSERT_EQ(encoder.SampleHDC(image.hDC(), 8, 8, 0, 0), cJpeg::kSampled);
    // SetComment accepts either text. The conversion to one byte per character happens in
    // EncodeStream, so a character outside Latin-1 only fails there.
    encoder.SetComment("Ca\xC3\xB1" "on");  // ñ fits one byte
    EXPECT_NO_THROW(encoder.EncodeStream());
    encoder.SetComment("\xE2\x82\xAC");  // the euro sign does not
    try {
        encoder.EncodeStream();
        ADD_FAILURE() << "no error";
    } catch (const NumberedError& error) {
        EXPECT_EQ(error.number(), kErrorOverflow);
    }
}

TEST(cJpegSampling, FailuresReturnOneAndLeaveNoCoefficients) {
    cImage image;
    ASSERT_TRUE(image.Create(8, 8, 24));
    cJpeg encoder;
    // A zero width and a null device context both report kSampleFailed instead of throwing.
    EXPECT_EQ(encoder.SampleHDC(image.hDC(), 0, 8, 0, 0), cJpeg::kSampleFailed);
    EXPECT_EQ(encoder.SampleHDC(nullptr, 8, 8, 0, 0), cJpeg::kSampleFailed);
    // With nothing sampled, EncodeStream throws kErrorSubscriptOutOfRange rather than writing a
    // stream.
    try {
        encoder.EncodeStream();
        ADD_FAILURE() << "encoded without coefficients";
    } catch (const NumberedError& error) {
        EXPECT_EQ(error.number(), kErrorSubscriptOutOfRange);
    }
    EXPECT_THROW(encoder.SampleHDC(image.hDC(), 0x7FFFFFFC, 8, 0, 0), NumberedError);  // W8 overflows

    // Changing the factors discards what was sampled.
    ASSERT_EQ(encoder.SampleHDC(image.hDC(), 8, 8, 0, 0), cJpeg::kSampled);
    encoder.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    EXPECT_THROW(encoder.EncodeStream(), NumberedError);
}

TEST(cJpegSaveFile, StatusesAndNoReplacement) {
    testing::TempFolder folder;
    cImage image;
    std::int16_t bits = 0;
    ASSERT_TRUE(image.CopyStdPicture(PatternPicture(40, 30), bits));
    cJpeg encoder;
    ASSERT_EQ(encoder.SampleHDC(image.hDC(), 40, 30, 0, 0), cJpeg::kSampled);

    // An empty name comes back as a status, not an exception.
    EXPECT_EQ(encoder.SaveFile(""), cJpeg::kNoFileName);
    EXPECT_EQ(encoder.SaveFile(folder / "a.jpg"), cJpeg::kSaved);
    EXPECT_EQ(encoder.SaveFile(folder / "b.jpg"), cJpeg::kSaved);
    // Two saves from the same samples give identical files, both equal to EncodeStream's bytes, so
    // saving does not use up the sampled data.
    EXPECT_EQ(testing::ReadBytes(folder / "a.jpg"), testing::ReadBytes(folder / "b.jpg"));
    EXPECT_EQ(testing::ReadBytes(folder / "a.jpg"), encoder.EncodeStream());

    const Bytes old = {1, 2, 3};
    testing::WriteBytes(folder / "taken.jpg", old);
    // An existing file is reported as kFileExists, and its bytes are left as they were.
    EXPECT_EQ(encoder.SaveFile(folder / "taken.jpg"), cJpeg::kFileExists);
    EXPECT_EQ(testing::ReadBytes(folder / "taken.jpg"), old);

    cJpeg unsampled;
    // An encoder with nothing sampled throws before any file is created. A missing folder surfaces
    // as FileError instead.
    EXPECT_THROW(unsampled.SaveFile(folder / "never.jpg"), NumberedError);
    EXPECT_FALSE(std::filesystem::exists(folder / "never.jpg"));
    EXPECT_THROW(encoder.SaveFile(folder / "missing-folder" / "x.jpg"), FileError);
}

#ifdef QUORVANE_HAVE_LIBJPEG
// What we write must decode, to the size asked for, at least about as well as
// libjpeg-turbo encodes the same pixels with the same settings.
TEST(cJpegDecodes, OddSizesAndGreyscale) {
    struct Case {
        int width, height;
        bool greyscale;
    };
    // Down to one block: chroma is halved on its own grid even where its
    // padded plane is as large as the luminance's.
    const Case cases[] = {{1, 1, false},   {4, 4, false},     {8, 8, false},   {7, 5, false},
                          {100, 69, false}, {17, 9, false},   {400, 69, false}, {256, 223, false},
                          {33, 47, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const DibBitmap source = PatternPicture(c.width, c.height);
        const Bytes jpeg = Encode(source, [&](cJpeg& e) {
            if (c.greyscale) e.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
        });
        const testing::DecodedJpeg decoded = testing::DecodeJpeg(jpeg);
        ASSERT_EQ(decoded.pixels.width(), c.width);
        ASSERT_EQ(decoded.pixels.height(), c.height);
        // Greyscale must decode as a single component.
        EXPECT_EQ(decoded.components, c.greyscale ? 1 : 3);
        if (!c.greyscale) {
            // The bar is one dB below libjpeg-turbo's PSNR at quality 75, capped at 35 dB, so a
            // very high reference score does not raise it further.
            const double theirs = testing::Psnr(testing::DecodeJpeg(testing::EncodeWithLibjpeg(source, 75)).pixels, source);
            EXPECT_GT(testing::Psnr(decoded.pixels, source), std::min(theirs - 1.0, 35.0));
        }
    }
}

TEST(cJpegDecodes, FlatColoursSurviveExactly) {
    for (Rgb colour : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{200, 40, 90}}) {
        DibBitmap flat(37, 21, 24);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x) flat.SetPixel(x, y, colour);
        const DibBitmap decoded = testing::DecodeJpeg(Encode(flat)).pixels;
        // Every fifth row and sixth column is sampled, and each channel may move by at most 2.
        for (int y = 0; y < 21; y += 5)
            for (int x = 0; x < 37; x += 6) {
                const Rgb p = decoded.PixelAt(x, y);
                EXPECT_NEAR(p.red, colour.red, 2);
                EXPECT_NEAR(p.green, colour.green, 2);
                EXPECT_NEAR(p.blue, colour.blue, 2);
            }
    }
}

// Real photographs, scaled to a game canvas first (as the program does, and so
// that the source's own 8×8 grid no longer lines up with ours): as good as
// libjpeg-turbo at the same settings, and no larger.
TEST(cJpegDecodes, PhotographsMatchLibjpegTurbo) {
    const char* photos[] = {"/usr/share/backgrounds/mate/nature/Garden.jpg",
                            "/usr/share/backgrounds/mate/nature/FreshFlower.jpg",
                            "/usr/share/backgrounds/mate/nature/Storm.jpg"};
    for (const char* photo : photos) {
        SCOPED_TRACE(photo);
        // GTEST_SKIP returns from the test, so one missing photograph also skips the ones after
        // it.
        if (!std::filesystem::exists(photo)) GTEST_SKIP() << "mate-backgrounds is not installed";
        DibBitmap original = testing::DecodeJpeg(testing::ReadBytes(photo)).pixels;
        DibBitmap source(1280, 735, 24);
        ScaleOntoCanvas(original, source, FitMode::Stretch);

        const Bytes ours = Encode(source);
        const Bytes theirs = testing::EncodeWithLibjpeg(source, 75);
        const double ourPsnr = testing::Psnr(testing::DecodeJpeg(ours).pixels, source);
        const double theirPsnr = testing::Psnr(testing::DecodeJpeg(theirs).pixels, source);
        EXPECT_GT(ourPsnr, 30.0);
        // Ours must reach 30 dB, stay within 0.3 dB of libjpeg-turbo, and be under 105% of its
        // size.
        EXPECT_GT(ourPsnr, theirPsnr - 0.3);
        EXPECT_LT(double(ours.size()), double(theirs.size()) * 1.05);
        std::printf("%s: ours %zu bytes %.2f dB, libjpeg-turbo %zu bytes %.2f dB\n", photo, ours.size(), ourPsnr,
                    theirs.size(), theirPsnr);
    }
}
#endif

#ifdef _WIN32
// Through the Windows Imaging Component, as the program's picture loader
// reads JPEG there: sizes whose MCUs need dummy blocks on the right or at the
// bottom (T.81 A.2.4), every sampling layout and greyscale decode at their
// size and close to the source.
TEST(cJpegDecodes, ThroughWicAtOddSizesAndEverySampling) {
    // The factors are horizontal then vertical for each of the three components in turn. Zero
    // chroma factors select greyscale.
    const struct {
        const char* what;
        int width, height;
        std::array<int, 6> factors;  // H1 V1 H2 V2 H3 V3
    } cases[] = {
        {"one pixel", 1, 1, {2, 2, 1, 1, 1, 1}},
        {"smaller than one MCU", 17, 9, {2, 2, 1, 1, 1, 1}},
        {"a column of dummy blocks", 72, 48, {2, 2, 1, 1, 1, 1}},
        {"a row of dummy blocks", 64, 40, {2, 2, 1, 1, 1, 1}},
        {"dummy blocks both ways", 100, 69, {2, 2, 1, 1, 1, 1}},
        {"a tile of the Headboard", 400, 69, {2, 2, 1, 1, 1, 1}},
        {"4:2:2", 100, 69, {2, 1, 1, 1, 1, 1}},
        {"4:4:4", 17, 9, {1, 1, 1, 1, 1, 1}},
        {"4x4 luma, in a scan of its own", 140, 140, {4, 4, 1, 1, 1, 1}},
        {"greyscale", 33, 47, {1, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.width) + "x" + std::to_string(c.height));
        DibBitmap source = PatternPicture(c.width, c.height);
        if (c.factors[2] == 0)  // greyscale: compare with the grey the encoder keeps
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const Rgb p = source.PixelAt(x, y);
                    // Greyscale sources are first turned into rounded BT.601 luma. The 30 dB bound
                    // then measures coding loss, not the loss of colour.
                    const double luma = 0.299 * p.red + 0.587 * p.green + 0.114 * p.blue;
                    const auto grey = static_cast<std::uint8_t>(std::lround(luma));
                    source.SetPixel(x, y, {grey, grey, grey});
                }
        const Bytes jpeg = Encode(source, [&](cJpeg& e) {
            const auto& f = c.factors;
            e.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
        });
        const DibBitmap decoded = DecodePicture(jpeg);
        ASSERT_EQ(decoded.width(), c.width);
        ASSERT_EQ(decoded.height(), c.height);
        EXPECT_GT(testing::Psnr(decoded, source), 30.0);
    }
}
#endif

}  // namespace
}  // namespace quorvane
