#include <cstdlib>
#include <new>

#include "platform/UninitialisedAllocator.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace quorvane::large_block {
namespace {
constexpr std::size_t kHugePage = 2u << 20;
}

void* Allocate(std::size_t bytes) {
#ifdef __linux__
    // Aligned to and rounded up to huge pages, and marked for them: a picture
    // buffer then costs a dozen page faults instead of thousands.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
#else
    return ::operator new(bytes);
#endif
}

void Free(void* block, std::size_t bytes) noexcept {
#ifdef __linux__
    (void)bytes;
    std::free(block);
#else
    ::operator delete(block, bytes);
#endif
}

}  // namespace quorvane::large_block
