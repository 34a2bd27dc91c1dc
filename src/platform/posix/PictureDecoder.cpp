// The platform's picture decoding on Linux: each format by its own unit
// (FormatDecoders.h), picked by the file's first bytes; a picture with an
// embedded colour profile is turned into sRGB.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/PictureLoader.h"
#include "platform/posix/ColourProfile.h"
#include "platform/posix/FormatDecoders.h"

namespace quorvane {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
    if (bytes.size() < signature.size()) return false;
    return std::equal(signature.begin(), signature.end(), bytes.begin());
}

bool IsPng(std::span<const std::uint8_t> bytes) { return StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); }

}  // namespace

// Transparency is kept for PNG, the format textures are edited in.
std::optional<BgraPicture> DecodeWithAlphaByPlatform(std::span<const std::uint8_t> bytes) {
    if (IsPng(bytes)) return DecodePngBgra(bytes);
    return std::nullopt;
}

DibBitmap DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> profile;
    const auto inSrgb = [&](DibBitmap picture) {
        ConvertToSrgb(picture, profile);
        return picture;
    };
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        // Below a megapixel the threads cost more than they save.
        if (std::optional<DibBitmap> made = DecodeJpegOnCores(bytes, std::int64_t(1) << 20)) return std::move(*made);
        return inSrgb(DecodeJpeg(bytes, profile));
    }
    if (IsPng(bytes)) {
        profile = PngColourProfile(bytes);
        return inSrgb(DecodePng(bytes));
    }
    if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return DecodeGif(bytes);
    if (StartsWith(bytes, {'I', 'I', 42, 0}) || StartsWith(bytes, {'M', 'M', 0, 42}))
        return inSrgb(DecodeTiff(bytes, profile));
    if (bytes.size() >= 12 && StartsWith(bytes, {'R', 'I', 'F', 'F'}) && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return DecodeWebp(bytes);
    throw PictureError("not a picture in a known format (JPEG, PNG, GIF, BMP, TIFF or WebP)");
}

}  // namespace quorvane
