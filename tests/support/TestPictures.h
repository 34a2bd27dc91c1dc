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

// Noise in every channel, the same for the same seed: each sample the top
// byte of the next number of a linear congruential sequence. Nothing in it
// repeats or is flat, so every block of a JPEG has work in it and every
// vector lane of a filter sees different values.
DibBitmap NoisePicture(int width, int height, std::uint32_t seed = 12345);

// Smooth in two channels and wavy in the third: red grows to the right and
// green downwards, both reaching 255 at the last column and row; blue is a
// product of a sine across and a cosine down.
DibBitmap PatternPicture(int width, int height);

// A small JPEG file that decodes (8 rows of `width` pixels), different for
// every width: what a client loads, where FakeJpeg only looks like a JPEG.
std::vector<std::uint8_t> RealJpeg(int width);

// Writes `picture` as a 24-bit BMP file.
void WritePictureFile(const std::filesystem::path& file, const DibBitmap& picture);

// The picture of the JPEG inside a container file.
DibBitmap ContainerPicture(const std::filesystem::path& file);

}  // namespace quorvane::testing
