#include "platform/UninitialisedAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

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

// An encoder's three coefficient planes (chroma's two of one size), freed
// together, serve the three requests of the next picture of the same size;
// a request none of them serves sends them all back.
TEST(LargeBlock, PlanesFreedTogetherServeTheNextPictureOfTheSameSize) {
    const std::size_t sizes[] = {kPicture * 2 / 3, kPicture / 6, kPicture / 6};
    std::set<void*> freed, servedAgain;
    void* planes[3];
    for (int i = 0; i < 3; ++i) {
        planes[i] = large_block::Allocate(sizes[i]);
        std::memset(planes[i], i + 1, sizes[i]);
        freed.insert(planes[i]);
    }
    for (int i = 0; i < 3; ++i) large_block::Free(planes[i], sizes[i]);
    for (int i = 0; i < 3; ++i) {
        planes[i] = large_block::Allocate(sizes[i]);
        std::memset(planes[i], 9, sizes[i]);
        servedAgain.insert(planes[i]);
    }
    EXPECT_EQ(servedAgain, freed);
    for (int i = 0; i < 3; ++i) large_block::Free(planes[i], sizes[i]);
    void* other = large_block::Allocate(3 * kPicture);
    std::memset(other, 4, 3 * kPicture);
    large_block::Free(other, 3 * kPicture);
    large_block::ReleaseKept();
}

}  // namespace
}  // namespace quorvane
