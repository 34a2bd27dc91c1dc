// The BMP reader must decode or refuse every input, within its size limits.
#include <cstddef>
#include <cstdint>

#include "imaging/BmpFormat.h"
#include "imaging/PictureLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quorvane::DibBitmap picture = quorvane::ReadBmp(std::span<const std::uint8_t>(data, size));
        if (picture.width() <= 0 || picture.height() <= 0) __builtin_trap();
    } catch (const quorvane::PictureError&) {
    }
    return 0;
}
