// The frame header of a JPEG stream (T.81 B.2.2), read without decoding: the
// coding process that made the stream, its sample precision, size and number
// of components.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvane {

struct JpegFrame {
    std::uint8_t marker = 0;  // SOFn, 0xC0 to 0xCF (T.81 Table B.1)
    int P = 0;                // sample precision
    int Y = 0, X = 0;         // number of lines, number of samples per line
    int Nf = 0;               // number of image components

    bool Baseline() const { return marker == 0xC0; }
};

// Throws std::invalid_argument when `jpeg` does not start with a
// start-of-image marker or ends, or reaches a scan, before a frame header.
JpegFrame ReadJpegFrame(std::span<const std::uint8_t> jpeg);

// "baseline", "progressive", "lossless" ... for a SOFn marker.
std::string CodingProcessName(std::uint8_t marker);

}  // namespace quorvane
