// A picture with its transparency: 32-bit blue-green-red-alpha pixels, rows
// top-down, alpha straight (not premultiplied), as textures keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/Dib.h"

namespace quorvane {

struct BgraPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // width * height * 4 bytes

    std::uint8_t* row(int y) { return bgra.data() + std::size_t(y) * std::size_t(width) * 4; }
    const std::uint8_t* row(int y) const { return bgra.data() + std::size_t(y) * std::size_t(width) * 4; }
};

// The picture composited onto black in its stored values (not in linear
// light), as every picture with transparency is made opaque: a 24-bit bitmap.
DibBitmap CompositedOntoBlack(const BgraPicture& picture);

// What shows through the transparent parts of a picture: a checkerboard of
// light and white squares, as picture editors show transparency, or one colour.
struct Backdrop {
    bool checkerboard = true;
    std::uint8_t red = 0, green = 0, blue = 0;  // the colour, when not a checkerboard
};
inline constexpr int kCheckerSquare = 8;  // pixels a side
inline constexpr std::uint8_t kCheckerLight = 0xCC, kCheckerWhite = 0xFF;

// The picture composited onto `backdrop` in its stored values; the squares of
// a checkerboard start at the picture's top left corner.
DibBitmap CompositedOnto(const BgraPicture& picture, const Backdrop& backdrop);

// A 24-bit bitmap's pixels, every one opaque.
BgraPicture OpaquePicture(const DibBitmap& bitmap);

}  // namespace quorvane
