/*
 * Implements the rules for .ozt, .ozb and .ozp containers. It maps kinds to extensions, puts a
 * picture behind a 4-byte head copied from its own first bytes and splits it off again, and turns
 * a TGA, BMP or PNG header into phrases saying what the client would misread. WhyClientMisreads
 * picks the check for each kind; for a BMP the malformation check must run first, because
 * WhyClientMisreadsBmp returns nothing for a malformed file. PictureInside tells a container by
 * its bytes, not its name, and JoinedReasons joins the phrases for messages.
 */
#include "generate/TextureContainer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "generate/OzjContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLimits.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"

namespace quorvane {
std::optional<ContainerKind> ContainerKindOfExtension(std::string_view extension) {
    // Lower-casing makes ".OZT" and ".Ozt" both Ozt; the dot is part of the comparison, so "ozt"
    // without one, or an empty string, gives nothing.
    const std::string lower = AsciiLowerCase(std::string(extension));
    if (lower == ".ozj") return ContainerKind::Ozj;
    if (lower == ".ozt") return ContainerKind::Ozt;
    if (lower == ".ozb") return ContainerKind::Ozb;
    if (lower == ".ozp") return ContainerKind::Ozp;
    return std::nullopt;
}

const char* ContainerExtension(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::Ozj: return ".ozj";
    case ContainerKind::Ozt: return ".ozt";
    case ContainerKind::Ozb: return ".ozb";
    case ContainerKind::Ozp: return ".ozp";
    }
    // Reached only for a value outside the enum.
    return "";
}

const char* PictureExtension(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::Ozj: return ".jpg";
    case ContainerKind::Ozt: return ".tga";
    case ContainerKind::Ozb: return ".bmp";
    case ContainerKind::Ozp: return ".png";
    }
    return "";
}

std::vector<std::uint8_t> WrapInTextureContainer(std::span<const std::uint8_t> picture) {
    // The head is the picture's own first 4 bytes, so a 10-byte picture gives a 14-byte container
    // whose bytes 0–3 and 4–7 are equal.
    if (picture.size() < kTextureHeadLength) throw std::invalid_argument("too short to be a picture file");
    std::vector<std::uint8_t> container(kTextureHeadLength + picture.size());
    std::copy_n(picture.begin(), kTextureHeadLength, container.begin());
    std::copy(picture.begin(), picture.end(), container.begin() + kTextureHeadLength);
    return container;
}

TextureContents ReadTextureContainer(std::span<const std::uint8_t> container) {
    // More than 8 bytes means at least 5 bytes of picture after the head, so the 4-byte comparison
    // below always stays inside the picture.
    if (container.size() <= 2 * kTextureHeadLength)
        throw std::invalid_argument("too short for a container: a 4-byte head and a picture file");
    TextureContents contents;
    contents.picture = container.subspan(kTextureHeadLength);
    // A mismatch is only reported in headMatches; the picture is still taken from offset 4.
    contents.headMatches = std::equal(container.begin(), container.begin() + kTextureHeadLength, contents.picture.begin());
    return contents;
}

std::vector<std::string> WhyClientMisreadsTga(std::span<const std::uint8_t> tga) {
    // A file that fails the signature test gets this one reason, and its header is never read.
    if (!LooksLikeTga(tga)) return {"it is not a TGA file"};
    const TgaHeader h = ReadTgaHeader(tga);
    std::vector<std::string> reasons;
    // The client takes the pixels at a fixed place: right after the header.
    if (h.idLength != 0)
        reasons.push_back("it has an image ID field of " + std::to_string(h.idLength) +
                          " bytes, which the client takes for pixels");
    if (h.colourMapType != 0) reasons.push_back("it has a colour map, which the client takes for pixels");
    if (h.RunLengthEncoded()) reasons.push_back("it is run-length encoded, which the client does not decode");
    // Masking bit 3 folds each run-length type onto its uncompressed one, so types 1 and 9 both
    // count as palette, and 3 and 11 as greyscale.
    if ((h.imageType & ~8) == 1) reasons.push_back("it has palette pixels, not true colour");
    if ((h.imageType & ~8) == 3) reasons.push_back("it is greyscale, not true colour");
    if (h.pixelBits != 32) reasons.push_back("it has " + std::to_string(h.pixelBits) + "-bit pixels; the client takes 32");
    if (h.TopDown()) reasons.push_back("its rows are stored top-down; the client takes them bottom-up");
    if (h.RightToLeft()) reasons.push_back("its rows run right to left");
    // Checked only when nothing else is wrong, since only then are the pixels 4 bytes each right
    // after the header; for example, 64×64 needs 16384 bytes after it.
    if (reasons.empty() && tga.size() - kTgaHeaderLength < std::size_t(h.width) * h.height * 4)
        reasons.push_back("its pixels are cut short");
    return reasons;
}

std::vector<std::string> TgaNotes(std::span<const std::uint8_t> tga) {
    if (!LooksLikeTga(tga)) return {};
    const TgaHeader h = ReadTgaHeader(tga);
    std::vector<std::string> notes;
    // The client uses the fourth byte as alpha either way, so this is a note and not a reason.
    if (h.pixelBits == 32 && h.AlphaBits() == 0)
        notes.push_back("it declares no alpha bits; the client takes the fourth byte of each pixel as alpha");
    if (!HasTgaFooter(tga)) notes.push_back("no TGA 2.0 footer (the client does not need one)");
    return notes;
}

std::optional<std::string> WhyBmpIsMalformed(std::span<const std::uint8_t> bmp) {
    if (!LooksLikeBmp(bmp)) return "it is not a BMP file";
    BmpHeader h;
    try {
        h = ReadBmpHeader(bmp);
    } catch (const PictureError&) {
        // A header that cannot even be read is reported like one that is cut short.
        return "it is cut short inside its header";
    }
    // The sizes of BITMAPCOREHEADER, and of BITMAPINFOHEADER to BITMAPV5HEADER.
    constexpr std::uint32_t kLargestHeader = 124;
    // A core header passes on its own size; any other header must lie between
    // BmpHeader::kInfoHeaderSize and 124 bytes.
    if (!h.CoreHeader() && (h.headerSize < BmpHeader::kInfoHeaderSize || h.headerSize > kLargestHeader))
        return "its header size is " + std::to_string(h.headerSize) + ", which no BMP has";
    constexpr std::size_t kFileHeaderSize = 14;
    // The 14-byte file header comes before the information header, so a 40-byte header needs a
    // file of at least 54 bytes.
    if (bmp.size() < kFileHeaderSize + std::size_t(h.headerSize)) return "it is cut short inside its header";
    if (h.width <= 0) return "its width is " + std::to_string(h.width);
    if (h.height == 0) return "its height is 0";
    if (h.bitCount == 0 || h.bitCount > 32) return "it has " + std::to_string(h.bitCount) + "-bit pixels";
    // Depths up to 8 bits name at most 2^bits palette colours: 256 at 8 bits, so declaring 300 is
    // refused. Deeper pixels skip the check.
    const std::uint64_t paletteSize = h.bitCount <= 8 ? std::uint64_t(1) << h.bitCount : 0;
    if (h.bitCount <= 8 && h.coloursUsed > paletteSize)
        return "it declares " + std::to_string(h.coloursUsed) + " palette colours, more than its " +
               std::to_string(h.bitCount) + "-bit pixels can name";
    if (h.pixelOffset < kFileHeaderSize + std::uint64_t(h.headerSize))
        return "its pixels would start at offset " + std::to_string(h.pixelOffset) + ", inside its headers";
    if (h.pixelOffset >= bmp.size()) return "its pixels are missing (they would start past the end of the file)";
    // Uncompressed rows are padded to 4 bytes (a BMP row is a whole number of
    // 32-bit words).
    constexpr std::uint32_t kBiRgb = 0;
    if (h.compression == kBiRgb) {
        // Bits per row rounded up to whole 32-bit words: width 10 at 24 bits is 240 bits, (240 +
        // 31) / 32 = 8 words, 32 bytes, 2 of them padding.
        const std::uint64_t rowBytes = (std::uint64_t(h.width) * h.bitCount + 31) / 32 * 4;
        // A negative height marks top-down rows; its magnitude is the row count.
        const std::uint64_t rows = h.TopDown() ? std::uint64_t(-h.height) : std::uint64_t(h.height);
        // Only uncompressed pixels have a length the header predicts, so compressed BMPs skip this
        // check.
        if (bmp.size() < h.pixelOffset + rowBytes * rows) return "its pixels are cut short";
    }
    return std::nullopt;
}

std::vector<std::string> WhyClientMisreadsBmp(std::span<const std::uint8_t> bmp) {
    // A malformed BMP gives no reasons here, so callers check WhyBmpIsMalformed first; after that
    // check, ReadBmpHeader on the next line has already succeeded once on the same bytes.
    if (WhyBmpIsMalformed(bmp)) return {};
    const BmpHeader h = ReadBmpHeader(bmp);
    // An OS/2 header ends the list with this single reason; no other field is looked at.
    if (h.CoreHeader()) return {"it has an OS/2 header, not a Windows one"};
    std::vector<std::string> reasons;
    if (h.compression != 0) reasons.push_back("it is compressed (method " + std::to_string(h.compression) + ")");
    if (h.bitCount != 8 && h.bitCount != 24)
        reasons.push_back("it has " + std::to_string(h.bitCount) + "-bit pixels, not 8 or 24");
    if (h.TopDown()) reasons.push_back("its rows are stored top-down");
    return reasons;
}

bool LooksLikePng(std::span<const std::uint8_t> file) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return file.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), file.begin());
}

std::vector<std::string> WhyClientMisreadsPng(std::span<const std::uint8_t> png) {
    if (!LooksLikePng(png)) return {"it is not a PNG file"};
    // The end chunk: length 0, "IEND" and its CRC, the file's last 12 bytes.
    static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // The file must have at least 45 bytes, and the end-chunk bytes must appear somewhere after
    // the 8-byte signature.
    if (png.size() < 8 + 25 + sizeof kEnd ||
        std::search(png.begin() + 8, png.end(), std::begin(kEnd), std::end(kEnd)) == png.end())
        return {"it is cut short (no end chunk)"};
    return {};
}

std::vector<std::string> WhyClientMisreads(ContainerKind kind, std::span<const std::uint8_t> picture) {
    switch (kind) {
    case ContainerKind::Ozt: return WhyClientMisreadsTga(picture);
    case ContainerKind::Ozb:
        if (const std::optional<std::string> malformed = WhyBmpIsMalformed(picture)) return {*malformed};
        return WhyClientMisreadsBmp(picture);
    case ContainerKind::Ozp: return WhyClientMisreadsPng(picture);
    // Nothing is checked for .ozj here; its JPEG rules are in WhyClientRefusesJpeg.
    case ContainerKind::Ozj: break;
    }
    return {};
}

std::span<const std::uint8_t> PictureInside(std::span<const std::uint8_t> file) {
    // A headed .ozj that ReadOzjTolerantly rejects is returned whole rather than failing.
    if (IsHeadedOzj(file)) {
        try {
            return ReadOzjTolerantly(file).jpeg;
        } catch (const std::invalid_argument&) {
            return file;
        }
    }
    // Taken as a container only when bytes 0–3 equal bytes 4–7 and what follows looks like a BMP,
    // TGA or PNG; a container with a mismatched head comes back whole.
    if (file.size() > 2 * kTextureHeadLength &&
        std::equal(file.begin(), file.begin() + kTextureHeadLength, file.begin() + kTextureHeadLength)) {
        const std::span<const std::uint8_t> inside = file.subspan(kTextureHeadLength);
        if (LooksLikeBmp(inside) || LooksLikeTga(inside) || LooksLikePng(inside)) return inside;
    }
    return file;
}

std::string JoinedReasons(const std::vector<std::string>& reasons) {
    std::string text;
    // The separator goes only between phrases, so an empty list gives an empty string.
    for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
    return text;
}

}  // namespace quorvane
