#include "imaging/JpegEnd.h"

#include <cstring>

namespace quorvane {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA;
constexpr std::uint8_t kTemporary = 0x01;  // TEM, T.81 Table B.1: no length follows

bool IsRestart(std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; }

// The offset of the marker that ends the entropy-coded data starting at `p`:
// 0xFF 0x00 is a stuffed data byte and 0xFF 0xD0..0xD7 a restart marker,
// both inside the data (T.81 B.1.1.5, F.1.2.3). Returns `size` when the data
// runs to the end.
std::size_t SkipEntropyCodedData(const std::uint8_t* bytes, std::size_t size, std::size_t p) {
    while (p < size) {
        const void* found = std::memchr(bytes + p, kMarkerPrefix, size - p);
        if (!found) return size;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
        if (p + 1 >= size) return size;
        const std::uint8_t code = bytes[p + 1];
        if (code == 0x00 || IsRestart(code)) p += 2;
        else if (code == kMarkerPrefix) p += 1;  // a fill byte before the marker
        else return p;
    }
    return size;
}

}  // namespace

std::optional<std::size_t> JpegStreamEnd(std::span<const std::uint8_t> span) {
    const std::uint8_t* bytes = span.data();
    const std::size_t size = span.size();
    if (size < 4 || bytes[0] != kMarkerPrefix || bytes[1] != kStartOfImage) return std::nullopt;
    std::size_t p = 2;
    while (p < size) {
        if (bytes[p] != kMarkerPrefix) return std::nullopt;
        while (p < size && bytes[p] == kMarkerPrefix) ++p;  // fill bytes may precede any marker (T.81 B.1.1.2)
        if (p >= size) return std::nullopt;
        const std::uint8_t code = bytes[p++];
        if (code == kEndOfImage) return p;
        if (IsRestart(code) || code == kTemporary) continue;
        if (code == 0x00 || code == kStartOfImage) return std::nullopt;
        if (p + 2 > size) return std::nullopt;
        const std::size_t length = std::size_t(bytes[p]) << 8 | bytes[p + 1];
        if (length < 2 || p + length > size) return std::nullopt;
        p += length;
        if (code == kStartOfScan) p = SkipEntropyCodedData(bytes, size, p);
    }
    return std::nullopt;
}

}  // namespace quorvane
