/*
 * Builds 24-bit DibBitmap pictures pixel by pixel with SetPixel. It encodes one of them to JPEG,
 * writes pictures as BMP files through WriteBmp24 and WriteBytes, and turns a container file back
 * into the decoded picture of the JPEG it holds.
 */
#include "support/TestPictures.h"

#include <algorithm>
#include <cmath>

#include "generate/OzjContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "jpeg/cJpeg.h"
#include "support/TempFolder.h"

namespace quorvane::testing {

DibBitmap RampPicture(int width, int height, std::uint8_t blue) {
    DibBitmap picture(width, height, 24);
    // Dividing by width rather than width - 1 keeps red below 255: width 4 gives 0, 63, 127, 191.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 255 / width),
                                    static_cast<std::uint8_t>(y * 255 / height), blue});
    return picture;
}

DibBitmap SolidColourPicture(int width, int height, Rgb colour) {
    DibBitmap picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixel(x, y, colour);
    return picture;
}

DibBitmap NoisePicture(int width, int height, std::uint32_t seed) {
    // The lambda advances `seed` in place, so each call gives the next value; each pixel takes
    // three values, red then green then blue, row by row.
    auto next = [&seed] { return static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24); };
    DibBitmap picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t red = next(), green = next(), blue = next();
            picture.SetPixel(x, y, {red, green, blue});
        }
    return picture;
}

DibBitmap PatternPicture(int width, int height) {
    DibBitmap picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                                    static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)),
                                    static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07))});
    return picture;
}

std::vector<std::uint8_t> RealJpeg(int width) {
    DibBitmap picture(width, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 5), 100, static_cast<std::uint8_t>(y * 20)});
    return EncodeJpeg(picture, 75);
}

void WritePictureFile(const std::filesystem::path& file, const DibBitmap& picture) {
    const BmpFile bytes = WriteBmp24(picture);
    WriteBytes(file, std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

DibBitmap ContainerPicture(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> container = ReadBytes(file);
    // The whole file is read, JpegInOzj picks the JPEG bytes out of it, and DecodePicture turns
    // those into the picture.
    return DecodePicture(JpegInOzj(container));
}

}  // namespace quorvane::testing
