#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "platform/UninitialisedAllocator.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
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

// A kept block serves a request of its own rounded size only: Free is told
// the size asked for, which then is the block's size.
bool Serves(std::size_t size, std::size_t wanted) { return size == wanted; }

}  // namespace

void* Allocate(std::size_t bytes) {
    const std::size_t rounded = Rounded(bytes);
    void* unused = nullptr;
    std::size_t unusedSize = 0;
    {
        Kept& kept = KeptBlock();
        const std::lock_guard lock(kept.mutex);
        if (kept.block && Serves(kept.size, rounded)) {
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

void Release(const void* begin, std::size_t bytes) noexcept {
#ifdef __linux__
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
#else
    (void)begin;
    (void)bytes;
#endif
}

}  // namespace quorvane::large_block
