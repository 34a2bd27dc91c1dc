// Unwrapping an .ozj container must return a JPEG inside the input or refuse,
// in the strict reading and in the tolerant one; the frame header of what it
// returns is read as qvn check reads it.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "generate/OzjContainer.h"
#include "imaging/JpegFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> container(data, size);
    bool strictFound = false;
    try {
        const auto jpeg = quorvane::JpegInOzj(container);
        strictFound = true;
        if (jpeg.data() != data + 24 || jpeg.size() + 24 > size) __builtin_trap();
        if (jpeg[jpeg.size() - 2] != 0xFF || jpeg[jpeg.size() - 1] != 0xD9) __builtin_trap();
        // Wrapping takes JPEGs longer than the head it copies; shorter ones are
        // refused. What it wraps reads back whole.
        if (jpeg.size() > 24) {
            const std::vector<std::uint8_t> wrapped = quorvane::WrapJpegInOzj(jpeg);
            if (wrapped.size() != jpeg.size() + 48 || quorvane::JpegInOzj(wrapped).size() != jpeg.size()) __builtin_trap();
        }
    } catch (const std::invalid_argument&) {
    }
    try {
        const quorvane::OzjContents contents = quorvane::ReadOzjTolerantly(container);
        const bool headed = contents.layout == quorvane::OzjLayout::Headed;
        if ((headed && contents.complete) != strictFound) __builtin_trap();
        if (contents.jpeg.data() != data + (headed ? 24 : 0)) __builtin_trap();
        if (contents.jpeg.data() + contents.jpeg.size() > data + size) __builtin_trap();
        if (contents.jpeg.size() < 3 || contents.jpeg[0] != 0xFF || contents.jpeg[1] != 0xD8) __builtin_trap();
        try {
            const quorvane::JpegFrame frame = quorvane::ReadJpegFrame(contents.jpeg);
            if (frame.X < 0 || frame.X > 0xFFFF || frame.Y < 0 || frame.Y > 0xFFFF) __builtin_trap();
        } catch (const std::invalid_argument&) {
        }
    } catch (const std::invalid_argument&) {
        if (strictFound) __builtin_trap();
    }
    return 0;
}
