// qvn preview KIND DIR and qvn preview screen DIR: a kind's tiles put back
// together, or the title screen as the client lays out its kinds.
#include <cctype>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Qvn.h"
#include "generate/InterfacePreview.h"
#include "generate/OzjContainer.h"
#include "generate/TextureContainer.h"
#include "generate/TexturePreview.h"
#include "generate/TitleScreen.h"
#include "imaging/PictureLoader.h"
#include "jpeg/cJpeg.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// The kind's canvas from its tiles in `folder`, or nothing when a tile is
// missing (added to `missing`) or unusable (reported on `err`).
std::optional<DibBitmap> AssembleKind(const InterfaceKind& kind, const fs::path& folder,
                                      std::vector<std::string>& missing, std::ostream& err) {
    // The canvas is 24-bit at the kind's full size, and each tile's JPEG is placed into it at that
    // tile's position.
    DibBitmap canvas(kind.canvasWidth, kind.canvasHeight, 24);
    // Stays true only while every tile is found and placed. A failing tile does not end the loop,
    // so one run reports every missing name and every bad container of the kind.
    bool whole = true;
    for (const Tile& tile : kind.tiles) {
        const std::optional<fs::path> container = FindIgnoringCase(folder, tile.ContainerName());
        if (!container) {
            missing.push_back(tile.ContainerName());
            whole = false;
            continue;
        }
        // A FileError already names its file, so it is printed as it is. Any other exception gets
        // the container's path put in front.
        try {
            const std::vector<std::uint8_t> bytes = ReadWholeFile(*container);
            const OzjContents contents = ReadWholeOzj(bytes);
            PlaceTileJpeg(canvas, tile, contents.jpeg);
        } catch (const FileError& failure) {
            err << "qvn: " << failure.what() << "\n";
            whole = false;
        } catch (const std::exception& failure) {
            err << "qvn: " << PathText(*container) << ": " << failure.what() << "\n";
            whole = false;
        }
    }
    // One missing or unusable tile means no canvas at all, even when the other tiles were placed.
    if (!whole) return std::nullopt;
    return canvas;
}

// One line for every missing file: a folder that holds part of a kind would
// otherwise print one per file.
void ReportMissing(const fs::path& folder, const std::vector<std::string>& missing, std::ostream& err) {
    // The names are joined as a sentence. For {a, b, c} it prints "missing a, b and c", for {a, b}
    // "missing a and b", and for {a} "missing a".
    if (missing.empty()) return;
    err << "qvn: " << PathText(folder) << ": missing ";
    for (std::size_t i = 0; i < missing.size(); ++i)
        err << (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") << missing[i];
    err << "\n";
}

// The loading set the title screen shows: Loading 1, unless the folder holds
// none of its files and some of Loading 2's.
const InterfaceKind& LoadingSetIn(const fs::path& folder) {
    // True as soon as the folder holds at least one of the kind's containers, in any letter case.
    auto anyPresent = [&](const InterfaceKind& kind) {
        for (const Tile& tile : kind.tiles)
            if (FindIgnoringCase(folder, tile.ContainerName())) return true;
        return false;
    };
    const InterfaceKind& first = *KindByCliName("loading1");
    const InterfaceKind& second = *KindByCliName("loading2");
    // A folder with only Loading 2 files gives the second set. A folder with both sets, or with
    // neither, gives the first set.
    return !anyPresent(first) && anyPresent(second) ? second : first;
}

std::optional<DibBitmap> ComposeScreen(const fs::path& folder, ScreenSize size, std::ostream& err) {
    // One list is shared by all three kinds, so a single line names every missing file of the
    // screen.
    std::vector<std::string> missing;
    // All three kinds are assembled before any result is checked, so a failure in the headboard
    // still lets the loading set's and the footer's problems be reported.
    const std::optional<DibBitmap> headboard = AssembleKind(*KindByCliName("headboard"), folder, missing, err);
    const std::optional<DibBitmap> loading = AssembleKind(LoadingSetIn(folder), folder, missing, err);
    const std::optional<DibBitmap> footer = AssembleKind(*KindByCliName("footer"), folder, missing, err);
    ReportMissing(folder, missing, err);
    if (!headboard || !loading || !footer) return std::nullopt;
    return ComposeTitleScreen(*headboard, *loading, *footer, size.width, size.height);
}

enum class PreviewFormat { Png, Jpeg, Bmp };

// The format a file name asks for by its extension, in any letter case.
PreviewFormat FormatFor(const fs::path& output) {
    // The extension is compared in lower case, so "OUT.PNG" gives Png.
    const std::string extension = LowerCaseExtension(output);
    if (extension == ".png") return PreviewFormat::Png;
    if (extension == ".jpg" || extension == ".jpeg") return PreviewFormat::Jpeg;
    if (extension == ".bmp") return PreviewFormat::Bmp;
    // Any other extension is a usage error, and it is raised before any file is read.
    throw UsageError("-o " + PathText(output) + ": a preview is written as .png, .jpg, .jpeg or .bmp");
}

void SavePreview(const DibBitmap& picture, const fs::path& output, PreviewFormat format) {
    switch (format) {
    case PreviewFormat::Png: WriteFileReplacing(output, EncodePng(picture)); break;
    // JPEG previews are encoded at quality 90. BMP goes through SavePicture, and the other two
    // formats are encoded here and written replacing any file.
    case PreviewFormat::Jpeg: WriteFileReplacing(output, EncodeJpeg(picture, 90)); break;
    case PreviewFormat::Bmp: SavePicture(picture, output); break;
    }
}

// Whether a file at `output` is left as it is (no --force), said on `err`.
bool InTheWay(const fs::path& output, bool force, std::ostream& err) {
    std::error_code error;
    // --force skips the check entirely. symlink_status makes a link count as in the way even when
    // it points nowhere, and the error_code overload keeps a path whose status cannot be read from
    // throwing here.
    if (force || !fs::exists(fs::symlink_status(output, error))) return false;
    err << "qvn: " << FileError(output, "already exists; --force replaces it").what() << "\n";
    return true;
}

// Runs `save`, which writes `output`, and says what became of it.
int SaveAndReport(const fs::path& output, std::ostream& out, std::ostream& err, const std::function<void()>& save) {
    // Only FileError and PictureError are caught here. Anything else goes on up to RunQvn.
    try {
        save();
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "\n";
        return kExitFailed;
    } catch (const PictureError& failure) {
        err << "qvn: " << PathText(output) << ": " << failure.what() << "\n";
        return kExitFailed;
    }
    // The path is printed on `out` only after the save succeeded.
    out << PathText(output) << "\n";
    return kExitOk;
}

// What --background names: "checker", "none" (real transparency, in a PNG
// only), or a colour as #RRGGBB; nothing for "none".
std::optional<Backdrop> ParseBackground(const std::string& text) {
    // Words and hex digits are taken in any case, so "CHECKER" and "#FF8000" are accepted.
    const std::string word = AsciiLowerCase(text);
    if (word == "checker") return Backdrop{};
    if (word == "none") return std::nullopt;
    // The '#' is optional: "ff8000" is taken as well.
    const std::string hex = word.starts_with('#') ? word.substr(1) : word;
    if (hex.size() == 6 && hex.find_first_not_of("0123456789abcdef") == std::string::npos) {
        // "#ff8000" gives the channels 255, 128 and 0, read from the hex pairs at offsets 0, 2 and
        // 4.
        const auto channel = [&](int at) { return static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
        return Backdrop{false, channel(0), channel(2), channel(4)};
    }
    throw UsageError("--background takes checker, none or a colour as #RRGGBB, not " + text);
}

// qvn preview FILE: one container as the client shows it, its transparent
// parts over a checkerboard unless asked otherwise.
int PreviewTexture(const Options& parsed, const fs::path& container, ContainerKind kind, std::ostream& out,
                   std::ostream& err) {
    if (parsed.size) throw UsageError("--size goes with preview screen only");
    // Without --background the preview uses the checkerboard.
    const std::optional<Backdrop> backdrop = ParseBackground(parsed.background.value_or("checker"));
    fs::path output = PathFromUtf8(parsed.output.value_or(""));
    // stem() drops the folder, so "data/x.ozt" gives "x-preview.png" in the current directory.
    if (output.empty()) output = container.stem().concat("-preview.png");
    const PreviewFormat format = FormatFor(output);
    // This check comes before any reading, because only a PNG can keep the alpha.
    if (!backdrop && format != PreviewFormat::Png)
        throw UsageError("--background none keeps the transparency, which only a PNG holds");
    // The output is checked before decoding, so no work is spent on a preview that would not be
    // written.
    if (InTheWay(output, parsed.force, err)) return kExitFailed;
    BgraPicture shown;
    try {
        // Each failure of reading or decoding is reported as one message naming the container, and
        // it ends the preview with a failure.
        shown = ShownByClient(ReadWholeFile(container), kind);
    } catch (const std::invalid_argument& nothing) {
        err << "qvn: " << FileError(container, nothing.what()).what() << "\n";
        return kExitFailed;
    } catch (const PictureError& undecodable) {
        err << "qvn: " << FileError(container, undecodable.what()).what() << "\n";
        return kExitFailed;
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "\n";
        return kExitFailed;
    }
    return SaveAndReport(output, out, err, [&] {
        // With "none" the picture keeps its alpha in a PNG. Otherwise it is first composited onto
        // the backdrop and then saved in the chosen format.
        if (!backdrop) WriteFileReplacing(output, EncodePngWithAlpha(shown));
        else if (format == PreviewFormat::Png) WriteFileReplacing(output, EncodePng(CompositedOnto(shown, *backdrop)));
        else SavePreview(CompositedOnto(shown, *backdrop), output, format);
    });
}

}  // namespace

int PreviewCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed = ParseOptions(args, kOutputOption | kSizeOption | kForceOption | kBackgroundOption);
    // A single argument with a container extension is the preview of one file. Every other form
    // must be a kind and a folder.
    if (parsed.positional.size() == 1)
        if (const std::optional<ContainerKind> kind =
                ContainerKindOfExtension(PathText(PathFromUtf8(parsed.positional[0]).extension())))
            return PreviewTexture(parsed, PathFromUtf8(parsed.positional[0]), *kind, out, err);
    if (parsed.positional.size() != 2) throw UsageError("preview takes a kind and a folder, or a container file");
    // --background is refused here because only the single-container preview composites onto a
    // backdrop.
    if (parsed.background) throw UsageError("--background goes with the preview of a container file");
    const KindChoice choice = ParseKindChoice(parsed.positional[0], kScreenWord);
    const bool screen = choice.screen;
    // `kind` is null for the screen, and it is read only when `screen` is false.
    const InterfaceKind* kind = screen ? nullptr : choice.kinds.front();
    if (parsed.size && !screen) throw UsageError("--size goes with preview screen only");
    // Without --size the screen is composed at 1280x1024.
    const ScreenSize size = parsed.size ? ParseScreenSize(*parsed.size) : ScreenSize{1280, 1024};
    const fs::path folder = PathFromUtf8(parsed.positional[1]);
    // The default name is "screen-preview.png" or, for a kind, its CLI name followed by
    // "-preview.png".
    const fs::path output =
        PathFromUtf8(parsed.output.value_or(std::string(screen ? "screen" : kind->cliName) + "-preview.png"));
    const PreviewFormat format = FormatFor(output);

    // As with a single container, the output is checked before any tile is read.
    if (InTheWay(output, parsed.force, err)) return kExitFailed;
    std::optional<DibBitmap> picture;
    if (screen) {
        picture = ComposeScreen(folder, size, err);
    } else {
        std::vector<std::string> missing;
        picture = AssembleKind(*kind, folder, missing, err);
        ReportMissing(folder, missing, err);
    }
    // The missing files and tile errors were already reported on `err`, so only the failure status
    // is left to return.
    if (!picture) return kExitFailed;
    return SaveAndReport(output, out, err, [&] { SavePreview(*picture, output, format); });
}

}  // namespace quorvane
