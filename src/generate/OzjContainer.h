// The game's .ozj picture container: a 24-byte head (a copy of the JPEG's own
// first 24 bytes), the JPEG file, then a trailer. We write 24 zero bytes as
// the trailer; the files a client ships with have none. There is no magic
// number or length field: readers find the JPEG at offset 24 and its end by
// reading its structure up to the end-of-image marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quorvane {

inline constexpr std::size_t kOzjHeadLength = 24;  // Kept: the client reads the JPEG at offset 24
// Kept: 24 zero bytes after the JPEG, in every container we have written; the
// client never reads them, and a run that writes the same bytes replaces nothing.
inline constexpr std::size_t kOzjTailLength = 24;

// Throws std::invalid_argument when `jpeg` is not a JPEG stream of more than
// 24 bytes.
std::vector<std::uint8_t> WrapJpegInOzj(std::span<const std::uint8_t> jpeg);

// The JPEG inside a container, from offset 24 to its end-of-image marker.
// Throws std::invalid_argument when no JPEG starts at offset 24 or it has no
// end-of-image marker (cut short or damaged).
std::span<const std::uint8_t> JpegInOzj(std::span<const std::uint8_t> container);

// What is wrong with a container whose JPEG has no end-of-image marker.
inline constexpr const char* kOzjJpegCutShort =
    "the JPEG inside has no end-of-image marker: the file is cut short or damaged";

// Where a container keeps its JPEG. Other tools write containers without the
// head, the JPEG at offset 0; the game's own layout has it at offset 24.
enum class OzjLayout {
    Headed,  // JPEG at offset 24, after the 24-byte head
    Bare,    // JPEG at offset 0, no head
};

struct OzjContents {
    std::span<const std::uint8_t> jpeg;
    OzjLayout layout;
    // Whether the JPEG's end-of-image marker was found. When it was not (a
    // file cut short or damaged), `jpeg` runs to the end of the file, less
    // 24 zero bytes that end it.
    bool complete = false;
};

// Whether `file` is a container in the game's own layout, told by its
// content: a JPEG at offset 24 whose first 24 bytes are the head.
bool IsHeadedOzj(std::span<const std::uint8_t> file);

// The JPEG inside a container of either layout, up to its end-of-image
// marker; whatever follows (24 zero bytes, nothing, other bytes) is the
// trailer. Throws std::invalid_argument when no JPEG starts at offset 24 or
// at offset 0.
OzjContents ReadOzjTolerantly(std::span<const std::uint8_t> container);

// The same, refusing a JPEG without its end-of-image marker: for whoever
// uses the JPEG rather than judges it. Throws std::invalid_argument.
OzjContents ReadWholeOzj(std::span<const std::uint8_t> container);

// "JPEG at offset 24, after its head" or "JPEG at offset 0, no head".
const char* DescribeOzjLayout(OzjLayout layout);

// Wraps the JPEG file `jpegPath` into the container `ozjPath` and then deletes
// the JPEG. The container appears complete or not at all: a failure leaves an
// older container of that name untouched and keeps the JPEG. Throws FileError.
void ConvertJpegToOzj(const std::filesystem::path& jpegPath, const std::filesystem::path& ozjPath);

}  // namespace quorvane
