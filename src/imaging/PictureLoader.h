// The picture loader and saver: files in, 24-bit bitmaps out, and 24-bit BMP
// files written back. BMP files are read by our own reader; JPEG, PNG and GIF
// by the platform's decoders (libjpeg-turbo, libpng and giflib, or the
// Windows Imaging Component). Transparent pixels are composited onto black;
// an animated GIF gives its first frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "imaging/BgraPicture.h"
#include "imaging/Dib.h"
#include "imaging/PictureLimits.h"

namespace quorvane {

// Throws FileError when the file cannot be read and PictureError when it is
// not a picture we can decode (the message says why, not which file).
// A JPEG's data is checked for damage (JpegCheck.h) on a second thread while
// the platform decodes it; a damaged file is refused whatever the decoder
// made of it.
DibBitmap LoadPicture(const std::filesystem::path& file);
DibBitmap DecodePicture(std::span<const std::uint8_t> bytes);

// A JPEG this program encoded itself and has kept in memory since (the
// working image, a tile made for a preview): decoded without the damage
// check, which only outside files need. Gives the pixels DecodePicture gives.
DibBitmap DecodePictureWeMade(std::span<const std::uint8_t> jpeg);

// A progressive JPEG (three components at 4:2:0, 4:2:2 or 4:4:4, no colour
// profile) of at least `fromPixels` pixels decoded to the pixels
// DecodeWithPlatform's scanline decode gives (CoefficientDecoder.h says how
// exactly), its coefficients read by the platform's decoder and its pixels
// made from them on every core; nothing for any other JPEG, on one core, or
// where the platform's decoder does not give its coefficients.
// DecodeWithPlatform uses it. Throws PictureError.
std::optional<DibBitmap> DecodeJpegOnCores(std::span<const std::uint8_t> jpeg, std::int64_t fromPixels = 0);

// Writes a 24-bit BMP file, replacing an existing one. Throws FileError.
void SavePicture(const DibBitmap& picture, const std::filesystem::path& file);

// PNG file bytes of a 24-bit bitmap, by our own writer on every platform
// (PngWriter.h), so that both write the same bytes. Throws PictureError.
std::vector<std::uint8_t> EncodePng(const DibBitmap& picture);

// A picture with its transparency, for textures: a TGA by our own reader,
// the rest by the platform where it keeps transparency (PNG on Linux, every
// format on Windows), else opaque; EXIF orientation and colour profiles are
// left as they are, as a texture's pixels are. Throws PictureError.
BgraPicture DecodePictureWithAlpha(std::span<const std::uint8_t> bytes);

// The platform part of it: nothing for a picture whose transparency the
// platform does not give. Throws PictureError.
std::optional<BgraPicture> DecodeWithAlphaByPlatform(std::span<const std::uint8_t> bytes);

// PNG file bytes of a picture with its transparency. Throws PictureError.
std::vector<std::uint8_t> EncodePngWithAlpha(const BgraPicture& picture);

// The platform part: decodes JPEG, PNG and GIF (and whatever else the
// platform knows). Throws PictureError.
DibBitmap DecodeWithPlatform(std::span<const std::uint8_t> bytes);

// A plain JPEG (baseline, three components, no colour profile, no
// orientation) of at least `fromPixels` pixels decoded to the pixels
// DecodeWithPlatform gives, but in two bands of rows side by side; nothing
// for any other JPEG, on one core, or where the platform's decoder cannot
// start part way down a picture. Throws PictureError.
std::optional<DibBitmap> DecodeJpegInBands(std::span<const std::uint8_t> jpeg, std::int64_t fromPixels = 0);

}  // namespace quorvane
