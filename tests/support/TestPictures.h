// Pictures made on the spot for the tests of the pipeline and the program,
// written as BMP files, and the picture a run wrote into a container.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "imaging/Dib.h"

namespace quorvane::testing {

// Something different in every corner: red grows to the right, green
// downwards, blue stays `blue`.
DibBitmap RampPicture(int width, int height, std::uint8_t blue);

DibBitmap SolidColourPicture(int width, int height, Rgb colour);

// A small JPEG file that decodes (8 rows of `width` pixels), different for
// every width: what a client loads, where FakeJpeg only looks like a JPEG.
std::vector<std::uint8_t> RealJpeg(int width);

// Writes `picture` as a 24-bit BMP file.
void WritePictureFile(const std::filesystem::path& file, const DibBitmap& picture);

// The picture of the JPEG inside a container file.
DibBitmap ContainerPicture(const std::filesystem::path& file);

}  // namespace quorvane::testing
