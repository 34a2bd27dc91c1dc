// Limits on the pictures the program decodes, checked from the file's header
// before any pixel memory is allocated.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvane {

#ifndef QUORVANE_FUZZ_LIMITS
inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;
#else
// The fuzz build refuses earlier: a few bytes announcing a huge picture would
// otherwise spend each run on allocating and clearing its memory.
inline constexpr std::int64_t kMaxPictureSide = 2048;
inline constexpr std::int64_t kMaxPicturePixels = 1'000'000;
#endif

// A picture that cannot be decoded: not a picture, corrupt, unsupported or too large.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws PictureError when a picture of this size is refused.
inline void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0)
        throw PictureError("invalid picture size " + std::to_string(width) + "x" + std::to_string(height));
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        throw PictureError("picture too large (" + std::to_string(width) + "x" + std::to_string(height) +
                           "; at most " + std::to_string(kMaxPictureSide) + " pixels a side and " +
                           std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels)");
}

}  // namespace quorvane
