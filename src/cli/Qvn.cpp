#include "cli/Qvn.h"

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Help.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <string_view>
#include <vector>

#include "generate/ClientCheck.h"
#include "generate/InterfaceBuilder.h"
#include "generate/InterfaceKinds.h"
#include "generate/OzjContainer.h"
#include "generate/TitleScreenRun.h"
#include "imaging/JpegCheck.h"
#include "imaging/JpegEnd.h"
#include "imaging/JpegFrame.h"
#include "platform/FileSystem.h"
#include "platform/ProcessorFeatures.h"
#include "platform/Console.h"
#include "platform/TemporaryFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// A terminal shows what a run is doing from its start (reading, decoding,
// the working image, scaling, each kind and tile, and how far it is) on one
// line that each step overwrites; a pipe or a log gets nothing of it.
class CommandLineServices : public BuilderServices {
public:
    CommandLineServices(fs::path folder, const fs::path& picture, std::size_t tileCount, std::ostream& out,
                        std::ostream& err)
        : folder_(std::move(folder)), pictureName_(PathText(picture.filename())), tileCount_(tileCount), out_(out),
          err_(err), progress_(StandardErrorIsTerminal()), start_(std::chrono::steady_clock::now()) {}
    ~CommandLineServices() override { ClearProgress(); }

    fs::path BrowseForFolder(std::string_view) override { return folder_; }
    void ShowMessage(std::string_view text, MessageKind kind, std::string_view) override {
        if (kind != MessageKind::Warning) return;
        ClearProgress();
        err_ << "qvn: " << text << "\n";
    }
    void PictureRefused(const PictureRefusal& refusal) override {
        ClearProgress();
        err_ << "qvn: " << FileError(refusal.file, refusal.cause).what() << "\n";
    }
    void FileWritten(const fs::path& file) override {
        ClearProgress();
        out_ << PathText(file) << "\n" << std::flush;
    }
    void StepStarted(BuilderStep step) override {
        switch (step) {
            case BuilderStep::ReadingPicture: return ShowProgress("reading " + pictureName_);
            case BuilderStep::DecodingPicture: return ShowProgress("decoding " + pictureName_);
            case BuilderStep::MakingWorkingImage: return ShowProgress("making the working image");
            case BuilderStep::ScalingPicture: return ShowProgress("scaling the picture");
        }
    }
    void TileStarted(const InterfaceKind& kind, std::size_t index) override {
        ++tilesStarted_;
        ShowProgress(std::string(kind.cliName) + ": tile " + std::to_string(index + 1) + " of " +
                     std::to_string(kind.tiles.size()) + " (" + std::to_string(tilesStarted_) + " of " +
                     std::to_string(tileCount_) + ")");
    }

private:
    void ShowProgress(const std::string& what) {
        if (!progress_) return;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        err_ << "\r\x1b[K" << what << "...  " << std::fixed << std::setprecision(1) << elapsed.count() << " s"
             << std::defaultfloat << std::flush;
        showing_ = true;
    }
    void ClearProgress() {
        if (showing_) err_ << "\r\x1b[K" << std::flush;
        showing_ = false;
    }

    fs::path folder_;
    std::string pictureName_;
    std::size_t tileCount_, tilesStarted_ = 0;
    std::ostream& out_;
    std::ostream& err_;
    bool progress_, showing_ = false;
    std::chrono::steady_clock::time_point start_;
};

// Why make replaces nothing in `folder`: every obstacle, named.
std::string ObstaclesMessage(const fs::path& folder, const FolderObstacles& obstacles) {
    std::string text = PathText(folder) + ": nothing was replaced: " + DescribeObstacles(obstacles);
    if (!obstacles.notRegular.empty()) text += "; game files are replaced only as regular files: move these away";
    if (!obstacles.twins.empty())
        text += "; remove the ones that should go, or give --drop-twins to replace one and remove the others (they "
                "are backed up)";
    return text;
}

// --for with the default stretch gives a picture of another shape the
// screen's: said once, with the way to keep it undistorted.
void NoteStretchOntoScreen(InterfaceBuilder& builder, const ScreenSize& screen, std::ostream& err) {
    int width = 0, height = 0;
    try {
        const DibBitmap& picture = builder.WorkingPicture();
        width = picture.width(), height = picture.height();
    } catch (const std::runtime_error&) {
        return;  // the run itself says why it has no picture
    }
    const double widening = (double(screen.width) / screen.height) / (double(width) / height);
    constexpr double kUnnoticed = 1.03;  // a few percent goes unseen
    if (widening <= kUnnoticed && widening >= 1 / kUnnoticed) return;
    std::ostringstream factor;
    factor << std::fixed << std::setprecision(2) << (widening > 1 ? widening : 1 / widening);
    err << "qvn: note: the picture (" << width << "x" << height << ") is stretched to the shape of the " << screen.width
        << "x" << screen.height << " screen, " << factor.str() << (widening > 1 ? " times as wide" : " times as tall")
        << " as it is; --fit crop or --fit pad keeps it undistorted\n";
}

int Make(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed =
        ParseOptions(args, kOutputOption | kFitOption | kFocusOption | kForOption | kNoBackupOption | kQualityOption |
                               kChromaOption | kDropTwinsOption);
    if (parsed.positional.size() != 2) throw UsageError("make takes a kind and a picture");
    const KindChoice choice = ParseKindChoice(parsed.positional[0], kAllWord | kScreenWord);
    const bool screen = choice.screen;
    const std::vector<const InterfaceKind*>& kinds = choice.kinds;
    PictureFit fit(parsed.fit ? ParseFit(*parsed.fit) : FitMode::Stretch);
    if (parsed.focus) {
        if (fit.mode != FitMode::Crop) throw UsageError("--focus goes with --fit crop");
        std::tie(fit.focusX, fit.focusY) = ParseFocus(*parsed.focus);
    }
    std::optional<ScreenSize> forScreen;
    if (parsed.forScreen) forScreen = ParseScreenSize(*parsed.forScreen, "--for");
    TileJpegSettings jpegSettings;
    if (parsed.quality) jpegSettings.quality = ParseQuality(*parsed.quality);
    if (parsed.chroma) jpegSettings.fullChroma = ParseChroma(*parsed.chroma);
    const fs::path picture = PathFromUtf8(parsed.positional[1]);

    try {
        const fs::path folder = OutputFolder(parsed.output.value_or("."));
        // One message before any work when nothing can be written there, or
        // when something there would stop the run half-way.
        CheckFolderWritable(folder);
        const FolderObstacles obstacles = FindObstacles(folder, kinds);
        if (!obstacles.notRegular.empty() || (!obstacles.twins.empty() && !parsed.dropTwins)) {
            err << "qvn: " << ObstaclesMessage(folder, obstacles) << "\n";
            return kExitFailed;
        }
        // The working files of a run live in a private folder, never beside qvn.
        const TemporaryFolder programFolder("qvn-");
        fs::create_directory(programFolder.path() / "Data");
        fs::permissions(programFolder.path() / "Data", fs::perms::owner_all);
        std::size_t tileCount = 0;
        for (const InterfaceKind* kind : kinds) tileCount += kind->tiles.size();
        CommandLineServices services(folder, picture, tileCount, out, err);
        InterfaceBuilder builder(programFolder.path(), services);
        builder.SetFit(fit);
        builder.SetJpegSettings(jpegSettings);
        builder.SetWritesScratchBitmap(false);  // nobody sees the private folder
        builder.SetReplacesTwins(parsed.dropTwins);
        // The picture is placed once on the players' screen (the loading
        // basis for the title screen when none is named) and every kind is
        // cut from its region of it.
        if (forScreen) builder.SetCanvasMaker(TitleScreenCanvasMaker(fit, forScreen->width, forScreen->height));
        else if (screen) builder.SetCanvasMaker(TitleScreenCanvasMaker(fit));
        if (!builder.ChoosePicture(picture)) return kExitFailed;
        if (forScreen && fit.mode == FitMode::Stretch) NoteStretchOntoScreen(builder, *forScreen, err);
        std::optional<CommandBackup> backup;
        if (!parsed.noBackup) {
            std::vector<fs::path> replaced;
            for (const InterfaceKind* kind : kinds) {
                const std::vector<fs::path> names = FilesReplacedByRun(*kind, folder);
                replaced.insert(replaced.end(), names.begin(), names.end());
            }
            for (const std::vector<fs::path>& twins : obstacles.twins)
                for (const fs::path& twin : twins)
                    if (std::find(replaced.begin(), replaced.end(), twin.filename()) == replaced.end())
                        replaced.push_back(twin.filename());
            if (!backup.emplace(folder, replaced, err).made()) return kExitFailed;
        }
        // One run for every kind: the working picture is decoded once, and
        // kinds of one canvas share it.
        const RunReport report = builder.RunKinds(kinds, kinds.front()->folderPromptTitle);
        // --drop-twins: the run replaced one of each group; the others go.
        for (const std::vector<fs::path>& twins : obstacles.twins) {
            auto written = [&](const fs::path& twin) {
                return std::find(report.written.begin(), report.written.end(), twin) != report.written.end();
            };
            if (std::none_of(twins.begin(), twins.end(), written)) continue;
            for (const fs::path& twin : twins)
                if (!written(twin)) {
                    try {
                        DeleteFileOrThrow(twin);
                    } catch (const FileError& failure) {
                        err << "qvn: " << failure.what() << "\n";
                    }
                }
        }
        const int status = report.ran && report.failures.empty() ? kExitOk : kExitFailed;
        if (backup) backup->Report(err);
        return status;
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "\n";
        return kExitFailed;
    }
}

int Kinds(std::span<const std::string> args, std::ostream& out, std::ostream&) {
    if (!args.empty()) throw UsageError("kinds takes no arguments");
    for (const InterfaceKind& kind : InterfaceKinds()) {
        out << kind.cliName << ": " << kind.englishCaption << " (" << kind.spanishCaption << "), canvas "
            << kind.canvasWidth << "x" << kind.canvasHeight << ", " << kind.tiles.size() << " tiles"
            << (kind.keepsTileCopies ? ", keeps JPEG copies" : "") << "\n";
        for (const Tile& tile : kind.tiles) {
            out << "  " << std::left << std::setw(20) << tile.ContainerName() << std::right << std::setw(4)
                << tile.width << "x" << std::left << std::setw(4) << tile.height << " at (" << tile.x << ", "
                << tile.y << ")";
            if (kind.keepsTileCopies) out << ", copy " << tile.copyName;
            out << "\n";
        }
    }
    return kExitOk;
}

// Which vector code this run's kernels were chosen for, beside what the
// processor runs and the cap asked for: "vector code: avx2 (processor:
// avx512vbmi; QUORVANE_VECTORS=avx2)". A cap that names no level is shown as
// ignored, as it is.
std::string VectorCodeLine() {
    std::string line = "vector code: " + std::string(VectorLevelName(ChosenVectorLevel())) +
                       " (processor: " + std::string(VectorLevelName(ProcessorVectorLevel()));
    if (const char* cap = std::getenv("QUORVANE_VECTORS"); cap && *cap) {
        line += "; QUORVANE_VECTORS=" + std::string(cap);
        if (!VectorLevelNamed(cap)) line += ", ignored";
    }
    return line + ")";
}

}  // namespace

int RunQvn(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kQvnOverview;
        return kExitUsage;
    }
    const std::string& command = args[0];
    const auto rest = args.subspan(1);
    auto isHelp = [](const std::string& arg) { return arg == "--help" || arg == "-h"; };
    try {
        if (isHelp(command) || (command == "help" && rest.empty())) {
            out << kQvnOverview;
            return kExitOk;
        }
        // qvn help COMMAND, and qvn COMMAND --help wherever --help stands.
        const std::string& asked = command == "help" && !isHelp(rest[0]) ? rest[0] : command;
        if (command == "help" || std::any_of(rest.begin(), rest.end(), isHelp)) {
            const std::optional<std::string_view> help = CommandHelp(asked);
            if (!help) throw UsageError("unknown command " + asked);
            out << *help;
            return kExitOk;
        }
        if (command == "--version") {
            out << "qvn " QUORVANE_VERSION "\n" << VectorCodeLine() << "\n";
            return kExitOk;
        }
        if (command == "make") return Make(rest, out, err);
        if (command == "preview") return PreviewCommand(rest, out, err);
        if (command == "info") return InfoCommand(rest, out, err);
        if (command == "kinds") return Kinds(rest, out, err);
        if (command == "wrap") return WrapCommand(rest, out, err);
        if (command == "unwrap") return UnwrapCommand(rest, out, err);
        if (command == "check") return CheckCommand(rest, out, err);
        if (command == "restore") return RestoreCommand(rest, out, err);
        if (command == "edit") return EditCommand(rest, out, err);
        throw UsageError("unknown command " + command);
    } catch (const UsageError& usage) {
        err << "qvn: " << usage.what() << "\n" << "Try 'qvn --help'.\n";
        return kExitUsage;
    } catch (const fs::filesystem_error& refused) {
        // A path the system refuses (too long, not valid) where a command
        // did not expect it: still a message naming it, never an abort.
        const fs::path& path = refused.path1();
        err << "qvn: " << FileError(path, refused.code().message()).what() << "\n";
        return kExitFailed;
    } catch (const FileError& failure) {
        err << "qvn: " << failure.what() << "\n";
        return kExitFailed;
    } catch (const std::bad_alloc&) {
        err << "qvn: not enough memory\n";
        return kExitFailed;
    }
}

}  // namespace quorvane
