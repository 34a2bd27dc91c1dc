/*
 * Writes and reads .ozj containers. WrapJpegInOzj builds head, JPEG and a zero trailer in memory,
 * and ConvertJpegToOzj does the same from file to file. ReadOzjTolerantly finds the JPEG at offset
 * 24 or 0 and trims it at its end-of-image marker. JpegInOzj and ReadWholeOzj call it and add
 * stricter refusals. IsHeadedOzj judges a file by its bytes alone.
 */
#include "generate/OzjContainer.h"

#include <algorithm>
#include <stdexcept>

#include "imaging/JpegEnd.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

bool StartsWithJpegMarker(std::span<const std::uint8_t> bytes) {
    // The start-of-image marker FF D8 and the FF that opens the next marker; fewer than three
    // bytes never pass.
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::vector<std::uint8_t> WrapJpegInOzj(std::span<const std::uint8_t> jpeg) {
    if (!StartsWithJpegMarker(jpeg)) throw std::invalid_argument("not a JPEG file (no start-of-image marker)");
    // A JPEG of exactly 24 bytes is refused too: the head would then be the whole of it.
    if (jpeg.size() <= kOzjHeadLength) throw std::invalid_argument("too short to be a JPEG file");

    // Zero-filled at 24 + JPEG + 24 bytes; a 1000-byte JPEG gives 1048, and the last 24 stay zero
    // as the trailer.
    std::vector<std::uint8_t> container(kOzjHeadLength + jpeg.size() + kOzjTailLength, 0);
    std::copy_n(jpeg.begin(), kOzjHeadLength, container.begin());
    std::copy(jpeg.begin(), jpeg.end(), container.begin() + kOzjHeadLength);
    return container;
}

std::span<const std::uint8_t> JpegInOzj(std::span<const std::uint8_t> container) {
    const OzjContents contents = ReadOzjTolerantly(container);
    // A bare container, though ReadOzjTolerantly reads it, is refused here.
    if (contents.layout != OzjLayout::Headed)
        throw std::invalid_argument("not an .ozj container of the game's layout: no JPEG starts at offset 24");
    if (!contents.complete) throw std::invalid_argument(kOzjJpegCutShort);
    return contents.jpeg;
}

OzjContents ReadWholeOzj(std::span<const std::uint8_t> container) {
    const OzjContents contents = ReadOzjTolerantly(container);
    if (!contents.complete) throw std::invalid_argument(kOzjJpegCutShort);
    return contents;
}

OzjContents ReadOzjTolerantly(std::span<const std::uint8_t> container) {
    // A headed container also starts with a JPEG marker (its head is the
    // JPEG's first bytes), so offset 24 is tried first.
    OzjContents contents;
    // Tried first: a headed container also has a marker at offset 0, and testing 0 first would
    // take the head as part of a bare JPEG.
    if (container.size() > kOzjHeadLength && StartsWithJpegMarker(container.subspan(kOzjHeadLength))) {
        contents.layout = OzjLayout::Headed;
        contents.jpeg = container.subspan(kOzjHeadLength);
    } else if (StartsWithJpegMarker(container)) {
        contents.layout = OzjLayout::Bare;
        contents.jpeg = container;
    } else {
        throw std::invalid_argument("not an .ozj container: no JPEG starts at offset 24 or at offset 0");
    }
    // The JPEG ends at its end-of-image marker; whatever follows is trailer and is left out of the
    // span.
    if (const std::optional<std::size_t> end = JpegStreamEnd(contents.jpeg)) {
        contents.jpeg = contents.jpeg.first(*end);
        contents.complete = true;
    } else if (contents.jpeg.size() >= kOzjTailLength &&
               std::all_of(contents.jpeg.end() - kOzjTailLength, contents.jpeg.end(),
                           [](std::uint8_t b) { return b == 0; })) {
        // With no marker, 24 closing zero bytes are taken as our trailer and cut off; otherwise
        // the span runs to the file's end. In both cases complete stays false.
        contents.jpeg = contents.jpeg.first(contents.jpeg.size() - kOzjTailLength);
    }
    return contents;
}

const char* DescribeOzjLayout(OzjLayout layout) {
    return layout == OzjLayout::Headed ? "JPEG at offset 24, after its head" : "JPEG at offset 0, no head";
}

void ConvertJpegToOzj(const std::filesystem::path& jpegPath, const std::filesystem::path& ozjPath) {
    const std::vector<std::uint8_t> jpeg = ReadWholeFile(jpegPath);
    std::vector<std::uint8_t> container;
    try {
        container = WrapJpegInOzj(jpeg);
    } catch (const std::invalid_argument& notJpeg) {
        // A wrapping refusal becomes a FileError naming the JPEG file, so callers catch one error
        // type.
        throw FileError(jpegPath, notJpeg.what());
    }
    WriteFileReplacing(ozjPath, container);
    // Runs only after the container is written, so a failed write throws first and the JPEG
    // remains.
    DeleteFileOrThrow(jpegPath);
}

bool IsHeadedOzj(std::span<const std::uint8_t> file) {
    // More than 48 bytes are needed so that both the head and the JPEG's first 24 bytes exist; the
    // head must equal bytes 24 to 47.
    return file.size() > 2 * kOzjHeadLength && file[24] == 0xFF && file[25] == 0xD8 && file[26] == 0xFF &&
           std::equal(file.begin(), file.begin() + kOzjHeadLength, file.begin() + kOzjHeadLength);
}

}  // namespace quorvane
