#include <cstdint>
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

// Mapped from the system directly rather than taken from the heap, so that
// giving a block back really returns its memory: a freed heap block stays in
// the process, and a picture's coefficients would still count while the
// working image is decoded. Aligned to huge pages by trimming the mapping.
void* TakeFromSystem(std::size_t rounded) {
    void* mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t end = start + rounded + kHugePage;
    if (end > aligned + rounded) munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}
void GiveToSystem(void* block, std::size_t rounded) noexcept { munmap(block, rounded); }
#else
std::size_t Rounded(std::size_t bytes) { return bytes; }
void* TakeFromSystem(std::size_t bytes) { return ::operator new(bytes); }
void GiveToSystem(void* block, std::size_t bytes) noexcept { ::operator delete(block, bytes); }
#endif

// A block and its size rounded as Rounded rounds it. The kept block serves a
// request of that same size only, so Free, told the size asked for, always
// names the size the block has.
struct Block {
    void* at = nullptr;
    std::size_t size = 0;
};

// The block freed last, kept for the next allocation it can serve. A run
// frees the decoded picture just before it decodes the working image of the
// same size, and memory fresh from the system costs a fault and a zeroing of
// every page. One block only, given back as soon as an allocation it cannot
// serve comes, so that it never adds to the memory a run needs at its peak.
// SwapKept puts `block` in its place and returns the one kept before.
Block SwapKept(Block block) noexcept {
    static std::mutex mutex;
    static Block kept;
    const std::lock_guard lock(mutex);
    return std::exchange(kept, block);
}

void GiveBack(Block block) noexcept {
    if (block.at) GiveToSystem(block.at, block.size);
}

}  // namespace

void* Allocate(std::size_t bytes) {
    const std::size_t rounded = Rounded(bytes);
    const Block kept = SwapKept({});
    if (kept.at && kept.size == rounded) return kept.at;
    GiveBack(kept);
    return TakeFromSystem(rounded);
}

void Free(void* block, std::size_t bytes) noexcept { GiveBack(SwapKept({block, Rounded(bytes)})); }

void ReleaseKept() noexcept { GiveBack(SwapKept({})); }

void Release(const void* begin, std::size_t bytes) noexcept {
#ifdef __linux__
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / kHugePage * kHugePage;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
#else
    (void)begin;
    (void)bytes;
#endif
}

}  // namespace quorvane::large_block
