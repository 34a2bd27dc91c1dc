// Errors raised by the classes, each with a number and a description: the
// classes' own errors use number 1 with their own texts; 6 (overflow) and 9
// (subscript out of range) are the standard arithmetic and bounds errors.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

class NumberedError : public std::runtime_error {
public:
    NumberedError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const noexcept { return number_; }

private:
    int number_;
};

// Kept: users report failures by these numbers (a skinned window shows one
// alone), and the answers they find are filed under them.
inline constexpr int kErrorOverflow = 6;
inline constexpr int kErrorSubscriptOutOfRange = 9;

inline NumberedError OverflowError() { return NumberedError(kErrorOverflow, "Overflow"); }
inline NumberedError SubscriptOutOfRangeError() { return NumberedError(kErrorSubscriptOutOfRange, "Subscript out of range"); }

}  // namespace quorvane
