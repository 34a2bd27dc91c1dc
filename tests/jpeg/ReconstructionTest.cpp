#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/Dib.h"
#include "imaging/Surface.h"
#include "jpeg/cJpeg.h"
#include "platform/NumberedError.h"
#include "platform/ParallelFor.h"

#ifdef QUORVANE_HAVE_LIBJPEG
#include "support/Libjpeg.h"
#endif

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Noise in two channels and a ramp in the third: every coefficient busy, and
// the extremes of the sample range reached; a flat strip on the left, whose
// blocks hold their DC only.
DibBitmap Noisy(int width, int height, std::uint32_t seed = 12345) {
    DibBitmap picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const Rgb colour = x < width / 4 ? Rgb{static_cast<std::uint8_t>(seed % 3 == 0 ? 255 : 254), 3, 250}
                                             : Rgb{static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(x + 3 * y),
                                                   static_cast<std::uint8_t>(seed >> 16)};
            picture.SetPixel(x, y, colour);
        }
    return picture;
}

struct Sampled {
    Bytes jpeg;
    DibBitmap reconstructed;
    bool reconstructs = false;
};

// Luminance sampling factors against chroma at 1×1: 4:2:0, 4:2:2, 4:4:4.
enum class Sampling { S420, S422, S444 };

std::string Name(Sampling sampling) {
    return sampling == Sampling::S420 ? " 4:2:0" : sampling == Sampling::S422 ? " 4:2:2" : " 4:4:4";
}

Sampled SampleAndReconstruct(DibBitmap picture, Sampling sampling, int quality, bool releases = false,
                             VectorLevel level = ChosenVectorLevel()) {
    DrawingSurface surface;
    surface.SelectBitmap(&picture);
    cJpeg encoder;
    if (sampling == Sampling::S422) encoder.SetSamplingFrequencies(2, 1, 1, 1, 1, 1);
    if (sampling == Sampling::S444) encoder.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    encoder.SetQuality(quality);
    encoder.SetReleasesSampledRows(releases);
    EXPECT_EQ(encoder.SampleHDC(&surface, picture.width(), picture.height(), 0, 0), cJpeg::kSampled);
    Sampled result;
    result.jpeg = encoder.EncodeStream();
    result.reconstructs = encoder.ReconstructPicture(result.reconstructed, level);
    return result;
}

// The first row where two pictures differ, or -1.
int FirstDifferentRow(const DibBitmap& a, const DibBitmap& b) {
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), 3 * std::size_t(a.width())) != 0) return y;
    return -1;
}

struct Case {
    int width, height;
    Sampling sampling;
    int quality;
};

// Down to a pixel; chroma rows of one and two samples (repeated, not
// smoothed), odd sizes that end inside a block and inside a chroma sample,
// the extremes of quality.
constexpr Case kCases[] = {
    {1, 1, Sampling::S420, 75},     {2, 2, Sampling::S420, 75},   {3, 5, Sampling::S420, 75},
    {4, 4, Sampling::S420, 50},     {5, 3, Sampling::S420, 75},   {6, 9, Sampling::S420, 75},
    {17, 9, Sampling::S420, 75},    {33, 47, Sampling::S420, 1},  {100, 69, Sampling::S420, 100},
    {256, 223, Sampling::S420, 75}, {301, 157, Sampling::S420, 30}, {1, 7, Sampling::S422, 75},
    {4, 3, Sampling::S422, 75},     {5, 17, Sampling::S422, 75},  {203, 61, Sampling::S422, 1},
    {64, 33, Sampling::S422, 100},  {1, 7, Sampling::S444, 75},   {37, 23, Sampling::S444, 75},
    {200, 90, Sampling::S444, 1},   {129, 65, Sampling::S444, 100}};

#ifdef QUORVANE_HAVE_LIBJPEG
// The pixels computed from the coefficients are those libjpeg-turbo decodes
// from the stream, to the bit, with the work in one part or split in two.
TEST(cJpegReconstruction, GivesLibjpegTurbosDecodeOfTheStream) {
    for (int parts : {1, 2}) {
        ParallelPartsOverride() = parts;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + Name(c.sampling) + " q" +
                         std::to_string(c.quality) + ", " + std::to_string(parts) + " parts");
            const Sampled sampled = SampleAndReconstruct(Noisy(c.width, c.height), c.sampling, c.quality);
            ASSERT_TRUE(sampled.reconstructs);
            const DibBitmap decoded = testing::DecodeJpeg(sampled.jpeg).pixels;
            ASSERT_EQ(sampled.reconstructed.width(), decoded.width());
            ASSERT_EQ(sampled.reconstructed.height(), decoded.height());
            EXPECT_EQ(FirstDifferentRow(sampled.reconstructed, decoded), -1);
        }
    }
    ParallelPartsOverride() = 0;
}

// Giving the coefficients back as they are used changes no pixel; the
// encoder then has nothing left to write.
TEST(cJpegReconstruction, GivingBackCoefficientsChangesNoPixel) {
    for (Sampling sampling : {Sampling::S420, Sampling::S422, Sampling::S444})
        for (int parts : {1, 2}) {
            ParallelPartsOverride() = parts;
            const Sampled sampled = SampleAndReconstruct(Noisy(1500, 1001, 7), sampling, 75, true);
            ASSERT_TRUE(sampled.reconstructs);
            EXPECT_EQ(FirstDifferentRow(sampled.reconstructed, testing::DecodeJpeg(sampled.jpeg).pixels), -1)
                << Name(sampling) << ", " << parts << " parts";
        }
    ParallelPartsOverride() = 0;
}
#endif

TEST(cJpegReconstruction, EveryVectorLevelEqualsThePortableCode) {
    for (const Case& c : kCases) {
        for (int scale : {1, 7}) {  // wide enough for the vector loops too
            const int width = c.width * scale, height = c.height;
            const DibBitmap picture = Noisy(width, height, 99);
            const Sampled portable = SampleAndReconstruct(picture, c.sampling, c.quality, false, VectorLevel::Portable);
            ASSERT_TRUE(portable.reconstructs);
            for (VectorLevel level : RunnableVectorLevels()) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + Name(c.sampling) + ", " +
                             std::string(VectorLevelName(level)));
                const Sampled vector = SampleAndReconstruct(picture, c.sampling, c.quality, false, level);
                ASSERT_TRUE(vector.reconstructs);
                EXPECT_EQ(FirstDifferentRow(vector.reconstructed, portable.reconstructed), -1);
            }
        }
    }
}

// Samplings without a rule here are declined and the bitmap left alone; the
// bitmap given is reused when it has the picture's size.
TEST(cJpegReconstruction, OtherSamplingsAreDeclinedAndAFittingBitmapIsReused) {
    DibBitmap picture = Noisy(40, 30);
    DrawingSurface surface;
    surface.SelectBitmap(&picture);
    for (auto factors : {std::array{1, 1, 0, 0, 0, 0}, std::array{1, 2, 1, 1, 1, 1}, std::array{2, 2, 1, 2, 1, 1},
                         std::array{3, 3, 1, 1, 1, 1}}) {
        cJpeg encoder;
        encoder.SetSamplingFrequencies(factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]);
        ASSERT_EQ(encoder.SampleHDC(&surface, 40, 30, 0, 0), cJpeg::kSampled);
        DibBitmap untouched(3, 3, 24);
        EXPECT_FALSE(encoder.ReconstructPicture(untouched));
        EXPECT_EQ(untouched.width(), 3);
    }
    cJpeg encoder;
    DibBitmap into;
    EXPECT_FALSE(encoder.ReconstructPicture(into)) << "nothing sampled yet";
    ASSERT_EQ(encoder.SampleHDC(&surface, 40, 30, 0, 0), cJpeg::kSampled);
    into = DibBitmap(40, 30, 24);
    const std::uint8_t* memory = into.bits();
    ASSERT_TRUE(encoder.ReconstructPicture(into));
    EXPECT_EQ(into.bits(), memory);
}

}  // namespace
}  // namespace quorvane
