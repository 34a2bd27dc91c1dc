// An allocator whose value-initialisation leaves elements uninitialised, for
// large buffers that are completely overwritten anyway (zero-filling them
// first costs a pass over memory and, for fresh pages, a fault per page).
#pragma once

#include <memory>
#include <utility>

namespace quorvane {

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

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
