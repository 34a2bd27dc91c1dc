// PNG decoding with Debian's libpng (its simplified API).
#include <string>
#include <vector>

#include <png.h>

#include "imaging/PictureLimits.h"
#include "platform/posix/FormatDecoders.h"

namespace quorvane {

// The PNG's pixels with their transparency, straight.
BgraPicture DecodePngBgra(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PictureError(std::string("corrupt or unsupported PNG file (") + image.message + ")");
    try {
        CheckPictureSize(image.width, image.height);
    } catch (const PictureError&) {
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_BGRA;
    BgraPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                        std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.bgra.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw PictureError("corrupt or unsupported PNG file (" + message + ")");
    }
    return picture;
}

DibBitmap DecodePng(std::span<const std::uint8_t> bytes) {
    // Read with alpha and composite onto black ourselves, in the stored
    // (sRGB) values, as the BMP reader and the Windows decoder do; libpng's
    // own compositing works in linear light and would give other pixels.
    return CompositedOntoBlack(DecodePngBgra(bytes));
}

}  // namespace quorvane
