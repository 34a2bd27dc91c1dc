// An allocator whose value-initialisation leaves elements uninitialised, for
// large buffers that are completely overwritten anyway (zero-filling them
// first costs a pass over memory and, for fresh pages, a fault per page).
// Blocks of picture size are taken from LargeBlock, which asks the system
// for huge pages where it has them.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace quorvane {

namespace large_block {
inline constexpr std::size_t kThreshold = 1u << 20;
void* Allocate(std::size_t bytes);
// Keeps the block for the next allocations of its size (see LargeBlock.cpp).
void Free(void* block, std::size_t bytes) noexcept;
// Gives the block straight back: for buffers of a step that is over, whose
// size no later step asks for.
void FreeNow(void* block, std::size_t bytes) noexcept;
// Gives back the blocks kept for reuse (see LargeBlock.cpp), when a program
// that stays open has finished the work that would have reused it.
void ReleaseKept() noexcept;
// Gives the memory of the whole huge pages (2 MiB) inside [begin, begin +
// bytes) back to the system; they read as zeros afterwards. Smaller pieces
// are kept: giving back part of a huge page splits it, and the faults of the
// small pages that follow cost far more than the memory is worth. Nothing
// where the system offers no such thing.
void Release(const void* begin, std::size_t bytes) noexcept;

// Gives back a range that grows as work consumes a block from one end, a
// few huge pages at a time: each call names the whole range consumed so
// far, and `last` gives back what is left of it.
class ReleaseAsConsumed {
public:
    void Consumed(const void* low, const void* high, bool last) noexcept {
        const std::size_t bytes = static_cast<std::size_t>(static_cast<const char*>(high) - static_cast<const char*>(low));
        if (bytes < released_ + kReleaseStep && !(last && bytes > released_)) return;
        Release(low, bytes);
        released_ = bytes;
    }

private:
    static constexpr std::size_t kReleaseStep = 2u << 20;
    std::size_t released_ = 0;
};
}  // namespace large_block

// What becomes of a large block when it is freed.
enum class LargeBlockReuse { Kept, GivenBack };

template <class T, LargeBlockReuse kReuse = LargeBlockReuse::Kept>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U, kReuse>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U, kReuse>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) >= large_block::kThreshold) return static_cast<T*>(large_block::Allocate(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < large_block::kThreshold) std::allocator<T>::deallocate(p, n);
        else if constexpr (kReuse == LargeBlockReuse::Kept) large_block::Free(p, n * sizeof(T));
        else large_block::FreeNow(p, n * sizeof(T));
    }

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

}  // namespace quorvane
