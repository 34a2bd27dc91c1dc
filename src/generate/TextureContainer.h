// The game's texture containers beside .ozj: .ozt holds a TGA, .ozb a BMP
// and .ozp (of later clients) a PNG, each behind a 4-byte head that is a copy
// of the picture file's first 4 bytes; the client skips the head. The client reads an .ozt by fixed offsets (width at byte 16,
// height at 18, bits per pixel at 20, which must be 32, then the pixels from
// byte 22, rows bottom-up, blue-green-red-alpha), whatever the TGA's other
// header fields say; so only one form of TGA shows as it should.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr std::size_t kTextureHeadLength = 4;  // Kept: the client reads the picture at offset 4

enum class ContainerKind {
    Ozj,  // a JPEG
    Ozt,  // a TGA
    Ozb,  // a BMP
    Ozp,  // a PNG
};

inline constexpr ContainerKind kContainerKinds[] = {ContainerKind::Ozj, ContainerKind::Ozt, ContainerKind::Ozb,
                                                    ContainerKind::Ozp};

// The kind a file name's extension names (in any letter case), or nothing.
std::optional<ContainerKind> ContainerKindOfExtension(std::string_view extension);
// ".ozj", ".ozt", ".ozb" or ".ozp".
const char* ContainerExtension(ContainerKind kind);
// The extension of the picture file inside: ".jpg", ".tga", ".bmp" or ".png".
const char* PictureExtension(ContainerKind kind);

// The head and the picture file: for .ozt, .ozb and .ozp. Throws
// std::invalid_argument when the picture is shorter than the head.
std::vector<std::uint8_t> WrapInTextureContainer(std::span<const std::uint8_t> picture);

struct TextureContents {
    std::span<const std::uint8_t> picture;  // the file after the head
    bool headMatches = false;              // the head is a copy of its first bytes
};
// Throws std::invalid_argument when the container is too short to hold a head and a picture.
TextureContents ReadTextureContainer(std::span<const std::uint8_t> container);

// What a game client misreads in a TGA, each in words (empty: it shows as it
// should): an ID field, a colour map, another image type or depth than
// uncompressed 32-bit true colour, rows top-down or right to left, pixels cut
// short.
std::vector<std::string> WhyClientMisreadsTga(std::span<const std::uint8_t> tga);

// What is unusual in a TGA the client reads well, each in words.
std::vector<std::string> TgaNotes(std::span<const std::uint8_t> tga);

// Why a BMP is no picture at all, to the client or anyone: not a BMP, a
// header size no BMP has, no width or height, more palette entries than its
// depth allows, pixels that start inside the headers or are cut short.
// Nothing for a well-formed BMP.
std::optional<std::string> WhyBmpIsMalformed(std::span<const std::uint8_t> bmp);

// What a game client cannot take in a well-formed BMP, each in words:
// anything but an uncompressed, bottom-up, 8-bit palette or 24-bit picture
// with a Windows information header.
std::vector<std::string> WhyClientMisreadsBmp(std::span<const std::uint8_t> bmp);

bool LooksLikePng(std::span<const std::uint8_t> file);

// What a game client cannot take in a PNG: not a PNG, or cut short (no end
// chunk).
std::vector<std::string> WhyClientMisreadsPng(std::span<const std::uint8_t> png);

// The picture rule of a texture container's kind (not .ozj): the TGA, BMP
// or PNG reasons above, a malformed BMP among them.
std::vector<std::string> WhyClientMisreads(ContainerKind kind, std::span<const std::uint8_t> picture);

// The picture file inside `file` when it is a container of any kind, told by
// its content (an .ozj in the game's layout, an .ozt or .ozb behind its
// head); otherwise `file` itself.
std::span<const std::uint8_t> PictureInside(std::span<const std::uint8_t> file);

// The words of a problem list, joined with "; ".
std::string JoinedReasons(const std::vector<std::string>& reasons);

}  // namespace quorvane
