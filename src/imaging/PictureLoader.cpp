#include "imaging/PictureLoader.h"

#include "imaging/BmpFormat.h"
#include "imaging/JpegCheck.h"
#include "imaging/Orientation.h"
#include "platform/FileSystem.h"

namespace quorvane {

DibBitmap DecodePicture(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw PictureError("empty file");
    if (LooksLikeBmp(bytes)) return ReadBmp(bytes);
    // Decoders disagree on damaged JPEG data; one check decides for all.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        const std::string damage = FindJpegDamage(bytes);
        if (!damage.empty()) throw PictureError("damaged or incomplete JPEG file (" + damage + ")");
        return Upright(DecodeWithPlatform(bytes), ExifOrientation(bytes));
    }
    return DecodeWithPlatform(bytes);
}

DibBitmap LoadPicture(const std::filesystem::path& file) { return DecodePicture(ReadWholeFile(file)); }

void SavePicture(const DibBitmap& picture, const std::filesystem::path& file) {
    WriteFileReplacing(file, WriteBmp24(picture));
}

}  // namespace quorvane
