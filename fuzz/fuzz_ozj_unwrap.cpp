// Unwrapping an .ozj container must return a JPEG inside the input or refuse.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "generate/OzjContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> container(data, size);
    try {
        const auto jpeg = quorvane::JpegInOzj(container);
        if (jpeg.data() != data + 24 || jpeg.size() + 48 != size) __builtin_trap();
        const auto rewrapped = quorvane::WrapJpegInOzj(jpeg);
        if (rewrapped.size() != size) __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
