// The output stream of the encoder: a byte buffer of fixed capacity and the
// bit writer of the entropy-coded segments.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/NumberedError.h"

namespace quorvane::jpeg {

class ByteBuffer {
public:
    explicit ByteBuffer(std::size_t capacity) { bytes_.reserve(capacity); capacity_ = capacity; }

    void Put(std::uint8_t byte) {
        if (bytes_.size() >= capacity_) throw SubscriptOutOfRangeError();
        bytes_.push_back(byte);
    }
    void Put16(unsigned value) {
        Put(static_cast<std::uint8_t>(value >> 8));
        Put(static_cast<std::uint8_t>(value));
    }
    std::size_t size() const { return bytes_.size(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t capacity_;
};

// Writes codes most significant bit first; every 0xFF byte is followed by a
// stuffed 0x00 (T.81 F.1.2.3) and the last byte is padded with 1-bits.
class BitWriter {
public:
    explicit BitWriter(ByteBuffer& out) : out_(out) {}

    // `length` is at most 27: a 16-bit code and its appended bits.
    void Write(std::uint32_t bits, int length) {
        pending_ = (pending_ << length) | (bits & ((1u << length) - 1));
        count_ += length;
        while (count_ >= 8) {
            count_ -= 8;
            const auto byte = static_cast<std::uint8_t>(pending_ >> count_);
            out_.Put(byte);
            if (byte == 0xFF) out_.Put(0x00);
        }
    }

    void Flush() {
        if (count_ > 0) Write((1u << (8 - count_)) - 1, 8 - count_);
    }

private:
    ByteBuffer& out_;
    std::uint64_t pending_ = 0;
    int count_ = 0;  // bits in `pending_` not yet written
};

}  // namespace quorvane::jpeg
