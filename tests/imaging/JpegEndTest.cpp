#include "imaging/JpegEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imaging/Dib.h"
#include "jpeg/cJpeg.h"
#include "support/TestPictures.h"
#ifdef QUORVANE_HAVE_LIBJPEG
#include "support/Libjpeg.h"
#endif

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::NoisePicture;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A hand-made stream: SOI, APP0, SOS, entropy-coded data holding a stuffed
// 0xFF 0x00, a restart marker and a fill byte before EOI.
const Bytes kHandMade = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F',  0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01,
                         0x00, 0x00, 0x3F, 0x00, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD9};

TEST(JpegStreamEnd, FindsTheEndMarkerByTheStructure) {
    const Bytes ours = EncodeJpeg(NoisePicture(64, 48), 99);
    // Noise at quality 99 codes many 0xFF bytes, which the data stuffs.
    Bytes stuffed = {0xFF, 0x00};
    ASSERT_NE(std::search(ours.begin(), ours.end(), stuffed.begin(), stuffed.end()), ours.end());
    // The JPEG's end marker bytes inside an application segment are data.
    const Bytes fakeEnd = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x06, 0xFF, 0xD9, 0x00, 0x00};
    const struct {
        const char* name;
        Bytes bytes;
        std::size_t end;
    } cases[] = {
        {"our encoder's JPEG", ours, ours.size()},
        {"followed by 24 zero bytes", Concat({ours, Bytes(24, 0)}), ours.size()},
        {"followed by other bytes", Concat({ours, Bytes{0xFF, 0xD9, 1, 2, 3}}), ours.size()},
        {"stuffing, restart and fill bytes", kHandMade, kHandMade.size()},
        {"an end marker inside a segment", Concat({fakeEnd, Bytes{0xFF, 0xD9, 7}}), fakeEnd.size() + 2},
#ifdef QUORVANE_HAVE_LIBJPEG
        {"progressive", testing::EncodeWithLibjpeg(NoisePicture(64, 48), 90, testing::LibjpegVariant::Progressive), 0},
#endif
    };
    for (const auto& c : cases) {
        const std::size_t expected = c.end ? c.end : c.bytes.size();
        EXPECT_EQ(JpegStreamEnd(c.bytes), std::optional<std::size_t>(expected)) << c.name;
    }
}

TEST(JpegStreamEnd, NothingWhenTheStreamIsCutShortOrBroken) {
    const Bytes ours = EncodeJpeg(NoisePicture(32, 32), 90);
    Bytes badLength = ours;
    badLength[4] = 0xFF, badLength[5] = 0xFF;  // the APP0 segment runs past the end
    Bytes noMarker = kHandMade;
    noMarker[8] = 0x12;  // data where the scan's marker belongs
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut inside the scan", Bytes(ours.begin(), ours.end() - 100)},
        {"cut in the end marker", Bytes(ours.begin(), ours.end() - 1)},
        {"cut after a marker's prefix", Bytes(ours.begin(), ours.begin() + 2 + 1)},
        {"a segment longer than the file", badLength},
        {"no marker where one belongs", noMarker},
        {"not a JPEG", Bytes(100, 0x20)},
        {"empty", Bytes{}},
    };
    for (const auto& c : cases) EXPECT_EQ(JpegStreamEnd(c.bytes), std::nullopt) << c.name;
}

}  // namespace
}  // namespace quorvane
