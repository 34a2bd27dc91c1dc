#include <algorithm>
#include <array>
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

// A block and its size rounded as Rounded rounds it. A kept block serves a
// request of that same size only, so Free, told the size asked for, always
// names the size the block has.
struct Block {
    void* at = nullptr;
    std::size_t size = 0;
};

void GiveBack(Block block) noexcept {
    if (block.at) GiveToSystem(block.at, block.size);
}

// The blocks freed last, kept for the next allocations they can serve:
// memory fresh from the system costs a fault and a zeroing of every page. A
// run frees the decoded picture just before it decodes the working image of
// the same size; an encoder frees its three coefficient planes, and the
// next picture of the same size asks for the same three. Kept only until an
// allocation none of them serves comes, when all go back, so that they never
// add to the memory a later, different step needs at its peak.
class KeptBlocks {
public:
    // A kept block of `size`, or nothing after giving every kept block back.
    Block Take(std::size_t size) noexcept {
        const std::lock_guard lock(mutex_);
        for (Block& block : blocks_)
            if (block.at && block.size == size) return std::exchange(block, {});
        for (Block& block : blocks_) GiveBack(std::exchange(block, {}));
        return {};
    }
    // Keeps `block`, giving back the one kept longest when there is no room.
    void Keep(Block block) noexcept {
        const std::lock_guard lock(mutex_);
        for (Block& slot : blocks_)
            if (!slot.at) {
                slot = block;
                return;
            }
        GiveBack(blocks_[0]);
        std::move(blocks_.begin() + 1, blocks_.end(), blocks_.begin());
        blocks_.back() = block;
    }
    void GiveAllBack() noexcept {
        const std::lock_guard lock(mutex_);
        for (Block& block : blocks_) GiveBack(std::exchange(block, {}));
    }

private:
    static constexpr std::size_t kBlocks = 4;  // a picture, or a colour picture's planes and one more
    std::mutex mutex_;
    std::array<Block, kBlocks> blocks_{};
};

// Never destroyed: a block may be freed while static objects are.
KeptBlocks& Kept() {
    static KeptBlocks* const kept = new KeptBlocks;
    return *kept;
}

}  // namespace

void* Allocate(std::size_t bytes) {
    const std::size_t rounded = Rounded(bytes);
    if (const Block kept = Kept().Take(rounded); kept.at) return kept.at;
    return TakeFromSystem(rounded);
}

void Free(void* block, std::size_t bytes) noexcept { Kept().Keep({block, Rounded(bytes)}); }

void FreeNow(void* block, std::size_t bytes) noexcept { GiveBack({block, Rounded(bytes)}); }

void ReleaseKept() noexcept { Kept().GiveAllBack(); }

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
