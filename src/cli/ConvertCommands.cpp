// qvn wrap and qvn unwrap: picture files into the game's containers and back,
// for every container kind (.ozj a JPEG, .ozt a TGA, .ozb a BMP).
#include <cctype>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ConvertFolder.h"
#include "cli/Qvn.h"
#include "generate/OzjContainer.h"
#include "generate/TextureContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/JpegCheck.h"
#include "imaging/JpegEnd.h"
#include "imaging/JpegFrame.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// A file of that name under another letter case is the file, as on the game
// client's Windows file system: it is replaced under its own name.
fs::path OutputPathFor(const fs::path& input, const std::optional<fs::path>& folder, std::string_view extension) {
    fs::path name = input.filename();
    name.replace_extension(fs::path(extension));
    const fs::path parent = folder ? *folder : input.parent_path();
    const std::optional<fs::path> found = FindIgnoringCase(parent.empty() ? fs::path(".") : parent, PathText(name));
    return parent / (found ? found->filename() : name);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// One command's conversion: the extension of each input's output, and the
// output made of the input's bytes (std::invalid_argument or PictureError
// when it cannot be made).
struct Conversion {
    std::function<std::string(const fs::path& input)> extension;
    std::function<Converted(const fs::path& input, std::span<const std::uint8_t> bytes)> convert;
};

// The outputs that already exist and would be replaced, by folder.
std::map<fs::path, std::vector<fs::path>> OutputsToReplace(const std::vector<std::string>& inputs,
                                                           const std::optional<fs::path>& outputFolder,
                                                           const Conversion& conversion) {
    std::map<fs::path, std::vector<fs::path>> byFolder;
    for (const std::string& argument : inputs) {
        const fs::path input = PathFromUtf8(argument);
        const fs::path output = OutputPathFor(input, outputFolder, conversion.extension(input));
        std::error_code error;
        if (SameFile(input, output) || !fs::is_regular_file(output, error)) continue;
        const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
        byFolder[folder].push_back(output.filename());
    }
    return byFolder;
}

// What a conversion does with an output that already exists.
enum class Existing {
    BackUp,              // back it up first, unless --no-backup (game files)
    RefuseUnlessForced,  // leave it and report, unless --force (the user's own files)
};

// Converts every input to its output; a failure is reported and the next input
// is still converted. A backup that fails stops the command before it
// replaces anything.
int ConvertEach(const Options& parsed, const Conversion& conversion, Existing existing, std::ostream& out,
                std::ostream& err) {
    const bool backUp = existing == Existing::BackUp;
    if (parsed.positional.empty()) throw UsageError("no input file given");
    std::optional<fs::path> outputFolder;
    if (parsed.output) outputFolder = OutputFolder(*parsed.output);
    if (backUp) {
        // Game files are replaced only as regular files: anything else under
        // their names is found before any is replaced.
        std::string refused;
        for (const std::string& argument : parsed.positional) {
            const fs::path input = PathFromUtf8(argument);
            const fs::path output = OutputPathFor(input, outputFolder, conversion.extension(input));
            std::error_code error;
            const fs::file_status status = fs::symlink_status(output, error);
            if (fs::exists(status) && !fs::is_regular_file(status))
                refused += (refused.empty() ? "" : ", ") + PathText(output) + " is " + EntryKind(output);
        }
        if (!refused.empty()) {
            err << "qvn: nothing was replaced: " << refused << "; game files are replaced only as regular files\n";
            return kExitFailed;
        }
    }
    std::deque<CommandBackup> backups;  // never moved: each guards itself against a stop
    if (backUp && !parsed.noBackup)
        for (const auto& [folder, names] : OutputsToReplace(parsed.positional, outputFolder, conversion))
            if (!backups.emplace_back(folder, names, err).made()) return kExitFailed;
    int status = kExitOk;
    for (const std::string& argument : parsed.positional) {
        const fs::path input = PathFromUtf8(argument);
        const fs::path output = OutputPathFor(input, outputFolder, conversion.extension(input));
        try {
            if (SameFile(input, output)) throw FileError(input, "would be replaced by its own output");
            std::error_code error;
            if (!backUp && !parsed.force && fs::exists(fs::symlink_status(output, error)))
                throw FileError(output, "already exists; --force replaces it");
            const std::vector<std::uint8_t> bytes = ReadWholeFile(input);
            Converted converted;
            try {
                converted = conversion.convert(input, bytes);
            } catch (const std::invalid_argument& badContent) {
                throw FileError(input, badContent.what());
            } catch (const PictureError& badPicture) {
                throw FileError(input, badPicture.what());
            }
            WriteFileReplacing(output, converted.bytes);
            out << PathText(output);
            if (!converted.note.empty()) out << "  (" << converted.note << ")";
            out << "\n";
        } catch (const FileError& failure) {
            err << "qvn: " << failure.what() << "\n";
            status = kExitFailed;
        }
    }
    for (CommandBackup& backup : backups) backup.Report(err);
    return status;
}

// Why no client is known to load `jpeg`, or nothing. Progressive and
// greyscale JPEGs load: a client's own data holds both.
std::optional<std::string> WhyClientsRefuse(std::span<const std::uint8_t> jpeg) {
    if (!JpegStreamEnd(jpeg)) return std::string("it is cut short or damaged (no end-of-image marker)");
    JpegFrame frame;
    try {
        frame = ReadJpegFrame(jpeg);
    } catch (const std::invalid_argument& unreadable) {
        return std::string("its frame header cannot be read: ") + unreadable.what();
    }
    // T.81 Table B.1: SOF0 to SOF2 are the sequential and progressive
    // Huffman processes; the rest are lossless, hierarchical or arithmetic-coded.
    if (frame.marker > 0xC2) {
        const std::string process = CodingProcessName(frame.marker);
        return std::string("it is ") + (std::string_view("aeiou").find(process[0]) != std::string::npos ? "an " : "a ") +
               process + " JPEG";
    }
    if (frame.P != 8) return "it has " + std::to_string(frame.P) + "-bit samples";
    if (frame.Nf != 1 && frame.Nf != 3)
        return "it has " + std::to_string(frame.Nf) + " components" + (frame.Nf == 4 ? " (CMYK)" : "");
    if (const std::string damage = FindJpegDamage(jpeg); !damage.empty()) return "it is damaged: " + damage;
    return std::nullopt;
}

// The container kind a picture file goes into: JPEG into .ozj, BMP into
// .ozb, TGA and every other picture (with its transparency) into .ozt.
ContainerKind KindForPicture(const fs::path& input) {
    const std::string extension = LowerCaseExtension(input);
    if (extension == ".jpg" || extension == ".jpeg") return ContainerKind::Ozj;
    if (extension == ".bmp") return ContainerKind::Ozb;
    return ContainerKind::Ozt;
}

// The container kind of a container file by its extension.
// Kept: any other name is taken as an .ozj, as unwrap took every file before
// it knew .ozt and .ozb.
ContainerKind KindOfContainer(const fs::path& input) {
    return ContainerKindOfExtension(PathText(input.extension())).value_or(ContainerKind::Ozj);
}

// Wraps `bytes`, the picture file `input`, into a new container of `kind`,
// refusing what the client would not show as it should unless --fix or
// --force. A JPEG, TGA or BMP goes in as it is (or fixed); any other picture
// is written in the client's form of the kind: a TGA with its transparency,
// a 24-bit BMP. A JPEG is never encoded from another picture: that would
// lose quality the user did not ask to lose.
Converted WrapPicture(const fs::path& input, std::span<const std::uint8_t> bytes, ContainerKind kind,
                      const Options& parsed) {
    const std::string extension = LowerCaseExtension(input);
    const bool ownFormat = extension == PictureExtension(kind) || (kind == ContainerKind::Ozj && extension == ".jpeg");
    switch (kind) {
    case ContainerKind::Ozj:
        if (!ownFormat)
            throw std::invalid_argument("its container is an .ozj, which holds a JPEG, and qvn does not encode a " +
                                        extension.substr(std::min<std::size_t>(1, extension.size())) +
                                        " into a JPEG; edit the .jpg that unwrap writes without --to png");
        if (!parsed.force)
            if (const std::optional<std::string> why = WhyClientsRefuse(bytes))
                throw std::invalid_argument("no game client is known to load this JPEG: " + *why +
                                            "; --force wraps it anyway");
        return {WrapJpegInOzj(bytes), {}};
    case ContainerKind::Ozb: {
        if (!ownFormat)
            return {WrapInTextureContainer(WriteBmp24(DecodePicture(bytes))), "written as a 24-bit BMP"};
        const std::vector<std::string> misread = WhyClientMisreadsBmp(bytes);
        if (misread.empty() || parsed.force) return {WrapInTextureContainer(bytes), {}};
        if (!parsed.fix)
            throw std::invalid_argument("the game client cannot take this BMP: " + JoinedReasons(misread) +
                                        "; --fix rewrites it as a 24-bit BMP");
        const BmpFile fixed = WriteBmp24(ReadBmp(bytes));
        return {WrapInTextureContainer(fixed), "rewritten as a 24-bit BMP: " + JoinedReasons(misread)};
    }
    case ContainerKind::Ozt:
        if (ownFormat) {
            const std::vector<std::string> misread = WhyClientMisreadsTga(bytes);
            if (misread.empty() || parsed.force) return {WrapInTextureContainer(bytes), JoinedReasons(TgaNotes(bytes))};
            if (!parsed.fix)
                throw std::invalid_argument("the game client misreads this TGA: " + JoinedReasons(misread) +
                                            "; --fix rewrites it in the form the client reads");
            return {WrapInTextureContainer(WriteTextureTga(DecodeTga(bytes))),
                    "rewritten in the form the client reads: " + JoinedReasons(misread)};
        }
        // Any other picture: in the form the client reads, with its transparency.
        return {WrapInTextureContainer(WriteTextureTga(DecodePictureWithAlpha(bytes))), {}};
    }
    throw std::invalid_argument("no container kind for this file");
}

bool SamePixels(const DibBitmap& a, const DibBitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (std::int32_t y = 0; y < a.height(); ++y)
        for (std::int32_t x = 0; x < a.width(); ++x) {
            const Rgb p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            if (p.red != q.red || p.green != q.green || p.blue != q.blue) return false;
        }
    return true;
}

// Whether the container `existing` of `kind` already holds the picture file
// `bytes`: the same bytes for a picture of the container's own format, the
// same pixels (and transparency) for another, such as the PNG unwrap --to png
// wrote of it. A container that cannot be read holds no picture.
bool HoldsPicture(std::span<const std::uint8_t> existing, ContainerKind kind, const fs::path& input,
                  std::span<const std::uint8_t> bytes) {
    const std::string extension = LowerCaseExtension(input);
    try {
        if (kind == ContainerKind::Ozj) {
            const std::span<const std::uint8_t> jpeg = ReadWholeOzj(existing).jpeg;
            if (extension == ".jpg" || extension == ".jpeg") return std::ranges::equal(jpeg, bytes);
            return SamePixels(DecodePicture(jpeg), DecodePicture(bytes));
        }
        const std::span<const std::uint8_t> picture = ReadTextureContainer(existing).picture;
        if (extension == PictureExtension(kind)) return std::ranges::equal(picture, bytes);
        if (kind == ContainerKind::Ozb) return SamePixels(ReadBmp(picture), DecodePicture(bytes));
        const BgraPicture inside = DecodeTga(picture, true), edited = DecodePictureWithAlpha(bytes);
        return inside.width == edited.width && inside.height == edited.height && inside.bgra == edited.bgra;
    } catch (const std::exception&) {  // std::invalid_argument, PictureError: nothing to compare with
        return false;
    }
}

// `made`, a new container of `kind`, in the layout of `existing`, the
// container it replaces: a client's .ozj without a trailer stays without
// one, ours keeps its 24 zero bytes. What cannot stay as it was is noted.
Converted InLayoutOf(Converted made, std::span<const std::uint8_t> existing, ContainerKind kind) {
    std::string note;
    try {
        if (kind == ContainerKind::Ozj) {
            const OzjContents old = ReadOzjTolerantly(existing);
            const std::size_t oldEnd = static_cast<std::size_t>(old.jpeg.data() - existing.data()) + old.jpeg.size();
            made.bytes.resize(made.bytes.size() - kOzjTailLength);
            made.bytes.insert(made.bytes.end(), existing.begin() + oldEnd, existing.end());
            if (old.layout == OzjLayout::Bare)
                note = "written with the 24-byte head the client reads it by; the old container had none";
        } else if (!ReadTextureContainer(existing).headMatches) {
            note = "its head is now a copy of the picture's first 4 bytes; the old one was not";
        }
    } catch (const std::invalid_argument&) {
        note = std::string("the old container held no ") + (kind == ContainerKind::Ozj ? "JPEG" : "picture") +
               "; written as a new one";
    }
    if (!note.empty()) made.note = made.note.empty() ? note : made.note + "; " + note;
    return made;
}

// The folder among the positional arguments, when there is one: a folder is
// converted alone, with -o naming where its tree goes.
std::optional<fs::path> FolderArgument(const Options& parsed, const char* usage) {
    std::optional<fs::path> folder;
    for (const std::string& argument : parsed.positional) {
        std::error_code error;
        if (fs::is_directory(PathFromUtf8(argument), error)) folder = PathFromUtf8(argument);
    }
    if (!folder) return std::nullopt;
    if (parsed.positional.size() != 1) throw UsageError(std::string("a folder is converted alone: ") + usage);
    if (!parsed.output) throw UsageError(std::string("a folder needs -o, the folder its tree goes into: ") + usage);
    return folder;
}

}  // namespace

int WrapCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed = ParseOptions(args, kOutputOption | kForceOption | kNoBackupOption | kFixOption);
    if (const std::optional<fs::path> pictures = FolderArgument(parsed, "qvn wrap FOLDER -o CLIENT-FOLDER")) {
        const WrapOne wrapBack = [&](const fs::path& input, std::span<const std::uint8_t> bytes, ContainerKind kind,
                                     const std::optional<std::vector<std::uint8_t>>& existing) -> std::optional<Converted> {
            if (existing && HoldsPicture(*existing, kind, input, bytes)) return std::nullopt;
            Converted made = WrapPicture(input, bytes, kind, parsed);
            if (existing) return InLayoutOf(std::move(made), *existing, kind);
            return made;
        };
        return WrapFolder(*pictures, OutputFolder(*parsed.output), {.backUp = !parsed.noBackup}, wrapBack, out, err);
    }
    Conversion wrap;
    wrap.extension = [](const fs::path& input) { return std::string(ContainerExtension(KindForPicture(input))); };
    wrap.convert = [&](const fs::path& input, std::span<const std::uint8_t> bytes) -> Converted {
        return WrapPicture(input, bytes, KindForPicture(input), parsed);
    };
    return ConvertEach(parsed, wrap, Existing::BackUp, out, err);
}

// Takes containers of every kind, and .ozj in both layouts; says which
// layout each .ozj had.
int UnwrapCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed = ParseOptions(args, kOutputOption | kForceOption | kToOption);
    if (parsed.to && AsciiLowerCase(*parsed.to) != "png") throw UsageError("--to takes png, not " + *parsed.to);
    const bool png = parsed.to.has_value();
    Conversion unwrap;
    unwrap.extension = [png](const fs::path& input) {
        return std::string(png ? ".png" : PictureExtension(KindOfContainer(input)));
    };
    unwrap.convert = [png](const fs::path& input, std::span<const std::uint8_t> bytes) -> Converted {
        const ContainerKind kind = KindOfContainer(input);
        if (kind == ContainerKind::Ozj) {
            const OzjContents contents = ReadWholeOzj(bytes);
            if (png) return {EncodePng(DecodePicture(contents.jpeg)), DescribeOzjLayout(contents.layout)};
            return {{contents.jpeg.begin(), contents.jpeg.end()}, DescribeOzjLayout(contents.layout)};
        }
        const TextureContents contents = ReadTextureContainer(bytes);
        std::vector<std::string> notes;
        if (!contents.headMatches) notes.push_back("its head is not a copy of the picture's first 4 bytes");
        if (kind == ContainerKind::Ozt) {
            for (const std::string& why : WhyClientMisreadsTga(contents.picture)) notes.push_back("the client misreads it: " + why);
        } else {
            for (const std::string& why : WhyClientMisreadsBmp(contents.picture)) notes.push_back("the client cannot take it: " + why);
        }
        if (!png) return {{contents.picture.begin(), contents.picture.end()}, JoinedReasons(notes)};
        // The fourth byte of 32-bit TGA pixels is their alpha, as the client
        // takes it, whatever the header declares.
        if (kind == ContainerKind::Ozt)
            return {EncodePngWithAlpha(DecodeTga(contents.picture, true)), JoinedReasons(notes)};
        return {EncodePng(ReadBmp(contents.picture)), JoinedReasons(notes)};
    };
    if (const std::optional<fs::path> containers = FolderArgument(parsed, "qvn unwrap FOLDER -o PICTURE-FOLDER"))
        return UnwrapFolder(*containers, OutputFolder(*parsed.output), {.png = png, .force = parsed.force},
                            unwrap.convert, out, err);
    return ConvertEach(parsed, unwrap, Existing::RefuseUnlessForced, out, err);
}

}  // namespace quorvane
