// PNG files through libpng's simplified writing interface.
#include <png.h>

#include "imaging/PictureLoader.h"

namespace quorvane {

std::vector<std::uint8_t> EncodePng(const DibBitmap& picture) {
    // PNG_FORMAT_BGR reads three bytes per pixel, so only a 24-bit DIB fits it.
    if (picture.bitCount() != 24) throw PictureError("only 24-bit pictures are written as PNG");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width());
    image.height = static_cast<png_uint_32>(picture.height());
    image.format = PNG_FORMAT_BGR;
    // A negative stride: the rows lie bottom-up, as in every DIB.
    const png_int_32 stride = -static_cast<png_int_32>(picture.stride());
    // The first call, with no buffer, only sets size to the bytes needed; the second writes into a
    // vector of that size, and resize trims it to the bytes written.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.bits(), stride, nullptr))
        throw PictureError(std::string("PNG encoding failed: ") + image.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.bits(), stride, nullptr))
        throw PictureError(std::string("PNG encoding failed: ") + image.message);
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> EncodePngWithAlpha(const BgraPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // A row stride of 0 lets libpng work the stride out from the width and format, so the rows
    // must be packed without padding and lie top-down.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.bgra.data(), 0, nullptr))
        throw PictureError(std::string("PNG encoding failed: ") + image.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.bgra.data(), 0, nullptr))
        throw PictureError(std::string("PNG encoding failed: ") + image.message);
    bytes.resize(size);
    return bytes;
}

}  // namespace quorvane
