// The game's .ozj picture container: a JPEG file wrapped between a 24-byte
// head (a copy of the JPEG's own first 24 bytes) and 24 trailing zero bytes.
// There is no magic number or length field; readers find the JPEG at offset 24.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quorvane {

inline constexpr std::size_t kOzjHeadLength = 24;
inline constexpr std::size_t kOzjTailLength = 24;

// Throws std::invalid_argument when `jpeg` is not a JPEG stream of more than
// 24 bytes.
std::vector<std::uint8_t> WrapJpegInOzj(std::span<const std::uint8_t> jpeg);

// The JPEG inside a container. Throws std::invalid_argument when the bytes are
// too short to be a container or hold no JPEG start at offset 24.
std::span<const std::uint8_t> JpegInOzj(std::span<const std::uint8_t> container);

// Where a container keeps its JPEG. Other tools write containers without the
// head, the JPEG at offset 0; the game's own layout has it at offset 24.
enum class OzjLayout {
    Headed,  // JPEG at offset 24, after the 24-byte head
    Bare,    // JPEG at offset 0, no head
};

struct OzjContents {
    std::span<const std::uint8_t> jpeg;
    OzjLayout layout;
};

// The JPEG inside a container of either layout. A headed container is read as
// JpegInOzj reads it. A bare one holds the JPEG up to its end, less 24 zero
// bytes when they follow the JPEG's end-of-image marker. Throws
// std::invalid_argument when no JPEG starts at offset 24 or at offset 0.
OzjContents ReadOzjTolerantly(std::span<const std::uint8_t> container);

// "JPEG at offset 24, after its head" or "JPEG at offset 0, no head".
const char* DescribeOzjLayout(OzjLayout layout);

// Wraps the JPEG file `jpegPath` into the container `ozjPath` and then deletes
// the JPEG. The container appears complete or not at all: a failure leaves an
// older container of that name untouched and keeps the JPEG. Throws FileError.
void ConvertJpegToOzj(const std::filesystem::path& jpegPath, const std::filesystem::path& ozjPath);

}  // namespace quorvane
