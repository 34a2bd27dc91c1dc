#include "generate/TextureContainer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "generate/OzjContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

}  // namespace

std::optional<ContainerKind> ContainerKindOfExtension(std::string_view extension) {
    const std::string lower = AsciiLowerCase(std::string(extension));
    if (lower == ".ozj") return ContainerKind::Ozj;
    if (lower == ".ozt") return ContainerKind::Ozt;
    if (lower == ".ozb") return ContainerKind::Ozb;
    return std::nullopt;
}

const char* ContainerExtension(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::Ozj: return ".ozj";
    case ContainerKind::Ozt: return ".ozt";
    case ContainerKind::Ozb: return ".ozb";
    }
    return "";
}

const char* PictureExtension(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::Ozj: return ".jpg";
    case ContainerKind::Ozt: return ".tga";
    case ContainerKind::Ozb: return ".bmp";
    }
    return "";
}

std::vector<std::uint8_t> WrapInTextureContainer(std::span<const std::uint8_t> picture) {
    if (picture.size() < kTextureHeadLength) throw std::invalid_argument("too short to be a picture file");
    std::vector<std::uint8_t> container(kTextureHeadLength + picture.size());
    std::copy_n(picture.begin(), kTextureHeadLength, container.begin());
    std::copy(picture.begin(), picture.end(), container.begin() + kTextureHeadLength);
    return container;
}

TextureContents ReadTextureContainer(std::span<const std::uint8_t> container) {
    if (container.size() <= 2 * kTextureHeadLength)
        throw std::invalid_argument("too short for a container: a 4-byte head and a picture file");
    TextureContents contents;
    contents.picture = container.subspan(kTextureHeadLength);
    contents.headMatches = std::equal(container.begin(), container.begin() + kTextureHeadLength, contents.picture.begin());
    return contents;
}

std::vector<std::string> WhyClientMisreadsTga(std::span<const std::uint8_t> tga) {
    if (!LooksLikeTga(tga)) return {"it is not a TGA file"};
    const TgaHeader h = ReadTgaHeader(tga);
    std::vector<std::string> reasons;
    // The client takes the pixels at a fixed place: right after the header.
    if (h.idLength != 0)
        reasons.push_back("it has an image ID field of " + std::to_string(h.idLength) +
                          " bytes, which the client takes for pixels");
    if (h.colourMapType != 0) reasons.push_back("it has a colour map, which the client takes for pixels");
    if (h.RunLengthEncoded()) reasons.push_back("it is run-length encoded, which the client does not decode");
    if ((h.imageType & ~8) == 1) reasons.push_back("it has palette pixels, not true colour");
    if ((h.imageType & ~8) == 3) reasons.push_back("it is greyscale, not true colour");
    if (h.pixelBits != 32) reasons.push_back("it has " + std::to_string(h.pixelBits) + "-bit pixels; the client takes 32");
    if (h.TopDown()) reasons.push_back("its rows are stored top-down; the client takes them bottom-up");
    if (h.RightToLeft()) reasons.push_back("its rows run right to left");
    if (reasons.empty() && tga.size() - kTgaHeaderLength < std::size_t(h.width) * h.height * 4)
        reasons.push_back("its pixels are cut short");
    return reasons;
}

std::vector<std::string> TgaNotes(std::span<const std::uint8_t> tga) {
    if (!LooksLikeTga(tga)) return {};
    const TgaHeader h = ReadTgaHeader(tga);
    std::vector<std::string> notes;
    if (h.pixelBits == 32 && h.AlphaBits() == 0)
        notes.push_back("it declares no alpha bits; the client takes the fourth byte of each pixel as alpha");
    if (!HasTgaFooter(tga)) notes.push_back("no TGA 2.0 footer (the client does not need one)");
    return notes;
}

std::vector<std::string> WhyClientMisreadsBmp(std::span<const std::uint8_t> bmp) {
    if (!LooksLikeBmp(bmp) || bmp.size() < 54) return {"it is not a BMP file"};
    std::vector<std::string> reasons;
    const std::uint32_t headerSize = Le32(bmp, 14);
    if (headerSize < 40) {
        reasons.push_back("it has an OS/2 header, not a Windows one");
        return reasons;
    }
    const int bits = bmp[28] | bmp[29] << 8;
    const std::uint32_t compression = Le32(bmp, 30);
    const auto height = static_cast<std::int32_t>(Le32(bmp, 22));
    if (compression != 0) reasons.push_back("it is compressed (method " + std::to_string(compression) + ")");
    if (bits != 8 && bits != 24) reasons.push_back("it has " + std::to_string(bits) + "-bit pixels, not 8 or 24");
    if (height < 0) reasons.push_back("its rows are stored top-down");
    // Uncompressed rows are padded to 4 bytes (a BMP row is a whole number
    // of 32-bit words), from the offset at byte 10.
    const auto width = static_cast<std::int32_t>(Le32(bmp, 18));
    if (reasons.empty() && width > 0) {
        const std::uint64_t rowBytes = (std::uint64_t(width) * bits + 31) / 32 * 4;
        const std::uint64_t pixelsEnd = Le32(bmp, 10) + rowBytes * std::uint64_t(height);
        if (bmp.size() < pixelsEnd) reasons.push_back("its pixels are cut short");
    }
    return reasons;
}

std::span<const std::uint8_t> PictureInside(std::span<const std::uint8_t> file) {
    if (IsHeadedOzj(file)) {
        try {
            return ReadOzjTolerantly(file).jpeg;
        } catch (const std::invalid_argument&) {
            return file;
        }
    }
    if (file.size() > 2 * kTextureHeadLength &&
        std::equal(file.begin(), file.begin() + kTextureHeadLength, file.begin() + kTextureHeadLength)) {
        const std::span<const std::uint8_t> inside = file.subspan(kTextureHeadLength);
        if (LooksLikeBmp(inside) || LooksLikeTga(inside)) return inside;
    }
    return file;
}

std::string JoinedReasons(const std::vector<std::string>& reasons) {
    std::string text;
    for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
    return text;
}

}  // namespace quorvane
