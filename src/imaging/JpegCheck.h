// Checks a JPEG file's entropy-coded data without decoding its pixels: every
// Huffman code of every scan decodes, each scan holds exactly the blocks of
// its frame and ends where its data ends, and the file reaches its end
// marker. Decoders differ on damaged data (libjpeg-turbo warns and fills the
// rest with grey, other decoders fail or not); this check gives every
// platform one answer. Baseline, extended and progressive Huffman JPEG
// (ITU-T T.81 Annexes F and G) are checked; other codings pass unchecked.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvane {

// Empty when nothing is wrong (or the coding is not one we check), else what
// is damaged or missing, in a few words.
std::string FindJpegDamage(std::span<const std::uint8_t> jpeg);

}  // namespace quorvane
