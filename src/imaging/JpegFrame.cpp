#include "imaging/JpegFrame.h"

#include <stdexcept>

namespace quorvane {
namespace {

constexpr std::uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kTEM = 0x01;

// T.81 Table B.1: C4 (DHT), C8 (reserved) and CC (DAC) share the range of the
// frame markers without being any.
bool IsFrameMarker(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length (T.81 B.1.1.3 and B.2.4): TEM and
// the restart markers RST0 to RST7.
bool StandsAlone(std::uint8_t marker) { return marker == kTEM || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

JpegFrame ReadJpegFrame(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != kSOI)
        throw std::invalid_argument("not a JPEG stream (no start-of-image marker)");
    auto be16 = [&](std::size_t at) { return (jpeg[at] << 8) | jpeg[at + 1]; };
    std::size_t at = 2;
    while (true) {
        if (at >= jpeg.size() || jpeg[at] != 0xFF) throw std::invalid_argument("no marker where one must follow");
        while (at < jpeg.size() && jpeg[at] == 0xFF) ++at;  // fill bytes (T.81 B.1.1.2)
        if (at >= jpeg.size()) break;
        const std::uint8_t marker = jpeg[at++];
        if (StandsAlone(marker)) continue;
        if (marker == kEOI || marker == kSOS) throw std::invalid_argument("no frame header before the image data");
        if (at + 2 > jpeg.size()) break;
        const std::size_t length = be16(at);  // Lf and the other segment lengths count themselves
        if (length < 2 || at + length > jpeg.size()) break;
        if (IsFrameMarker(marker)) {
            if (length < 8) throw std::invalid_argument("frame header too short");
            return {marker, jpeg[at + 2], be16(at + 3), be16(at + 5), jpeg[at + 7]};
        }
        at += length;
    }
    throw std::invalid_argument("the stream ends before its frame header");
}

std::string CodingProcessName(std::uint8_t marker) {
    // T.81 Table B.1: the low two bits give the process; 0xC8 and up use
    // arithmetic coding, and 0xC5 to 0xC7 and 0xCD to 0xCF are differential.
    static const char* const kProcesses[] = {"baseline", "extended sequential", "progressive", "lossless"};
    if (!IsFrameMarker(marker)) return "not a frame marker";
    const int process = marker & 3;
    if (marker == 0xC0) return kProcesses[0];
    std::string name = kProcesses[process];
    if ((marker & 0x04) != 0) name = "differential " + std::string(process == 1 ? "sequential" : name);
    if (marker >= 0xC8) name += ", arithmetic-coded";
    return name;
}

}  // namespace quorvane
