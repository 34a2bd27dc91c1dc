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
#include "generate/TextureConversion.h"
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
fs::path OutputPathFor(const fs::path& input, const fs::path& parent, std::string_view extension) {
    fs::path name = input.filename();
    name.replace_extension(fs::path(extension));
    const std::optional<fs::path> found = FindIgnoringCase(parent.empty() ? fs::path(".") : parent, PathText(name));
    return parent / (found ? found->filename() : name);
}

// Whether a picture of this extension has a container kind of its own
// format that it always goes into (a PNG goes where its name leads).
bool InOwnFormatOf(const std::string& extension) {
    return extension == ".jpg" || extension == ".jpeg" || extension == ".jfif" || extension == ".tga" || extension == ".bmp";
}

// The container kind of a container file by its extension.
// Kept: any other name is taken as an .ozj, as unwrap took every file before
// it knew the other kinds.
ContainerKind KindOfContainer(const fs::path& input) {
    return ContainerKindOfExtension(PathText(input.extension())).value_or(ContainerKind::Ozj);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// One command's conversion: each input's output (in the folder -o names, if
// any), and the output made of the input's bytes (ConversionRefused or
// PictureError when it cannot be made).
struct Conversion {
    std::function<fs::path(const fs::path& input, const std::optional<fs::path>& folder)> output;
    std::function<Converted(const fs::path& input, const fs::path& output, std::span<const std::uint8_t> bytes)> convert;
};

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
    int status = kExitOk;
    // Each input's output, or nothing when there is none to be had (said).
    std::vector<std::pair<fs::path, std::optional<fs::path>>> jobs;
    for (const std::string& argument : parsed.positional) {
        const fs::path input = PathFromUtf8(argument);
        try {
            jobs.emplace_back(input, conversion.output(input, outputFolder));
        } catch (const FileError& failure) {
            err << "qvn: " << failure.what() << "\n";
            status = kExitFailed;
            jobs.emplace_back(input, std::nullopt);
        }
    }
    if (backUp) {
        // Game files are replaced only as regular files: anything else under
        // their names is found before any is replaced.
        std::string refused;
        for (const auto& [input, output] : jobs) {
            std::error_code error;
            if (!output) continue;
            const fs::file_status state = fs::symlink_status(*output, error);
            if (fs::exists(state) && !fs::is_regular_file(state))
                refused += (refused.empty() ? "" : ", ") + PathText(*output) + " is " + EntryKind(*output);
        }
        if (!refused.empty()) {
            err << "qvn: nothing was replaced: " << refused << "; game files are replaced only as regular files\n";
            return kExitFailed;
        }
    }
    std::deque<CommandBackup> backups;  // never moved: each guards itself against a stop
    if (backUp && !parsed.noBackup) {
        std::map<fs::path, std::vector<fs::path>> byFolder;  // the outputs that exist and would be replaced
        for (const auto& [input, output] : jobs) {
            std::error_code error;
            if (!output || SameFile(input, *output) || !fs::is_regular_file(*output, error)) continue;
            byFolder[output->has_parent_path() ? output->parent_path() : fs::path(".")].push_back(output->filename());
        }
        for (const auto& [folder, names] : byFolder)
            if (!backups.emplace_back(folder, names, err).made()) return kExitFailed;
    }
    for (const auto& [input, output] : jobs) {
        if (!output) continue;
        try {
            if (SameFile(input, *output)) throw FileError(input, "would be replaced by its own output");
            std::error_code error;
            if (!backUp && !parsed.force && fs::exists(fs::symlink_status(*output, error)))
                throw FileError(*output, "already exists; --force replaces it");
            const std::vector<std::uint8_t> bytes = ReadWholeFile(input);
            Converted converted;
            try {
                converted = conversion.convert(input, *output, bytes);
            } catch (const std::invalid_argument& badContent) {
                throw FileError(input, badContent.what());
            } catch (const PictureError& badPicture) {
                throw FileError(input, badPicture.what());
            }
            WriteFileReplacing(*output, converted.bytes);
            out << PathText(*output);
            if (!converted.notes.empty()) out << "  (" << converted.Note() << ")";
            out << "\n";
        } catch (const FileError& failure) {
            err << "qvn: " << failure.what() << "\n";
            status = kExitFailed;
        }
    }
    for (CommandBackup& backup : backups) backup.Report(err);
    return status;
}

// The container kind a picture file given alone goes into: the kind its name
// carries ("a.ozj.png"), its own format's kind, or, for any other picture,
// the kind of the one container of its name in `folder` (a PNG that unwrap
// made of an .ozj goes back into the .ozj), else .ozt. Throws FileError when
// containers of several kinds have its name there.
ContainerKind KindForPictureIn(const fs::path& input, const fs::path& folder) {
    const std::string name = PathText(input.filename());
    const ContainerKind byName = KindForPicture(name);
    const std::string extension = LowerCaseExtension(input);
    if (KindNamedIn(name) || InOwnFormatOf(extension)) return byName;
    std::vector<ContainerKind> there;
    for (const ContainerKind kind : kContainerKinds)
        if (FindIgnoringCase(folder.empty() ? fs::path(".") : folder, PathText(input.stem()) + ContainerExtension(kind)))
            there.push_back(kind);
    if (there.size() > 1) {
        std::string names;
        for (const ContainerKind kind : there)
            names += (names.empty() ? "" : " or ") + PathText(input.stem()) + ContainerExtension(kind) + extension;
        throw FileError(input, "containers of several kinds have its name there: name it " + names +
                                   " to say which it goes into");
    }
    return there.empty() ? byName : there.front();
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
    const Options parsed = ParseOptions(args, kOutputOption | kForceOption | kNoBackupOption | kFixOption | kAsIsOption);
    if (parsed.force)
        throw UsageError("wrap takes no --force: game files are always replaced, after a backup; --as-is wraps a "
                         "picture the client misreads as it is");
    if (parsed.fix && parsed.asIs) throw UsageError("--fix and --as-is contradict each other: give one");
    const MisreadPicture misread =
        parsed.fix ? MisreadPicture::Fix : parsed.asIs ? MisreadPicture::WrapAsIs : MisreadPicture::Refuse;
    if (const std::optional<fs::path> pictures = FolderArgument(parsed, "qvn wrap FOLDER -o CLIENT-FOLDER")) {
        return WrapFolder(*pictures, OutputFolder(*parsed.output), {.backUp = !parsed.noBackup, .misread = misread}, out,
                          err);
    }
    Conversion wrap;
    wrap.output = [](const fs::path& input, const std::optional<fs::path>& folder) {
        const fs::path where = folder ? *folder : input.parent_path();
        const ContainerKind kind = KindForPictureIn(input, where);
        // "a.ozj.png" names its container whole.
        const fs::path name = KindNamedIn(PathText(input.filename())) ? input.filename().stem() : input.filename();
        return OutputPathFor(name, where, ContainerExtension(kind));
    };
    wrap.convert = [&](const fs::path& input, const fs::path& output, std::span<const std::uint8_t> bytes) -> Converted {
        std::optional<std::vector<std::uint8_t>> existing;
        std::error_code error;
        if (fs::is_regular_file(output, error)) existing = ReadWholeFile(output);
        std::optional<std::span<const std::uint8_t>> old;
        if (existing) old = std::span<const std::uint8_t>(*existing);
        const ContainerKind kind = *ContainerKindOfExtension(PathText(output.extension()));
        return WrapPicture(PathText(input.filename()), bytes, kind, misread, old);
    };
    return ConvertEach(parsed, wrap, Existing::BackUp, out, err);
}

// Takes containers of every kind, and .ozj in both layouts; says which
// layout each .ozj had.
int UnwrapCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed = ParseOptions(args, kOutputOption | kForceOption | kToOption);
    if (parsed.to && AsciiLowerCase(*parsed.to) != "png") throw UsageError("--to takes png, not " + *parsed.to);
    const PictureForm form = parsed.to ? PictureForm::Png : PictureForm::Inside;
    const auto unwrapOne = [form](const fs::path& input, std::span<const std::uint8_t> bytes) {
        return UnwrapContainer(bytes, KindOfContainer(input), form);
    };
    if (const std::optional<fs::path> containers = FolderArgument(parsed, "qvn unwrap FOLDER -o PICTURE-FOLDER")) {
        // UnwrapFolder refuses an output inside the folder unwrapped: it is
        // not made there first.
        const fs::path named = PathFromUtf8(*parsed.output);
        const fs::path pictures = LiesInside(named, *containers) ? named : OutputFolder(*parsed.output);
        return UnwrapFolder(*containers, pictures, {.form = form, .replace = parsed.force, .only = {}}, out, err);
    }
    // Two containers given whose pictures would take one name each keep
    // their kind in it.
    std::map<std::string, int> names;
    const auto plainName = [form](const fs::path& input) {
        return AsciiLowerCase(UnwrappedName(PathText(input.filename()), KindOfContainer(input), form, false));
    };
    for (const std::string& argument : parsed.positional) ++names[plainName(PathFromUtf8(argument))];
    Conversion unwrap;
    unwrap.output = [form, names, plainName](const fs::path& input, const std::optional<fs::path>& folder) {
        const bool shared = names.at(plainName(input)) > 1;
        const fs::path name = PathFromUtf8(UnwrappedName(PathText(input.filename()), KindOfContainer(input), form, shared));
        return (folder ? *folder : input.parent_path()) / name;
    };
    unwrap.convert = [&](const fs::path& input, const fs::path&, std::span<const std::uint8_t> bytes) {
        return unwrapOne(input, bytes);
    };
    return ConvertEach(parsed, unwrap, Existing::RefuseUnlessForced, out, err);
}

}  // namespace quorvane
