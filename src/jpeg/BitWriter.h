// The output stream of the encoder: a byte buffer of fixed capacity and the
// bit writer of the entropy-coded segments.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "jpeg/EncoderState.h"
#include "platform/NumberedError.h"

namespace quorvane::jpeg {

// Writing past the capacity raises the subscript-out-of-range error.
class ByteBuffer {
public:
    explicit ByteBuffer(std::size_t capacity) : bytes_(capacity) {}

    void Put(std::uint8_t byte) {
        if (size_ >= bytes_.size()) throw SubscriptOutOfRangeError();
        bytes_[size_++] = byte;
    }
    void Put16(unsigned value) {
        Put(static_cast<std::uint8_t>(value >> 8));
        Put(static_cast<std::uint8_t>(value));
    }
    // Room for `count` more bytes, to be filled through the returned pointer
    // and committed with Advance.
    std::uint8_t* Reserve(std::size_t count) {
        if (bytes_.size() - size_ < count) throw SubscriptOutOfRangeError();
        return bytes_.data() + size_;
    }
    void Advance(std::size_t count) {
        assert(count <= bytes_.size() - size_);  // reserved first
        size_ += count;
    }
    std::size_t size() const { return size_; }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    // The bytes written, leaving the buffer empty. Copied a few huge pages at
    // a time, each given back once copied, so that a large stream is not held
    // twice.
    std::vector<std::uint8_t> Take() {
        std::vector<std::uint8_t> taken;
        taken.reserve(size_);
        constexpr std::size_t kStep = 4u << 20;
        large_block::ReleaseAsConsumed copied;
        for (std::size_t at = 0; at < size_; at += kStep) {
            const std::size_t end = std::min(size_, at + kStep);
            taken.insert(taken.end(), bytes_.data() + at, bytes_.data() + end);
            copied.Consumed(bytes_.data(), bytes_.data() + end, end == size_);
        }
        bytes_ = decltype(bytes_)();  // `= {}` would keep the capacity
        size_ = 0;
        return taken;
    }

private:
    // Given back when the stream is taken: no later step asks for its size.
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t, LargeBlockReuse::GivenBack>> bytes_;
    std::size_t size_ = 0;
};

// Writes codes most significant bit first; every 0xFF byte is followed by a
// stuffed 0x00 (T.81 F.1.2.3) and the last byte is padded with 1-bits.
class BitWriter {
public:
    explicit BitWriter(ByteBuffer& out) : out_(out) {}

    // `length` is below 32: a code and its appended bits take at most 27, the
    // tail of a separately coded part (RawBits) up to 31.
    void Write(std::uint32_t bits, int length) {
        assert(length >= 0 && length < 32 && count_ < 32);
        pending_ = (pending_ << length) | (bits & ((1u << length) - 1));
        count_ += length;
        if (count_ >= 32) EmitWord();
    }

    void Write32(std::uint32_t word) {
        assert(count_ < 32);
        pending_ = (pending_ << 32) | word;
        count_ += 32;
        EmitWord();
    }

    void Flush() {
        if (count_ % 8 != 0) Write((1u << (8 - count_ % 8)) - 1, 8 - count_ % 8);
        while (count_ >= 8) {
            count_ -= 8;
            EmitByte(static_cast<std::uint8_t>(pending_ >> count_));
        }
    }

private:
    void EmitByte(std::uint8_t byte) {
        out_.Put(byte);
        if (byte == 0xFF) out_.Put(0x00);
    }

    void EmitWord() {
        count_ -= 32;
        const auto word = static_cast<std::uint32_t>(pending_ >> count_);
        // A byte of 0xFF needs stuffing; (x - 0x01010101) & ~x & 0x80808080 finds zero bytes of x = ~word.
        const std::uint32_t inverted = ~word;
        if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
            std::uint8_t* to = out_.Reserve(4);
            to[0] = static_cast<std::uint8_t>(word >> 24);
            to[1] = static_cast<std::uint8_t>(word >> 16);
            to[2] = static_cast<std::uint8_t>(word >> 8);
            to[3] = static_cast<std::uint8_t>(word);
            out_.Advance(4);
            return;
        }
        for (int shift = 24; shift >= 0; shift -= 8) EmitByte(static_cast<std::uint8_t>(word >> shift));
    }

    ByteBuffer& out_;
    std::uint64_t pending_ = 0;
    int count_ = 0;  // bits in `pending_` not yet written
};

// Coded bits without byte stuffing, for a part of a scan coded on its own;
// AppendTo feeds them to the scan's writer, which stuffs them.
class RawBits {
public:
    // `bits` holds no bit above its `length`, which is at most 27: a code and
    // its appended bits.
    void Write(std::uint32_t bits, int length) {
        assert(length >= 0 && length <= 27 && count_ < 32 && (length == 27 || bits >> length == 0));
        pending_ = (pending_ << length) | bits;
        count_ += static_cast<unsigned>(length);
        if (count_ >= 32) {
            count_ -= 32;
            if (used_ == words_.size()) Grow();
            words_[used_++] = static_cast<std::uint32_t>(pending_ >> count_);
        }
    }
    // Room for `bytes` of coded data, so that the writer does not grow
    // (copying and touching fresh memory) as it writes.
    void Reserve(std::size_t bytes) {
        if (bytes / 4 + 1 > words_.size()) words_.resize(bytes / 4 + 1);
    }
    void AppendTo(BitWriter& out) const {
        for (std::size_t i = 0; i < used_; ++i) out.Write32(words_[i]);
        if (count_ > 0) out.Write(static_cast<std::uint32_t>(pending_), static_cast<int>(count_));
    }

private:
    void Grow() { words_.resize(std::max<std::size_t>(2 * words_.size(), 1024)); }

    // Given back as soon as the scan's writer has them.
    std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t, LargeBlockReuse::GivenBack>> words_;
    std::size_t used_ = 0;
    std::uint64_t pending_ = 0;
    // Not an int: the words written through a pointer to unsigned could then
    // be this very count, and the compiler would reload it after each one.
    std::uint64_t count_ = 0;
};

}  // namespace quorvane::jpeg
