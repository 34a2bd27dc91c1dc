// qvn info PICTURE...: what a picture's header says, without decoding it.
// The header reader gives the format and depth; the sizes are read here at
// their full width (the reader keeps 16 signed bits, which turns sides of
// 32,768 and more negative), and the formats qvn decodes beyond the reader's
// (WebP, every JPEG coding process) are recognised as well, and so are the
// game's containers of either layout, by the JPEG inside.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Qvn.h"
#include "generate/OzjContainer.h"
#include "generate/TextureContainer.h"
#include "imaging/JpegFrame.h"
#include "imaging/TgaFormat.h"
#include "imaging/clsImage.h"
#include "platform/FileSystem.h"
#include "platform/NumberedError.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

struct PictureHeader {
    std::string format;
    std::int64_t width = 0, height = 0;
    int depth = 0;
};

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Has(std::size_t end) const { return end <= bytes_.size(); }
    std::uint32_t At(std::size_t i) const { return Has(i + 1) ? bytes_[i] : 0; }
    std::uint32_t Le16(std::size_t i) const { return At(i) | At(i + 1) << 8; }
    std::uint32_t Le24(std::size_t i) const { return Le16(i) | At(i + 2) << 16; }
    std::uint32_t Le32(std::size_t i) const { return Le16(i) | Le16(i + 2) << 16; }
    std::uint32_t Be16(std::size_t i) const { return At(i) << 8 | At(i + 1); }
    std::uint32_t Be32(std::size_t i) const { return Be16(i) << 16 | Be16(i + 2); }
    bool Tag(std::size_t i, std::string_view tag) const {
        for (std::size_t k = 0; k < tag.size(); ++k)
            if (At(i + k) != static_cast<unsigned char>(tag[k])) return false;
        return Has(i + tag.size());
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// WebP container (RIFF): the lossy, lossless or extended header's canvas.
std::optional<PictureHeader> ReadWebpHeader(const Bytes& b) {
    if (!b.Tag(0, "RIFF") || !b.Tag(8, "WEBP") || !b.Has(30)) return std::nullopt;
    PictureHeader header{"WebP", 0, 0, 24};
    if (b.Tag(12, "VP8 ")) {  // key frame: start code at 23, 14-bit sizes at 26 and 28
        header.width = b.Le16(26) & 0x3FFF, header.height = b.Le16(28) & 0x3FFF;
    } else if (b.Tag(12, "VP8L") && b.At(20) == 0x2F) {  // 14 bits each, minus one, then the alpha bit
        const std::uint32_t bits = b.Le32(21);
        header.width = (bits & 0x3FFF) + 1, header.height = (bits >> 14 & 0x3FFF) + 1;
        if (bits >> 28 & 1) header.depth = 32;
    } else if (b.Tag(12, "VP8X")) {  // 24-bit sizes minus one; flag 0x10: alpha
        header.width = b.Le24(24) + 1, header.height = b.Le24(27) + 1;
        if (b.At(20) & 0x10) header.depth = 32;
    } else {
        return std::nullopt;
    }
    return header;
}

// The JPEG frame of `jpeg` (any coding process) as a header.
std::optional<PictureHeader> ReadJpegHeader(std::span<const std::uint8_t> jpeg, const std::string& wrapping = {}) {
    try {
        const JpegFrame frame = ReadJpegFrame(jpeg);
        return PictureHeader{"JPEG (" + CodingProcessName(frame.marker) + ")" + wrapping, frame.X, frame.Y,
                             frame.P * frame.Nf};
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Whether `bytes` are a container in the game's own layout: a JPEG at offset
// 24 whose first 24 bytes are the head.
bool IsHeadedContainer(std::span<const std::uint8_t> bytes) {
    return bytes.size() > 2 * kOzjHeadLength && bytes[24] == 0xFF && bytes[25] == 0xD8 && bytes[26] == 0xFF &&
           std::equal(bytes.begin(), bytes.begin() + kOzjHeadLength, bytes.begin() + kOzjHeadLength);
}

PictureHeader HeaderOfBytes(std::span<const std::uint8_t> bytes, const std::string& extension);

PictureHeader ReadHeader(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    std::string extension = PathText(file.extension());
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    try {
        return HeaderOfBytes(bytes, extension);
    } catch (const std::invalid_argument& notContainer) {
        throw FileError(file, notContainer.what());
    }
}

PictureHeader HeaderOfBytes(std::span<const std::uint8_t> bytes, const std::string& extension) {
    // A texture container: the TGA or BMP inside.
    if (const std::optional<ContainerKind> kind = ContainerKindOfExtension(extension);
        kind && *kind != ContainerKind::Ozj) {
        const TextureContents contents = ReadTextureContainer(bytes);
        PictureHeader inside = HeaderOfBytes(contents.picture, PictureExtension(*kind));
        if (!inside.format.empty())
            inside.format += std::string(" in an ") + ContainerExtension(*kind) + " container" +
                             (contents.headMatches ? "" : " (its head is not a copy of the picture's first bytes)");
        return inside;
    }
    if (LooksLikeTga(bytes)) {
        const TgaHeader tga = ReadTgaHeader(bytes);
        std::string format = "TGA (";
        switch (tga.imageType & ~8) {
        case 1: format += "palette"; break;
        case 3: format += "greyscale"; break;
        default: format += "true colour"; break;
        }
        if (tga.RunLengthEncoded()) format += ", run-length encoded";
        if (tga.AlphaBits() > 0) format += ", " + std::to_string(tga.AlphaBits()) + " alpha bits";
        if (tga.TopDown()) format += ", top-down";
        return {format + ")", tga.width, tga.height, tga.pixelBits};
    }
    // A game container (as make, check and unwrap read it): the JPEG inside.
    if (extension == ".ozj" || IsHeadedContainer(bytes)) {
        try {
            const OzjContents contents = ReadOzjTolerantly(bytes);
            const std::string wrapping = std::string(" in an .ozj container (") + DescribeOzjLayout(contents.layout) +
                                         (contents.complete ? ")" : ", cut short)");
            if (auto header = ReadJpegHeader(contents.jpeg, wrapping)) return *header;
        } catch (const std::invalid_argument&) {
            if (extension == ".ozj") throw;
        }
    }
    const Bytes b(bytes);
    if (auto webp = ReadWebpHeader(b)) return *webp;

    clsImage reader;
    reader.ReadImageInfo(bytes);
    PictureHeader header{"", reader.Width(), reader.Height(), reader.Depth()};
    switch (reader.ImageType()) {
    case clsImage::kPng: header.format = "PNG", header.width = b.Be32(16), header.height = b.Be32(20); break;
    case clsImage::kGif: header.format = "GIF", header.width = b.Le16(6), header.height = b.Le16(8); break;
    case clsImage::kBmp:
        header.format = "BMP";
        if (b.Le32(14) == 12) {  // OS/2 core header: 16-bit sizes
            header.width = b.Le16(18), header.height = b.Le16(20);
        } else {  // a negative height is a top-down bitmap
            header.width = static_cast<std::int32_t>(b.Le32(18));
            header.height = std::abs(std::int64_t(static_cast<std::int32_t>(b.Le32(22))));
        }
        break;
    case clsImage::kPcx:
        header.format = "PCX";
        header.width = std::int64_t(b.Le16(8)) - b.Le16(4) + 1, header.height = std::int64_t(b.Le16(10)) - b.Le16(6) + 1;
        break;
    case clsImage::kTiff:  // SHORT sizes are unsigned
        header.format = "TIFF";
        if (header.width < 0) header.width += 0x10000;
        if (header.height < 0) header.height += 0x10000;
        break;
    default: break;
    }
    if (!header.format.empty()) return header;
    // Any JPEG coding process, as the picture loader takes it.
    const std::size_t start = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 ? 0 : bytes.size();
    if (auto jpeg = ReadJpegHeader(std::span(bytes).subspan(start))) return *jpeg;
    if (reader.ImageType() == clsImage::kJpeg) return {"JPEG", reader.Width() & 0xFFFF, reader.Height() & 0xFFFF, reader.Depth()};
    return {};
}

// What a numbered error of the header reader says about the file.
std::string HeaderProblem(const NumberedError& error) {
    switch (error.number()) {
    case kErrorSubscriptOutOfRange:
        return "the file ends inside its header (too short, or a header offset points past its end)";
    case kErrorOverflow: return "a value in its header is out of range";
    default: return error.what();
    }
}

}  // namespace

int InfoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) throw UsageError("info takes one or more pictures");
    int status = kExitOk;
    for (const std::string& arg : args) {
        if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + arg);
        const fs::path file = PathFromUtf8(arg);
        try {
            const PictureHeader header = ReadHeader(file);
            if (header.format.empty()) throw FileError(file, "not a picture in a known format");
            if (header.width <= 0 || header.height <= 0) throw FileError(file, "its header gives no usable size");
            out << PathText(file) << ": " << header.format << ", " << header.width << "x" << header.height << ", "
                << header.depth << " bits, " << fs::file_size(file) << " bytes\n";
        } catch (const FileError& failure) {
            err << "qvn: " << failure.what() << "\n";
            status = kExitFailed;
        } catch (const NumberedError& error) {
            err << "qvn: " << PathText(file) << ": " << HeaderProblem(error) << "\n";
            status = kExitFailed;
        }
    }
    return status;
}

}  // namespace quorvane
