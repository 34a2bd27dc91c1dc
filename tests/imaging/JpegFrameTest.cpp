/*
 * Checks that ReadJpegFrame finds a JPEG stream's frame header and reports its marker, size,
 * precision and component count. It must also throw std::invalid_argument when no complete frame
 * header exists. Streams are built by hand for five start-of-frame markers, or come from
 * EncodeJpeg.
 */
#include "imaging/JpegFrame.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "imaging/Dib.h"
#include "jpeg/cJpeg.h"

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// SOI, an APP0 segment, a fill byte, then a frame header for 32×16 pixels.
Bytes StreamWithFrame(std::uint8_t marker, std::uint8_t components) {
    // SOI, then an APP0 whose length of 4 counts its own two bytes plus two data bytes, then a
    // lone 0xFF fill byte that the reader must skip before the frame marker's own 0xFF.
    Bytes bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF};
    // Lf counts itself, P, Y, X and Nf (8 bytes) plus 3 per component: 17 for three components, 11
    // for one.
    const std::uint8_t Lf = static_cast<std::uint8_t>(8 + 3 * components);
    for (std::uint8_t b : {std::uint8_t{0xFF}, marker, std::uint8_t{0x00}, Lf, std::uint8_t{8}, std::uint8_t{0x00},
                           std::uint8_t{16}, std::uint8_t{0x00}, std::uint8_t{32}, components})
        bytes.push_back(b);
    // Each component gets its id, 1×1 sampling and quantization table 0.
    for (std::uint8_t c = 1; c <= components; ++c)
        for (std::uint8_t b : {c, std::uint8_t{0x11}, std::uint8_t{0x00}}) bytes.push_back(b);
    return bytes;
}

TEST(JpegFrame, ReadsTheFrameHeaderOfEachProcess) {
    const struct {
        std::uint8_t marker, components;
        bool baseline;
        const char* process;
    } cases[] = {
        {0xC0, 3, true, "baseline"},
        {0xC1, 3, false, "extended sequential"},
        {0xC2, 1, false, "progressive"},
        {0xC3, 3, false, "lossless"},
        {0xC9, 3, false, "extended sequential, arithmetic-coded"},
    };
    for (const auto& c : cases) {
        const JpegFrame frame = ReadJpegFrame(StreamWithFrame(c.marker, c.components));
        EXPECT_EQ(frame.marker, c.marker);
        EXPECT_EQ(frame.Baseline(), c.baseline) << c.process;
        EXPECT_EQ(frame.X, 32) << c.process;
        EXPECT_EQ(frame.Y, 16) << c.process;
        EXPECT_EQ(frame.P, 8) << c.process;
        EXPECT_EQ(frame.Nf, c.components) << c.process;
        EXPECT_EQ(CodingProcessName(c.marker), c.process);
    }
}

TEST(JpegFrame, ReadsWhatOurEncoderWrites) {
    DibBitmap picture(37, 21, 24);
    const JpegFrame frame = ReadJpegFrame(EncodeJpeg(picture, 75, "a comment before the frame"));
    EXPECT_TRUE(frame.Baseline());
    EXPECT_EQ(frame.X, 37);
    EXPECT_EQ(frame.Y, 21);
    EXPECT_EQ(frame.Nf, 3);
}

TEST(JpegFrame, RefusesStreamsWithoutAFrameHeader) {
    const Bytes complete = StreamWithFrame(0xC0, 3);
    // Dropping the last 4 bytes leaves the frame shorter than its Lf announces.
    const Bytes cutInsideFrame(complete.begin(), complete.end() - 4);
    // A scan header with no frame header before it.
    const Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    const Bytes noStart = {0x00, 0xD8, 0xFF, 0xC0};
    const Bytes tableMarkerOnly = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x02, 0xFF, 0xD9};  // DHT is no frame
    for (const Bytes& bytes : {cutInsideFrame, scanFirst, noStart, tableMarkerOnly, Bytes{}})
        EXPECT_THROW(ReadJpegFrame(bytes), std::invalid_argument) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace quorvane
