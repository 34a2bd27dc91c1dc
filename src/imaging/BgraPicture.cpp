/*
 * Converts between straight-alpha BGRA pictures and 24-bit bitmaps. Flattening blends each channel
 * by its alpha over black or a backdrop, rounding to nearest; widening makes every pixel fully
 * opaque.
 */
#include "imaging/BgraPicture.h"

namespace quorvane {

DibBitmap CompositedOntoBlack(const BgraPicture& picture) {
    DibBitmap opaque(picture.width, picture.height, 24, DibBitmap::Uninitialised);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* in = picture.row(y);
        std::uint8_t* out = opaque.row(y);
        for (int x = 0; x < picture.width; ++x, in += 4, out += 3)
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * in[3] + 127) / 255);
    }
    return opaque;
}

DibBitmap CompositedOnto(const BgraPicture& picture, const Backdrop& backdrop) {
    DibBitmap opaque(picture.width, picture.height, 24, DibBitmap::Uninitialised);
    const std::uint8_t colour[3] = {backdrop.blue, backdrop.green, backdrop.red};
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* in = picture.row(y);
        std::uint8_t* out = opaque.row(y);
        for (int x = 0; x < picture.width; ++x, in += 4, out += 3) {
            // Squares alternate along both axes: the 8×8 square at the top left corner is light,
            // and its right and lower neighbours are white.
            const bool light = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
            for (int c = 0; c < 3; ++c) {
                // A checker square gives the same value to all three channels, so the squares are
                // grey.
                const int under = backdrop.checkerboard ? (light ? kCheckerLight : kCheckerWhite) : colour[c];
                // At a = 255 the picture's value stays, at a = 0 the backdrop's; in between, the
                // two are weighted by a and 255 − a and rounded.
                out[c] = static_cast<std::uint8_t>((in[c] * in[3] + under * (255 - in[3]) + 127) / 255);
            }
        }
    }
    return opaque;
}

BgraPicture OpaquePicture(const DibBitmap& bitmap) {
    BgraPicture picture{bitmap.width(), bitmap.height(),
                        std::vector<std::uint8_t>(std::size_t(bitmap.width()) * bitmap.height() * 4)};
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* in = bitmap.row(y);
        std::uint8_t* out = picture.row(y);
        // Reads 3 bytes per pixel and writes 4, with alpha always 255.
        for (int x = 0; x < bitmap.width(); ++x, in += 3, out += 4) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
    }
    return picture;
}

}  // namespace quorvane
