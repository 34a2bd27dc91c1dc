// Little- and big-endian integers read from a file's bytes at an offset,
// each read checked against the end. A read past the end throws the error
// the reader's owner makes (`makeError()`, called only then), so each file
// format reports a cut-short file in its own words; Has() asks first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvane {

template <class MakeError>
class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> bytes, MakeError makeError) : bytes_(bytes), makeError_(makeError) {}

    std::size_t size() const { return bytes_.size(); }
    // Whether `count` bytes from `at` lie inside (no overflow for any `at`).
    bool Has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && bytes_.size() - at >= count; }
    void Need(std::size_t at, std::size_t count) const {
        if (!Has(at, count)) throw makeError_();
    }
    std::span<const std::uint8_t> Bytes(std::size_t at, std::size_t count) const {
        Need(at, count);
        return bytes_.subspan(at, count);
    }

    std::uint8_t U8(std::size_t at) const { return Bytes(at, 1)[0]; }
    std::uint16_t Le16(std::size_t at) const {
        const auto b = Bytes(at, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint16_t Be16(std::size_t at) const {
        const auto b = Bytes(at, 2);
        return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    }
    std::uint32_t Le32(std::size_t at) const {
        const auto b = Bytes(at, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    std::uint32_t Be32(std::size_t at) const {
        const auto b = Bytes(at, 4);
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
    }

private:
    std::span<const std::uint8_t> bytes_;
    MakeError makeError_;
};

}  // namespace quorvane
