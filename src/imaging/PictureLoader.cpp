#include "imaging/PictureLoader.h"

#include "imaging/BmpFormat.h"
#include "platform/FileSystem.h"

namespace quorvane {

DibBitmap DecodePicture(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw PictureError("empty file");
    return LooksLikeBmp(bytes) ? ReadBmp(bytes) : DecodeWithPlatform(bytes);
}

DibBitmap LoadPicture(const std::filesystem::path& file) { return DecodePicture(ReadWholeFile(file)); }

void SavePicture(const DibBitmap& picture, const std::filesystem::path& file) {
    WriteFileReplacing(file, WriteBmp24(picture));
}

}  // namespace quorvane
