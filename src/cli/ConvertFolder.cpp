#include "cli/ConvertFolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <map>
#include <stdexcept>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Qvn.h"
#include "generate/GameFileBackup.h"
#include "imaging/PictureLimits.h"
#include "platform/FileSystem.h"
#include "platform/ParallelFor.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

constexpr std::array kKinds = {ContainerKind::Ozj, ContainerKind::Ozt, ContainerKind::Ozb};

// Files per thread below which a second thread costs more than it saves.
constexpr long kFilesPerPart = 4;

bool IsContainerName(const fs::path& file) { return ContainerKindOfExtension(PathText(file.extension())).has_value(); }

// Runs `convert` on the bytes of `file`, reporting what it cannot take as a
// FileError naming the file.
template <class Convert>
auto ConvertBytes(const fs::path& file, Convert&& convert) {
    try {
        return convert();
    } catch (const std::invalid_argument& badContent) {
        throw FileError(file, badContent.what());
    } catch (const PictureError& badPicture) {
        throw FileError(file, badPicture.what());
    }
}

std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void ReportRefused(std::size_t refused, std::ostream& out) {
    if (refused > 0) out << Count(refused, "file was", "files were") << " refused (the reasons are above).\n";
}

// The folder under `root` at `relative`, each part found without regard to
// letter case as the client's file system finds it; parts that are not
// there keep the names given.
fs::path FolderIgnoringCase(const fs::path& root, const fs::path& relative) {
    fs::path folder = root;
    bool there = true;
    for (const fs::path& part : relative) {
        if (there) {
            const std::optional<fs::path> found = FindIgnoringCase(folder, PathText(part));
            std::error_code error;
            if (found && fs::is_directory(fs::symlink_status(*found, error))) {
                folder = *found;
                continue;
            }
        }
        there = false;
        folder /= part;
    }
    return folder;
}

// The container kinds a picture file may go back into, the one for a new
// container first: a JPEG, TGA or BMP only into its own kind, any other
// picture (a PNG of an unwrapped tree) into whichever container has its name.
std::vector<ContainerKind> KindsForPicture(const fs::path& picture) {
    const std::string extension = AsciiLowerCase(PathText(picture.extension()));
    if (extension == ".jpg" || extension == ".jpeg") return {ContainerKind::Ozj};
    if (extension == ".bmp") return {ContainerKind::Ozb};
    if (extension == ".tga") return {ContainerKind::Ozt};
    return {ContainerKind::Ozt, ContainerKind::Ozb, ContainerKind::Ozj};
}

}  // namespace

bool IsPictureFileName(const fs::path& file) {
    static constexpr std::array<std::string_view, 10> kExtensions = {".jpg", ".jpeg", ".tga", ".bmp", ".png",
                                                                     ".gif", ".tif",  ".tiff", ".webp", ".jfif"};
    const std::string extension = AsciiLowerCase(PathText(file.extension()));
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

int UnwrapFolder(const fs::path& containers, const fs::path& pictures, const UnwrapFolderOptions& options,
                 const UnwrapOne& unwrap, std::ostream& out, std::ostream& err) {
    const TreeFiles tree = FilesOfTree(containers, IsContainerName);
    struct Job {
        fs::path input, output;
        ContainerKind kind;
        std::string failure;  // the whole message, naming the file
    };
    std::vector<Job> jobs;
    // Two containers whose pictures take one name (a.ozt and a.ozb as PNGs,
    // or names that differ only in letter case, one file on Windows).
    std::map<std::string, fs::path> outputs;
    for (const fs::path& relative : tree.files) {
        Job job{containers / relative, {}, *ContainerKindOfExtension(PathText(relative.extension())), {}};
        fs::path outputName = relative;
        outputName.replace_extension(options.png ? ".png" : PictureExtension(job.kind));
        job.output = pictures / outputName;
        const auto [first, isNew] = outputs.emplace(AsciiLowerCase(PathText(outputName)), job.input);
        if (!isNew)
            job.failure = FileError(job.input, "its picture would be " + PathText(job.output) + ", which " +
                                                   PathText(first->second) + " already gives its picture")
                              .what();
        jobs.push_back(std::move(job));
    }
    for (const fs::path& relative : tree.notRegular)
        err << "qvn: " << FileError(containers / relative, "left alone: not a regular file").what() << "\n";
    if (jobs.empty() && tree.notRegular.empty()) {
        err << "qvn: " << FileError(containers, "no .ozj, .ozt or .ozb file in it or its subfolders").what() << "\n";
        return kExitFailed;
    }
    // The subfolders first, on one thread: two threads making one folder
    // would see each other's.
    for (Job& job : jobs) {
        std::error_code error;
        if (job.failure.empty() && !fs::is_directory(job.output.parent_path(), error) &&
            !fs::create_directories(job.output.parent_path(), error))
            job.failure = FileError(job.output.parent_path(), "cannot make the folder: " + error.message()).what();
    }
    ParallelFor(static_cast<long>(jobs.size()), kFilesPerPart, [&](long begin, long end, int) {
        for (long i = begin; i < end; ++i) {
            Job& job = jobs[i];
            if (!job.failure.empty()) continue;
            try {
                const std::vector<std::uint8_t> bytes = ReadWholeFile(job.input);
                const Converted converted = ConvertBytes(job.input, [&] { return unwrap(job.input, bytes); });
                // The user's own copies, made again by running again: not
                // flushed to the disk one by one.
                if (options.force) WriteFileReplacing(job.output, converted.bytes);
                else if (!WriteNewWorkingFile(job.output, converted.bytes))
                    throw FileError(job.output, "already exists; --force replaces it");
            } catch (const FileError& failure) {
                job.failure = failure.what();
            }
        }
    });
    std::size_t refused = tree.notRegular.size();
    for (const Job& job : jobs)
        if (!job.failure.empty()) err << "qvn: " << job.failure << "\n", ++refused;
    for (const ContainerKind kind : kKinds) {
        std::size_t total = 0, written = 0;
        for (const Job& job : jobs)
            if (job.kind == kind) ++total, written += job.failure.empty();
        if (total == 0) continue;
        out << ContainerExtension(kind) << ": " << written << " of " << total << " unwrapped into "
            << (options.png ? ".png" : PictureExtension(kind)) << " files\n";
    }
    ReportRefused(refused, out);
    return refused == 0 ? kExitOk : kExitFailed;
}

int WrapFolder(const fs::path& pictures, const fs::path& containers, const WrapFolderOptions& options,
               const WrapOne& wrap, std::ostream& out, std::ostream& err) {
    const TreeFiles tree = FilesOfTree(pictures, IsPictureFileName);
    enum class Outcome { Refused, Unchanged, Replaced, New };
    struct Job {
        fs::path input, target;
        ContainerKind kind = ContainerKind::Ozt;
        bool exists = false;   // the target is there now
        bool changes = false;  // the target will be written
        Outcome outcome = Outcome::Refused;
        std::string failure, note;
    };
    std::vector<Job> jobs;
    std::map<fs::path, std::vector<fs::path>> entriesOf;  // each target folder's entries, listed once
    std::map<std::string, fs::path> targets;              // by the target's name in lower case
    std::string notRegular;
    for (const fs::path& relative : tree.files) {
        Job job;
        job.input = pictures / relative;
        const fs::path folder = FolderIgnoringCase(containers, relative.parent_path());
        auto [listed, unlisted] = entriesOf.try_emplace(folder);
        if (unlisted) {
            std::error_code error;
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
                listed->second.push_back(entry->path());
            std::sort(listed->second.begin(), listed->second.end());
        }
        const std::vector<ContainerKind> kinds = KindsForPicture(relative);
        const std::string stem = PathText(relative.stem());
        std::vector<fs::path> found;
        for (const ContainerKind kind : kinds) {
            for (const fs::path& entry : listed->second)
                if (SameNameIgnoringCase(PathText(entry.filename()), stem + ContainerExtension(kind)))
                    found.push_back(entry);
            job.kind = kind;
            if (!found.empty()) break;
        }
        if (found.empty()) job.kind = kinds.front();
        job.target = found.empty() ? folder / PathFromUtf8(stem + ContainerExtension(job.kind)) : found.front();
        std::error_code error;
        const fs::file_status status = fs::symlink_status(job.target, error);
        job.exists = fs::exists(status);
        if (job.exists && !fs::is_regular_file(status))
            notRegular += (notRegular.empty() ? "" : ", ") + PathText(job.target) + " is " + EntryKind(job.target);
        const auto [first, isNew] = targets.emplace(AsciiLowerCase(PathText(job.target)), job.input);
        if (found.size() > 1) {
            std::string names;
            for (const fs::path& twin : found) names += (names.empty() ? "" : ", ") + PathText(twin.filename());
            job.failure = FileError(job.input, "its container is there under several names that differ only in "
                                               "letter case (" + names + "), one file to the client: replaced none")
                              .what();
        } else if (!isNew) {
            job.failure = FileError(job.input, "goes into the same container as " + PathText(first->second) + " (" +
                                                   PathText(job.target) + "): wrapped once")
                              .what();
        }
        jobs.push_back(std::move(job));
    }
    if (!notRegular.empty()) {
        err << "qvn: nothing was replaced: " << notRegular << "; game files are replaced only as regular files\n";
        return kExitFailed;
    }
    for (const fs::path& relative : tree.notRegular)
        err << "qvn: " << FileError(pictures / relative, "left alone: not a regular file").what() << "\n";
    if (jobs.empty() && tree.notRegular.empty()) {
        err << "qvn: " << FileError(pictures, "no picture file in it or its subfolders").what() << "\n";
        return kExitFailed;
    }

    // What changes, found before anything is backed up or replaced; only
    // what is needed of it is kept, never a whole folder's bytes.
    auto wrapJob = [&](const Job& job) {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(job.input);
        std::optional<std::vector<std::uint8_t>> existing;
        if (job.exists) existing = ReadWholeFile(job.target);
        return ConvertBytes(job.input, [&] { return wrap(job.input, bytes, job.kind, existing); });
    };
    ParallelFor(static_cast<long>(jobs.size()), kFilesPerPart, [&](long begin, long end, int) {
        for (long i = begin; i < end; ++i) {
            Job& job = jobs[i];
            if (!job.failure.empty()) continue;
            try {
                job.changes = wrapJob(job).has_value();
                job.outcome = job.changes ? Outcome::Refused : Outcome::Unchanged;
            } catch (const FileError& failure) {
                job.failure = failure.what();
            }
        }
    });

    std::map<fs::path, std::vector<fs::path>> replacedByFolder;
    for (const Job& job : jobs)
        if (job.changes && job.exists) replacedByFolder[job.target.parent_path()].push_back(job.target.filename());
    std::deque<CommandBackup> backups;  // never moved: each guards itself against a stop
    if (options.backUp)
        for (const auto& [folder, names] : replacedByFolder)
            if (!backups.emplace_back(folder, names, err).made()) return kExitFailed;
    for (Job& job : jobs) {
        std::error_code error;
        if (job.changes && !fs::is_directory(job.target.parent_path(), error) &&
            !fs::create_directories(job.target.parent_path(), error)) {
            job.failure = FileError(job.target.parent_path(), "cannot make the folder: " + error.message()).what();
            job.changes = false;
        }
    }
    ParallelFor(static_cast<long>(jobs.size()), kFilesPerPart, [&](long begin, long end, int) {
        for (long i = begin; i < end; ++i) {
            Job& job = jobs[i];
            if (!job.changes) continue;
            try {
                const std::optional<Converted> converted = wrapJob(job);
                if (!converted) {  // changed back since it was looked at
                    job.outcome = Outcome::Unchanged;
                    continue;
                }
                WriteFileReplacing(job.target, converted->bytes);
                job.outcome = job.exists ? Outcome::Replaced : Outcome::New;
                job.note = converted->note;
            } catch (const FileError& failure) {
                job.failure = failure.what();
                job.outcome = Outcome::Refused;
            }
        }
    });

    std::size_t refused = tree.notRegular.size();
    for (const Job& job : jobs) {
        if (!job.failure.empty()) {
            err << "qvn: " << job.failure << "\n";
            ++refused;
        } else if (job.outcome == Outcome::Replaced || job.outcome == Outcome::New) {
            out << PathText(job.target);
            if (!job.note.empty()) out << "  (" << job.note << ")";
            out << "\n";
        }
    }
    for (const ContainerKind kind : kKinds) {
        std::size_t total = 0, replaced = 0, made = 0, unchanged = 0;
        for (const Job& job : jobs) {
            if (job.kind != kind) continue;
            ++total;
            replaced += job.outcome == Outcome::Replaced;
            made += job.outcome == Outcome::New;
            unchanged += job.outcome == Outcome::Unchanged;
        }
        if (total == 0) continue;
        out << ContainerExtension(kind) << ": " << replaced << " replaced, " << made << " new, " << unchanged
            << " unchanged\n";
    }
    ReportRefused(refused, out);
    for (CommandBackup& backup : backups) backup.Report(err);
    return refused == 0 ? kExitOk : kExitFailed;
}

}  // namespace quorvane
