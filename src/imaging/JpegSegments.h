// Walks the segments of a JPEG file's header (APPn, tables, frame) up to its
// first scan, bounds-checked: what the EXIF and colour-profile readers share.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane {

// Calls visit(marker, segment data) for each header segment in file order,
// until the first scan, the end of the file, a damaged length, or visit
// returning false. Returns the offset where the walk stopped (at the first
// scan: its marker's).
template <class Visit>
std::size_t ForEachJpegHeaderSegment(std::span<const std::uint8_t> jpeg, Visit visit) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 0;
    std::size_t p = 2;
    while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF) {
        const int marker = jpeg[p + 1];
        if (marker == 0xDA || marker == 0xD9) return p;
        const std::size_t length = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        if (length < 2 || p + 2 + length > jpeg.size()) return p;
        if (!visit(marker, jpeg.subspan(p + 4, length - 2))) return p;
        p += 2 + length;
    }
    return p;
}

// The header of a JPEG stream: its bytes before the first scan, or the
// whole stream when the walk does not reach a scan.
inline std::span<const std::uint8_t> JpegHeaderBytes(std::span<const std::uint8_t> jpeg) {
    const std::size_t stop = ForEachJpegHeaderSegment(jpeg, [](int, std::span<const std::uint8_t>) { return true; });
    return stop + 1 < jpeg.size() && jpeg[stop] == 0xFF && jpeg[stop + 1] == 0xDA ? jpeg.first(stop) : jpeg;
}

}  // namespace quorvane
