#include "generate/TexturePreview.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "generate/OzjContainer.h"
#include "generate/TextureConversion.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"

namespace quorvane {
namespace {

// The client's fields sit at fixed offsets of the container: the TGA's own
// width, height and depth fields behind the 4-byte head, and its pixels
// right after an 18-byte header.
// Kept: these offsets, whatever the TGA header says, as the client reads them.
constexpr std::size_t kWidthAt = 16, kHeightAt = 18, kDepthAt = 20, kPixelsAt = 22;

BgraPicture ShownOzt(std::span<const std::uint8_t> ozt) {
    if (ozt.size() < kPixelsAt) throw std::invalid_argument("too short for the client to read a size from it");
    const int width = ozt[kWidthAt] | ozt[kWidthAt + 1] << 8, height = ozt[kHeightAt] | ozt[kHeightAt + 1] << 8;
    if (ozt[kDepthAt] != 32)
        throw std::invalid_argument("the client shows nothing of it: its pixels are " + std::to_string(ozt[kDepthAt]) +
                                    "-bit, and it takes only 32");
    CheckPictureSize(width, height);
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (ozt.size() - kPixelsAt < rowBytes * height)
        throw std::invalid_argument("the client shows nothing of it: its pixels are cut short");
    BgraPicture picture{width, height, std::vector<std::uint8_t>(rowBytes * height)};
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.row(y), ozt.data() + kPixelsAt + rowBytes * std::size_t(height - 1 - y), rowBytes);
    return picture;
}

}  // namespace

BgraPicture ShownByClient(std::span<const std::uint8_t> container, ContainerKind kind) {
    switch (kind) {
    case ContainerKind::Ozt: return ShownOzt(container);
    case ContainerKind::Ozb: return OpaquePicture(ReadBmp(ReadTextureContainer(container).picture));
    case ContainerKind::Ozp: return DecodePictureWithAlpha(ReadTextureContainer(container).picture);
    case ContainerKind::Ozj: return OpaquePicture(DecodeJpegAsClient(ReadWholeOzj(container).jpeg));
    }
    throw std::invalid_argument("not a container");
}

}  // namespace quorvane
