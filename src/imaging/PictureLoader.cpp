#include "imaging/PictureLoader.h"

#include "imaging/BmpFormat.h"
#include "platform/FileSystem.h"

namespace quorvane {

DibBitmap DecodePicture(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw PictureError("empty file");
    return LooksLikeBmp(bytes) ? ReadBmp(bytes) : DecodeWithPlatform(bytes);
}

DibBitmap DecodeJpegStrictly(std::span<const std::uint8_t> jpeg) {
    // T.81 B.2.1: a compressed image ends with EOI; a stream cut short lacks it.
    if (jpeg.size() < 4 || jpeg[jpeg.size() - 2] != 0xFF || jpeg[jpeg.size() - 1] != 0xD9)
        throw PictureError("the JPEG stream does not end with its end-of-image marker (cut short?)");
    return DecodeJpegWithPlatformStrictly(jpeg);
}

DibBitmap LoadPicture(const std::filesystem::path& file) { return DecodePicture(ReadWholeFile(file)); }

void SavePicture(const DibBitmap& picture, const std::filesystem::path& file) {
    WriteFileReplacing(file, WriteBmp24(picture));
}

}  // namespace quorvane
