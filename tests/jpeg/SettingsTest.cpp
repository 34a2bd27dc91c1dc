/*
 * Checks the zig-zag index table and the settings a cJpeg encoder keeps before sampling. It covers
 * how quality scales the two quantization tables, which out-of-range qualities are ignored, and
 * which sampling factors and comment lengths are refused. Each refusal is expected as a
 * NumberedError with number 1 and an exact message, which ExpectError compares.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "jpeg/JpegTables.h"
#include "jpeg/cJpeg.h"
#include "platform/NumberedError.h"

namespace quorvane {
namespace {

// Copies the first n entries. n must not exceed the table's size, because the end iterator is not
// checked.
std::vector<std::int16_t> Prefix(const std::vector<std::int16_t>& table, std::size_t n) {
    return std::vector<std::int16_t>(table.begin(), table.begin() + n);
}

// Only a NumberedError is caught here. An action that returns normally records a failure, and any
// other exception type passes through this helper.
void ExpectError(int number, const std::string& text, auto&& action) {
    try {
        action();
        ADD_FAILURE() << "no error raised, expected " << text;
    } catch (const NumberedError& error) {
        EXPECT_EQ(error.number(), number);
        EXPECT_EQ(error.what(), text);
    }
}

TEST(JpegTables, ZigZagFollowsTheStandardOrder) {
    const auto& zz = jpeg::kZigZagIndex;
    const int natural[] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24};
    // kZigZagIndex maps a row-major position to its place in zig-zag order, so position 16 (row 2,
    // column 0) must map to 3.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(zz[natural[k]], k);
    EXPECT_EQ(zz[63], 63);
    // Sorting and comparing with 0..63 proves the table is a permutation, with no position missing
    // or repeated.
    std::vector<int> seen(zz.begin(), zz.end());
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(64);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);
}

TEST(cJpegSettings, QualityScalesTheStandardTablesWithTiesToEven) {
    cJpeg encoder;
    EXPECT_EQ(encoder.Quality(), 75);
    EXPECT_EQ(Prefix(encoder.QuantizationTable(0), 12),
              (std::vector<std::int16_t>{8, 6, 6, 8, 6, 6, 8, 8, 7, 8, 10, 9}));
    EXPECT_EQ(Prefix(encoder.QuantizationTable(1), 8), (std::vector<std::int16_t>{9, 10, 10, 12, 11, 12, 24, 14}));

    encoder.SetQuality(50);  // every odd base value rounds up to even
    const std::vector<std::int16_t> luminance = encoder.QuantizationTable(0), chrominance = encoder.QuantizationTable(1);
    // Entry n of each base table lands at position kZigZagIndex[n] of the table the encoder
    // reports. A base value of 11 at quality 50, for instance, must read 12.
    for (int n = 0; n < 64; ++n) {
        const int k = jpeg::kZigZagIndex[n];
        EXPECT_EQ(luminance[k], jpeg::kLuminanceBase[n] + jpeg::kLuminanceBase[n] % 2) << n;
        EXPECT_EQ(chrominance[k], jpeg::kChrominanceBase[n] + jpeg::kChrominanceBase[n] % 2) << n;
    }

    struct Case {
        int quality;
        int table, index, expected;
    };
    const Case cases[] = {
        {100, 0, 0, 1}, {100, 1, 63, 1}, {1, 0, 5, 255}, {1, 1, 0, 255},
        {16, 0, 0, 50},   // scale 312 (312.5 to even); 313 would give 51
        {3, 0, 2, 201},   // scale 1667 (1666.67 rounded); 1666 would give 200
    };
    for (const Case& c : cases) {
        encoder.SetQuality(c.quality);
        EXPECT_EQ(encoder.QuantizationTable(c.table)[c.index], c.expected) << "quality " << c.quality;
    }
    // The two ends set every entry alike: all 1 at quality 100 and all 255 at quality 1.
    for (int quality : {100, 1}) {
        encoder.SetQuality(quality);
        const auto table = encoder.QuantizationTable(0);
        EXPECT_TRUE(std::all_of(table.begin(), table.end(), [&](int v) { return v == (quality == 1 ? 255 : 1); }));
    }

    encoder.SetQuality(75);
    const auto before = encoder.QuantizationTable(0);
    // Out-of-range qualities are dropped without an error, and both the stored quality and the
    // table already built stay as they were.
    for (int ignored : {0, 101, -5}) {
        encoder.SetQuality(ignored);
        EXPECT_EQ(encoder.Quality(), 75);
        EXPECT_EQ(encoder.QuantizationTable(0), before);
    }
}

TEST(cJpegSettings, SamplingFactorsAndCommentAreValidated) {
    cJpeg encoder;
    // These are refused: a factor of 5, a zero chroma factor beside nonzero ones, and a zero
    // luminance factor. Greyscale (all chroma factors zero) and 4×4 luminance pass.
    ExpectError(1, "Invalid Sampling Value", [&] { encoder.SetSamplingFrequencies(5, 1, 1, 1, 1, 1); });
    ExpectError(1, "Invalid Sampling Value", [&] { encoder.SetSamplingFrequencies(2, 2, 0, 1, 1, 1); });
    ExpectError(1, "Invalid Sampling Value", [&] { encoder.SetSamplingFrequencies(0, 1, 0, 0, 0, 0); });
    EXPECT_NO_THROW(encoder.SetSamplingFrequencies(1, 1, 0, 0, 0, 0));
    EXPECT_NO_THROW(encoder.SetSamplingFrequencies(4, 4, 1, 1, 1, 1));

    EXPECT_NO_THROW(encoder.SetComment(std::string(65533, 'x')));
    EXPECT_EQ(encoder.Comment().size(), 65533u);
    // A refused comment leaves the previous one in place, as the next check shows.
    ExpectError(1, "Illegal Comment Length", [&] { encoder.SetComment(std::string(65534, 'y')); });
    EXPECT_EQ(encoder.Comment(), std::string(65533, 'x'));
    // Characters, not bytes: 65533 two-byte characters still fit.
    std::string accents;
    for (int i = 0; i < 65533; ++i) accents += "\xC3\xB1";
    EXPECT_NO_THROW(encoder.SetComment(accents));
}

}  // namespace
}  // namespace quorvane
