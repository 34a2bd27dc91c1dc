// Owns one reference to a COM interface.
#pragma once

#include <memory>

namespace quorvane {

// Move-only: a move hands the one reference over and leaves the source null, and the destructor
// calls Release once.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != std::addressof(other)) {
            if (p_) p_->Release();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    ~ComPtr() {
        if (p_) p_->Release();
    }
    // Gives a creating call the address to fill; whatever the pointer held before is overwritten
    // without Release.
    T** operator&() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

}  // namespace quorvane
