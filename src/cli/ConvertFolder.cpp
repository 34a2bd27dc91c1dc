#include "cli/ConvertFolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <chrono>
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
// container first: the kind its name carries, a JPEG, TGA or BMP only into
// its own kind, any other picture (a PNG of an unwrapped tree) into
// whichever container has its name.
std::vector<ContainerKind> KindsForPicture(const fs::path& picture) {
    if (const std::optional<ContainerKind> named = KindNamedIn(PathText(picture.filename()))) return {*named};
    const std::string extension = AsciiLowerCase(PathText(picture.extension()));
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jfif") return {ContainerKind::Ozj};
    if (extension == ".bmp") return {ContainerKind::Ozb};
    if (extension == ".tga") return {ContainerKind::Ozt};
    return {ContainerKind::Ozt, ContainerKind::Ozb, ContainerKind::Ozj, ContainerKind::Ozp};
}

fs::file_time_type ModifiedTime(const fs::path& file) {
    std::error_code error;
    return fs::last_write_time(file, error);
}

}  // namespace

bool LiesInside(const fs::path& inner, const fs::path& outer) {
    std::error_code error;
    const fs::path a = fs::weakly_canonical(fs::absolute(inner, error), error);
    const fs::path b = fs::weakly_canonical(fs::absolute(outer, error), error);
    const auto [stop, unused] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return stop == b.end() || (std::next(stop) == b.end() && stop->empty());
}

bool IsPictureFileName(const fs::path& file) {
    static constexpr std::array<std::string_view, 10> kExtensions = {".jpg", ".jpeg", ".tga", ".bmp", ".png",
                                                                     ".gif", ".tif",  ".tiff", ".webp", ".jfif"};
    const std::string extension = AsciiLowerCase(PathText(file.extension()));
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

int UnwrapFolder(const fs::path& containers, const fs::path& pictures, const UnwrapFolderOptions& options,
                 const UnwrapOne& unwrap, std::ostream& out, std::ostream& err) {
    if (LiesInside(pictures, containers)) {
        err << "qvn: " << FileError(pictures, "lies inside " + PathText(containers) +
                                                  ", the folder unwrapped: the pictures would mix with its files; "
                                                  "choose a folder outside it")
                              .what()
            << "\n";
        return kExitFailed;
    }
    const TreeFiles tree = FilesOfTree(containers, IsContainerName);
    const PictureForm form = options.png ? PictureForm::Png : PictureForm::Inside;
    struct Job {
        fs::path input, output;
        ContainerKind kind;
        std::string failure;  // the whole message, naming the file
        Converted converted;  // of its notes, what a count is kept of
    };
    std::vector<Job> jobs;
    // How many containers' pictures take each plain name (in lower case, as
    // on Windows): where two do (a.ozj and a.ozt as PNGs), each keeps its
    // container's kind in its name.
    std::map<std::string, int> plainNames;
    const auto plainName = [&](const fs::path& relative) {
        const ContainerKind kind = *ContainerKindOfExtension(PathText(relative.extension()));
        return AsciiLowerCase(PathText(relative.parent_path() /
                                       PathFromUtf8(UnwrappedName(PathText(relative.filename()), kind, form, false))));
    };
    for (const fs::path& relative : tree.files) ++plainNames[plainName(relative)];
    // Two containers whose pictures still take one name: names that differ
    // only in letter case, one file on Windows.
    std::map<std::string, fs::path> outputs;
    for (const fs::path& relative : tree.files) {
        Job job{containers / relative, {}, *ContainerKindOfExtension(PathText(relative.extension())), {}, {}};
        const bool shared = plainNames[plainName(relative)] > 1;
        const fs::path outputName =
            relative.parent_path() / PathFromUtf8(UnwrappedName(PathText(relative.filename()), job.kind, form, shared));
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
        err << "qvn: " << FileError(containers, "no .ozj, .ozt, .ozb or .ozp file in it or its subfolders").what() << "\n";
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
                Converted converted = ConvertBytes(job.input, [&] { return unwrap(job.input, bytes); });
                // The user's own copies, made again by running again: not
                // flushed to the disk one by one.
                if (options.force) WriteFileReplacing(job.output, converted.bytes);
                else if (!WriteNewUserCopy(job.output, converted.bytes))
                    throw FileError(job.output, "already exists; --force replaces it");
                converted.bytes = {};
                job.converted = std::move(converted);
            } catch (const FileError& failure) {
                job.failure = failure.what();
            }
        }
    });
    std::size_t refused = tree.notRegular.size();
    for (const Job& job : jobs)
        if (!job.failure.empty()) err << "qvn: " << job.failure << "\n", ++refused;
    for (const ContainerKind kind : kContainerKinds) {
        std::size_t total = 0, written = 0;
        for (const Job& job : jobs)
            if (job.kind == kind) ++total, written += job.failure.empty();
        if (total == 0) continue;
        out << ContainerExtension(kind) << ": " << written << " of " << total << " unwrapped into "
            << (options.png ? ".png" : PictureExtension(kind)) << " files\n";
    }
    std::size_t trailers = 0, profiles = 0;
    for (const Job& job : jobs) trailers += job.converted.trailerLeftOut > 0, profiles += job.converted.profileLeftUnapplied;
    if (trailers > 0)
        out << Count(trailers, ".ozj holds", ".ozj hold") << " bytes after the JPEG's end, left out (the client never "
            << "reads them; qvn unwrap FILE names each)\n";
    if (profiles > 0)
        out << Count(profiles, "picture's", "pictures'") << " colour profile left unapplied, as the client leaves it\n";
    ReportRefused(refused, out);
    return refused == 0 ? kExitOk : kExitFailed;
}

int WrapFolder(const fs::path& pictures, const fs::path& containers, const WrapFolderOptions& options,
               std::ostream& out, std::ostream& err) {
    const TreeFiles tree = FilesOfTree(pictures, IsPictureFileName);
    enum class Outcome { Refused, Unchanged, Replaced, New, Superseded };
    struct Job {
        fs::path input, target;
        ContainerKind kind = ContainerKind::Ozt;
        bool exists = false;   // the target is there now
        bool changes = false;  // the target will be written
        Outcome outcome = Outcome::Refused;
        std::string failure;
        std::vector<std::string> notes;
    };
    std::vector<Job> jobs;
    std::map<fs::path, std::vector<fs::path>> entriesOf;  // each target folder's entries, listed once
    std::map<std::string, std::size_t> targets;           // the job taking each target, by its name in lower case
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
        // "a.ozt.png" goes into a.ozt.
        const std::string stem = PathText(KindNamedIn(PathText(relative.filename())) ? relative.stem().stem() : relative.stem());
        // The containers of its name there, by kind.
        std::vector<std::pair<ContainerKind, std::vector<fs::path>>> there;
        for (const ContainerKind kind : kinds) {
            std::vector<fs::path> same;
            for (const fs::path& entry : listed->second)
                if (SameNameIgnoringCase(PathText(entry.filename()), stem + ContainerExtension(kind))) same.push_back(entry);
            if (!same.empty()) there.emplace_back(kind, std::move(same));
        }
        job.kind = there.empty() ? kinds.front() : there.front().first;
        const std::vector<fs::path> found = there.empty() ? std::vector<fs::path>{} : there.front().second;
        job.target = found.empty() ? folder / PathFromUtf8(stem + ContainerExtension(job.kind)) : found.front();
        std::error_code error;
        const fs::file_status status = fs::symlink_status(job.target, error);
        job.exists = fs::exists(status);
        if (job.exists && !fs::is_regular_file(status))
            notRegular += (notRegular.empty() ? "" : ", ") + PathText(job.target) + " is " + EntryKind(job.target);
        if (there.size() > 1) {
            std::string containersThere, names;
            for (const auto& [kind, entries] : there) {
                containersThere += (containersThere.empty() ? "" : ", ") + PathText(entries.front().filename());
                names += (names.empty() ? "" : " or ") + stem + ContainerExtension(kind) + PathText(relative.extension());
            }
            job.failure = FileError(job.input, "containers of several kinds have its name (" + containersThere +
                                                   "): name it " + names + " to say which it goes into")
                              .what();
        } else if (found.size() > 1) {
            std::string names;
            for (const fs::path& twin : found) names += (names.empty() ? "" : ", ") + PathText(twin.filename());
            job.failure = FileError(job.input, "its container is there under several names that differ only in "
                                               "letter case (" + names + "), one file to the client: replaced none")
                              .what();
        }
        // Two pictures for one container (an edited TGA beside the PNG of
        // the same texture): the newer is taken, and that is said.
        const auto [first, isNew] = targets.emplace(AsciiLowerCase(PathText(job.target)), jobs.size());
        if (!isNew && job.failure.empty()) {
            Job& other = jobs[first->second];
            const fs::file_time_type mine = ModifiedTime(job.input), theirs = ModifiedTime(other.input);
            if (mine == theirs) {
                const std::string both = PathText(other.input.filename()) + " and " + PathText(job.input.filename()) +
                                         " both go into " + PathText(job.target) +
                                         " and were changed at the same time: wrapped neither; move one away";
                job.failure = FileError(job.input, both).what();
                if (other.failure.empty()) other.failure = FileError(other.input, both).what();
            } else {
                Job& older = mine > theirs ? other : job;
                const Job& newer = mine > theirs ? job : other;
                older.outcome = Outcome::Superseded;
                older.failure = PathText(older.input) + ": left out: " + PathText(newer.input.filename()) +
                                ", the newer picture of " + PathText(job.target.filename()) + ", was taken";
                if (mine > theirs) first->second = jobs.size();
            }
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

    // What changes, found before anything is backed up or replaced, by
    // comparing pictures; the containers are made once, when written.
    const auto bytesOf = [](const Job& job) {
        std::pair<std::vector<std::uint8_t>, std::optional<std::vector<std::uint8_t>>> read{ReadWholeFile(job.input), {}};
        if (job.exists) read.second = ReadWholeFile(job.target);
        return read;
    };
    ParallelFor(static_cast<long>(jobs.size()), kFilesPerPart, [&](long begin, long end, int) {
        for (long i = begin; i < end; ++i) {
            Job& job = jobs[i];
            if (!job.failure.empty()) continue;
            try {
                const auto [picture, existing] = bytesOf(job);
                job.changes = !existing || !HoldsPicture(*existing, job.kind, PathText(job.input.filename()), picture);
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
    if (options.backUp && !replacedByFolder.empty()) {
        std::vector<fs::path> folders;
        for (const auto& [folder, names] : replacedByFolder) folders.push_back(folder);
        const std::string runName = FreeBackupName(folders, std::chrono::system_clock::now());
        for (const auto& [folder, names] : replacedByFolder)
            if (!backups.emplace_back(folder, names, err, runName, containers).made()) return kExitFailed;
    }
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
                const auto [picture, existing] = bytesOf(job);
                std::optional<std::span<const std::uint8_t>> old;
                if (existing) old = std::span<const std::uint8_t>(*existing);
                Converted converted = ConvertBytes(job.input, [&] {
                    return WrapPicture(PathText(job.input.filename()), picture, job.kind, options.misread, old);
                });
                WriteFileReplacing(job.target, converted.bytes);
                job.outcome = job.exists ? Outcome::Replaced : Outcome::New;
                job.notes = std::move(converted.notes);
            } catch (const FileError& failure) {
                job.failure = failure.what();
                job.outcome = Outcome::Refused;
            }
        }
    });

    std::size_t refused = tree.notRegular.size();
    for (const Job& job : jobs) {
        if (job.outcome == Outcome::Superseded) {
            err << "qvn: " << job.failure << "\n";
        } else if (!job.failure.empty()) {
            err << "qvn: " << job.failure << "\n";
            ++refused;
        } else if (job.outcome == Outcome::Replaced || job.outcome == Outcome::New) {
            out << PathText(job.target);
            if (!job.notes.empty()) out << "  (" << JoinedReasons(job.notes) << ")";
            out << "\n";
        }
    }
    for (const ContainerKind kind : kContainerKinds) {
        std::size_t total = 0, replaced = 0, made = 0, unchanged = 0;
        for (const Job& job : jobs) {
            if (job.kind != kind || job.outcome == Outcome::Superseded) continue;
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
