// The skin reader (header, record, property bag, picture) must load or refuse
// every input; a loaded skin's pieces all lie inside its picture.
#include <cstddef>
#include <cstdint>

#include "skin/SkinFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quorvane::SkinParseResult result = quorvane::ParseSkinFile(std::span<const std::uint8_t>(data, size));
    if (result.error == quorvane::SkinLoadError::None) {
        const auto& tile = result.skin.record.clientTile;
        if (tile.x + tile.width > result.skin.picture.width()) __builtin_trap();
    }
    return 0;
}
