// A picture with its transparency: 32-bit blue-green-red-alpha pixels, rows
// top-down, alpha straight (not premultiplied), as textures keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

struct BgraPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // width * height * 4 bytes

    std::uint8_t* row(int y) { return bgra.data() + std::size_t(y) * std::size_t(width) * 4; }
    const std::uint8_t* row(int y) const { return bgra.data() + std::size_t(y) * std::size_t(width) * 4; }
};

}  // namespace quorvane
