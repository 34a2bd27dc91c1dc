// qvn info PICTURE...: what a picture's header says, without decoding it,
// read by the readers the picture loader goes by: the header reader
// (clsImage) with its sizes at their full width, the JPEG frame reader for
// every coding process, the TGA header reader, and the game's containers of
// either layout by the picture inside.
#include <algorithm>
#include <cctype>
#include <cstdint>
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

// The name info gives each format the header reader knows.
const char* FormatName(std::int32_t imageType) {
    switch (imageType) {
    case clsImage::kPng: return "PNG";
    case clsImage::kGif: return "GIF";
    case clsImage::kBmp: return "BMP";
    case clsImage::kPcx: return "PCX";
    case clsImage::kTiff: return "TIFF";
    case clsImage::kWebp: return "WebP";
    case clsImage::kJpeg: return "JPEG";
    default: return "";
    }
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

PictureHeader HeaderOfBytes(std::span<const std::uint8_t> bytes, const std::string& extension);

PictureHeader ReadHeader(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    try {
        return HeaderOfBytes(bytes, LowerCaseExtension(file));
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
    if (extension == ".ozj" || IsHeadedOzj(bytes)) {
        try {
            const OzjContents contents = ReadOzjTolerantly(bytes);
            const std::string wrapping = std::string(" in an .ozj container (") + DescribeOzjLayout(contents.layout) +
                                         (contents.complete ? ")" : ", cut short)");
            if (auto header = ReadJpegHeader(contents.jpeg, wrapping)) return *header;
        } catch (const std::invalid_argument&) {
            if (extension == ".ozj") throw;
        }
    }
    clsImage reader;
    reader.ReadImageInfo(bytes);
    const std::int32_t type = reader.ImageType();
    // Any JPEG coding process, as the picture loader takes it; the header
    // reader knows the frames of the first four.
    if (type == clsImage::kUnknown || type == clsImage::kJpeg) {
        const std::size_t start = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 ? 0 : bytes.size();
        if (auto jpeg = ReadJpegHeader(std::span(bytes).subspan(start))) return *jpeg;
    }
    if (type == clsImage::kUnknown) return {};
    return {FormatName(type), reader.FullWidth(), reader.FullHeight(), reader.Depth()};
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
