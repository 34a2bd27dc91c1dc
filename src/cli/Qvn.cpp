#include "cli/Qvn.h"

#include <filesystem>
#include <iomanip>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "generate/InterfaceKinds.h"
#include "generate/OzjContainer.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: qvn COMMAND [ARGS]\n"
    "\n"
    "  qvn kinds                        the interface kinds, their canvases, tiles and file names\n"
    "  qvn wrap FILE.jpg... [-o DIR]    wrap JPEG files into .ozj containers (the JPEGs are kept)\n"
    "  qvn unwrap FILE.ozj... [-o DIR]  extract the JPEG of each .ozj container\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "Outputs go beside each input unless -o names a folder; an output of the same\n"
    "name is replaced. Exit status: 0 when everything was written, 1 when a file\n"
    "could not be read or written, 2 for a usage error.\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Files to work on and the optional output folder.
struct FileArguments {
    std::vector<fs::path> inputs;
    std::optional<fs::path> outputFolder;
};

FileArguments ParseFileArguments(std::span<const std::string> args) {
    FileArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size()) throw UsageError(arg + " needs a folder");
            parsed.outputFolder = PathFromUtf8(args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            parsed.inputs.push_back(PathFromUtf8(arg));
        }
    }
    if (parsed.inputs.empty()) throw UsageError("no input file given");
    return parsed;
}

fs::path OutputPathFor(const fs::path& input, const std::optional<fs::path>& folder, std::string_view extension) {
    fs::path name = input.filename();
    name.replace_extension(fs::path(extension));
    return (folder ? *folder : input.parent_path()) / name;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Converts every input to its output; a failure is reported and the next input
// is still converted.
int ConvertEach(std::span<const std::string> args, std::string_view extension,
                std::vector<std::uint8_t> (*convert)(std::span<const std::uint8_t>), std::ostream& out,
                std::ostream& err) {
    const FileArguments files = ParseFileArguments(args);
    std::error_code notFolder;
    if (files.outputFolder && !fs::is_directory(*files.outputFolder, notFolder)) {
        err << "qvn: " << PathText(*files.outputFolder) << ": not a folder\n";
        return kExitFailed;
    }
    int status = kExitOk;
    for (const fs::path& input : files.inputs) {
        const fs::path output = OutputPathFor(input, files.outputFolder, extension);
        try {
            if (SameFile(input, output)) throw FileError(input, "would be replaced by its own output");
            const std::vector<std::uint8_t> bytes = ReadWholeFile(input);
            std::vector<std::uint8_t> converted;
            try {
                converted = convert(bytes);
            } catch (const std::invalid_argument& badContent) {
                throw FileError(input, badContent.what());
            }
            WriteFileReplacing(output, converted);
            out << PathText(output) << "\n";
        } catch (const FileError& failure) {
            err << "qvn: " << failure.what() << "\n";
            status = kExitFailed;
        }
    }
    return status;
}

int Wrap(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    return ConvertEach(args, ".ozj", WrapJpegInOzj, out, err);
}

int Unwrap(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto unwrap = [](std::span<const std::uint8_t> container) {
        const auto jpeg = JpegInOzj(container);
        return std::vector<std::uint8_t>(jpeg.begin(), jpeg.end());
    };
    return ConvertEach(args, ".jpg", unwrap, out, err);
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

}  // namespace

int RunQvn(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    const auto rest = args.subspan(1);
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            out << kUsage;
            return kExitOk;
        }
        if (command == "--version") {
            out << "qvn " QUORVANE_VERSION "\n";
            return kExitOk;
        }
        if (command == "kinds") return Kinds(rest, out, err);
        if (command == "wrap") return Wrap(rest, out, err);
        if (command == "unwrap") return Unwrap(rest, out, err);
        throw UsageError("unknown command " + command);
    } catch (const UsageError& usage) {
        err << "qvn: " << usage.what() << "\n" << "Try 'qvn --help'.\n";
        return kExitUsage;
    }
}

}  // namespace quorvane
