// The picture loader (our BMP reader and the platform's JPEG, PNG and GIF
// decoders) must decode or refuse every input.
#include <cstddef>
#include <cstdint>

#include "imaging/PictureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        quorvane::DecodePicture(std::span<const std::uint8_t>(data, size));
    } catch (const quorvane::PictureError&) {
    }
    return 0;
}
