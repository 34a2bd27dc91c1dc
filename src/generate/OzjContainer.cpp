#include "generate/OzjContainer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/FileSystem.h"

namespace quorvane {
namespace {

bool StartsWithJpegMarker(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::vector<std::uint8_t> WrapJpegInOzj(std::span<const std::uint8_t> jpeg) {
    if (!StartsWithJpegMarker(jpeg)) throw std::invalid_argument("not a JPEG file (no start-of-image marker)");
    if (jpeg.size() <= kOzjHeadLength) throw std::invalid_argument("too short to be a JPEG file");

    std::vector<std::uint8_t> container(kOzjHeadLength + jpeg.size() + kOzjTailLength, 0);
    std::copy_n(jpeg.begin(), kOzjHeadLength, container.begin());
    std::copy(jpeg.begin(), jpeg.end(), container.begin() + kOzjHeadLength);
    return container;
}

std::span<const std::uint8_t> JpegInOzj(std::span<const std::uint8_t> container) {
    if (container.size() < kOzjHeadLength + kOzjTailLength)
        throw std::invalid_argument("too short to be an .ozj container (" + std::to_string(container.size()) +
                                    " bytes, at least 48 needed)");
    const auto jpeg = container.subspan(kOzjHeadLength, container.size() - kOzjHeadLength - kOzjTailLength);
    if (!StartsWithJpegMarker(jpeg)) throw std::invalid_argument("not an .ozj container: no JPEG starts at offset 24");
    return jpeg;
}

OzjContents ReadOzjTolerantly(std::span<const std::uint8_t> container) {
    // A headed container also starts with a JPEG marker (its head is the
    // JPEG's first bytes), so offset 24 is tried first.
    if (container.size() >= kOzjHeadLength + kOzjTailLength &&
        StartsWithJpegMarker(container.subspan(kOzjHeadLength, container.size() - kOzjHeadLength - kOzjTailLength)))
        return {JpegInOzj(container), OzjLayout::Headed};
    if (!StartsWithJpegMarker(container))
        throw std::invalid_argument("not an .ozj container: no JPEG starts at offset 24 or at offset 0");

    std::span<const std::uint8_t> jpeg = container;
    const std::size_t size = container.size();
    if (size >= 2 + kOzjTailLength + 3 && container[size - kOzjTailLength - 2] == 0xFF &&
        container[size - kOzjTailLength - 1] == 0xD9 &&
        std::all_of(container.end() - kOzjTailLength, container.end(), [](std::uint8_t b) { return b == 0; }))
        jpeg = container.first(size - kOzjTailLength);
    return {jpeg, OzjLayout::Bare};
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
        throw FileError(jpegPath, notJpeg.what());
    }
    WriteFileReplacing(ozjPath, container);
    DeleteFileOrThrow(jpegPath);
}

}  // namespace quorvane
