// Walks the segments of a JPEG file's header (APPn, tables, frame) up to its
// first scan, bounds-checked: what the EXIF and colour-profile readers share.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane {

// Calls visit(marker, segment data) for each header segment in file order,
// until the first scan, the end of the file, a damaged length, or visit
// returning false.
template <class Visit>
void ForEachJpegHeaderSegment(std::span<const std::uint8_t> jpeg, Visit visit) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return;
    std::size_t p = 2;
    while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF) {
        const int marker = jpeg[p + 1];
        if (marker == 0xDA || marker == 0xD9) return;
        const std::size_t length = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        if (length < 2 || p + 2 + length > jpeg.size()) return;
        if (!visit(marker, jpeg.subspan(p + 4, length - 2))) return;
        p += 2 + length;
    }
}

}  // namespace quorvane
