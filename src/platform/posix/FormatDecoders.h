// One decoder per picture format, each in its own unit over a Debian library;
// PictureDecoder.cpp picks one by the file's first bytes. Each throws
// PictureError naming the format and the cause.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/BgraPicture.h"
#include "imaging/Dib.h"

namespace quorvane {

// libjpeg-turbo (JpegDecoder.cpp). CMYK and YCCK are turned into RGB as
// Adobe stores them; `profile` receives the embedded ICC profile, if any.
DibBitmap DecodeJpeg(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& profile);

// libpng (PngDecoder.cpp): the pixels with their transparency, straight, and
// the same composited onto black in the stored values.
BgraPicture DecodePngBgra(std::span<const std::uint8_t> bytes);
DibBitmap DecodePng(std::span<const std::uint8_t> bytes);

// giflib (GifDecoder.cpp): the first frame on its logical screen.
DibBitmap DecodeGif(std::span<const std::uint8_t> bytes);

// libtiff (TiffDecoder.cpp): the first page, upright; `profile` receives the
// embedded ICC profile, if any.
DibBitmap DecodeTiff(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& profile);

// libwebp (WebpDecoder.cpp): a still picture, composited onto black.
DibBitmap DecodeWebp(std::span<const std::uint8_t> bytes);

}  // namespace quorvane
