// Truevision TGA files (version 2.0 of the format, footer included): their
// header, their pixels, and the one form game textures are stored in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/BgraPicture.h"

namespace quorvane {

inline constexpr std::size_t kTgaHeaderLength = 18;
inline constexpr std::size_t kTgaFooterLength = 26;

// The 18-byte header, as it stands.
struct TgaHeader {
    std::uint8_t idLength = 0, colourMapType = 0, imageType = 0;
    std::uint16_t colourMapFirst = 0, colourMapLength = 0;
    std::uint8_t colourMapEntryBits = 0;
    std::uint16_t width = 0, height = 0;
    std::uint8_t pixelBits = 0, descriptor = 0;

    int AlphaBits() const { return descriptor & 0x0F; }
    bool TopDown() const { return (descriptor & 0x20) != 0; }
    bool RightToLeft() const { return (descriptor & 0x10) != 0; }
    bool RunLengthEncoded() const { return imageType >= 9 && imageType <= 11; }
    // Where the pixels start: after the header, the ID field and the colour map.
    std::size_t PixelOffset() const;
};

// Whether `file` could be a TGA: a header whose fields hold values the
// format knows (TGA has no signature of its own).
bool LooksLikeTga(std::span<const std::uint8_t> file);

// Throws PictureError when the file is too short for its header.
TgaHeader ReadTgaHeader(std::span<const std::uint8_t> file);

// Whether the file ends with the TGA 2.0 footer ("TRUEVISION-XFILE.").
bool HasTgaFooter(std::span<const std::uint8_t> file);

// Decodes a colour-mapped, true-colour or greyscale TGA, raw or run-length
// encoded, 8 to 32 bits, in any of the four orientations. A picture that
// declares no alpha bits is opaque, unless `alphaOfFourthByte`: then the
// fourth byte of 32-bit pixels is its alpha whatever the header says, as a
// game client takes it. Throws PictureError.
BgraPicture DecodeTga(std::span<const std::uint8_t> file, bool alphaOfFourthByte = false);

// The TGA a game client reads as it is: uncompressed true colour, 32 bits
// with 8 alpha bits, no ID field, rows bottom-up, then the TGA 2.0 footer.
std::vector<std::uint8_t> WriteTextureTga(const BgraPicture& picture);

}  // namespace quorvane
