// The header reader must end every input with a result or a numbered error.
#include <cstddef>
#include <cstdint>

#include "imaging/clsImage.h"
#include "platform/NumberedError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::clsImage header;
    try {
        header.ReadImageInfo(std::span<const std::uint8_t>(data, size));
    } catch (const quorvane::NumberedError&) {
    }
    return 0;
}
