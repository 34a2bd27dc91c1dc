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
