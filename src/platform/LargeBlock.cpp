#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "platform/UninitialisedAllocator.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace quorvane::large_block {
namespace {

#ifdef __linux__
constexpr std::size_t kHugePage = 2u << 20;

// Aligned to and rounded up to huge pages, and marked for them: a picture
// buffer then costs a dozen page faults instead of thousands.
std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

void* TakeFromSystem(std::size_t rounded) {
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}
void GiveToSystem(void* block, std::size_t) noexcept { std::free(block); }
#else
std::size_t Rounded(std::size_t bytes) { return bytes; }
void* TakeFromSystem(std::size_t bytes) { return ::operator new(bytes); }
// Unsized: a kept block may come back under the smaller size it was lent for.
void GiveToSystem(void* block, std::size_t) noexcept { ::operator delete(block); }
#endif

// The block freed last, kept for the next allocation it can serve. A run
// frees the decoded picture just before it decodes the working image of the
// same size, and memory fresh from the system costs a fault and a zeroing of
// every page. One block only, given back as soon as an allocation it cannot
// serve comes, so that it never adds to the memory a run needs at its peak.
struct Kept {
    std::mutex mutex;
    void* block = nullptr;
    std::size_t size = 0;
};
Kept& KeptBlock() {
    static Kept kept;
    return kept;
}

// Whether a kept block of `size` bytes serves a request rounded to `wanted`
// without holding much memory it does not use.
bool Serves(std::size_t size, std::size_t wanted) { return size >= wanted && size - wanted <= wanted / 4; }

}  // namespace

void* Allocate(std::size_t bytes) {
    const std::size_t rounded = Rounded(bytes);
    void* unused = nullptr;
    std::size_t unusedSize = 0;
    {
        Kept& kept = KeptBlock();
        const std::lock_guard lock(kept.mutex);
        if (kept.block && Serves(kept.size, rounded)) {
            // The block's recorded size stays with it: Free is told the size asked for.
            void* block = std::exchange(kept.block, nullptr);
            kept.size = 0;
            return block;
        }
        unused = std::exchange(kept.block, nullptr);
        unusedSize = std::exchange(kept.size, 0);
    }
    if (unused) GiveToSystem(unused, unusedSize);
    return TakeFromSystem(rounded);
}

void Free(void* block, std::size_t bytes) noexcept {
    void* older = nullptr;
    std::size_t olderSize = 0;
    {
        Kept& kept = KeptBlock();
        const std::lock_guard lock(kept.mutex);
        older = std::exchange(kept.block, block);
        olderSize = std::exchange(kept.size, Rounded(bytes));
    }
    if (older) GiveToSystem(older, olderSize);
}

void ReleaseKept() noexcept {
    Kept& kept = KeptBlock();
    void* block = nullptr;
    std::size_t size = 0;
    {
        const std::lock_guard lock(kept.mutex);
        block = std::exchange(kept.block, nullptr);
        size = std::exchange(kept.size, 0);
    }
    if (block) GiveToSystem(block, size);
}

}  // namespace quorvane::large_block
