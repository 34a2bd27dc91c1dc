#include "platform/UninitialisedAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace quorvane {
namespace {

constexpr std::size_t kPicture = 3840u * 2160u * 3u;

// A picture-size block freed just before a block of the same size is asked
// for is handed out again, whole and writable; a larger request is served
// from the system.
TEST(LargeBlock, ThePictureFreedLastServesTheNextPicture) {
    auto* first = static_cast<std::uint8_t*>(large_block::Allocate(kPicture));
    std::memset(first, 1, kPicture);
    large_block::Free(first, kPicture);
    auto* second = static_cast<std::uint8_t*>(large_block::Allocate(kPicture));
    EXPECT_EQ(second, first);
    std::memset(second, 2, kPicture);
    large_block::Free(second, kPicture);

    // Twice the size cannot be the kept block.
    auto* larger = static_cast<std::uint8_t*>(large_block::Allocate(2 * kPicture));
    std::memset(larger, 3, 2 * kPicture);
    large_block::Free(larger, 2 * kPicture);
    large_block::ReleaseKept();
}

}  // namespace
}  // namespace quorvane
