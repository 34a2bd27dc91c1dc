// Where a JPEG stream ends, found by reading its structure (ITU-T T.81 B.1):
// marker segments by their lengths, entropy-coded data up to the next marker
// that is neither a stuffed zero nor a restart, until the end-of-image
// marker. Bytes after that marker are not part of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quorvane {

// The offset just past the end-of-image marker of the JPEG stream that
// starts at the first byte of `bytes`, or nothing when `bytes` does not start
// with a start-of-image marker or its structure ends (or breaks) before an
// end-of-image marker.
std::optional<std::size_t> JpegStreamEnd(std::span<const std::uint8_t> bytes);

}  // namespace quorvane
