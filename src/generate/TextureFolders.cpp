#include "generate/TextureFolders.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <stdexcept>

#include "generate/ReplacementBackup.h"
#include "imaging/PictureLimits.h"
#include "platform/FileSystem.h"
#include "platform/ParallelFor.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Files per thread below which a second thread costs more than it saves.
constexpr long kFilesPerPart = 4;

bool IsContainerName(const fs::path& file) { return ContainerKindOfExtension(PathText(file.extension())).has_value(); }

// Runs `each(i)` for every i below `count` on every core, each thread taking
// the next file when it has done one: files differ in size a hundredfold, so
// a fixed run of files per core left one core idle for the last part.
template <class Each>
void ForEachFileOnCores(std::size_t count, Each&& each) {
    std::atomic<std::size_t> next{0};
    const long threads = std::clamp<long>(static_cast<long>(count) / kFilesPerPart, 1, ParallelParts());
    ParallelFor(threads, 1, [&](long, long, int) {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) each(i);
    });
}

// Runs `convert`, reporting what it cannot take as a FileError naming `file`.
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

// Counts the files done for `work`'s progress, from any thread.
class ProgressCount {
public:
    ProgressCount(const FolderWork& work, std::size_t total) : work_(work), total_(total) {
        if (work_.progress) work_.progress(0, total_);
    }
    void OneDone() {
        const std::size_t done = done_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (work_.progress) work_.progress(done, total_);
    }

private:
    const FolderWork& work_;
    std::size_t total_;
    std::atomic<std::size_t> done_{0};
};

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

UnwrapFolderReport UnwrapTextureFolder(const fs::path& containers, const fs::path& pictures,
                                       const UnwrapFolderOptions& options, const FolderWork& work) {
    UnwrapFolderReport report;
    if (LiesInside(pictures, containers)) {
        report.refused = FileError(pictures, "lies inside " + PathText(containers) +
                                                 ", the folder unwrapped: the pictures would mix with its files; "
                                                 "choose a folder outside it")
                             .what();
        return report;
    }
    TreeFiles tree = FilesOfTree(containers, IsContainerName);
    if (!options.only.empty()) {
        std::erase_if(tree.files, [&](const fs::path& relative) {
            return std::find(options.only.begin(), options.only.end(), relative) == options.only.end();
        });
        tree.notRegular.clear();
    }
    for (const fs::path& relative : tree.notRegular) report.notRegular.push_back(containers / relative);
    if (tree.files.empty() && tree.notRegular.empty()) {
        report.refused = FileError(containers, "no .ozj, .ozt, .ozb or .ozp file in it or its subfolders").what();
        return report;
    }
    // How many containers' pictures take each plain name (in lower case, as
    // on Windows): where two do (a.ozj and a.ozt as PNGs), each keeps its
    // container's kind in its name.
    std::map<std::string, int> plainNames;
    const auto plainName = [&](const fs::path& relative) {
        const ContainerKind kind = *ContainerKindOfExtension(PathText(relative.extension()));
        return AsciiLowerCase(PathText(relative.parent_path() /
                                       PathFromUtf8(UnwrappedName(PathText(relative.filename()), kind, options.form, false))));
    };
    for (const fs::path& relative : tree.files) ++plainNames[plainName(relative)];
    // Two containers whose pictures still take one name: names that differ
    // only in letter case, one file on Windows.
    std::map<std::string, fs::path> outputs;
    for (const fs::path& relative : tree.files) {
        UnwrappedFile file;
        file.container = containers / relative;
        file.kind = *ContainerKindOfExtension(PathText(relative.extension()));
        const bool shared = plainNames[plainName(relative)] > 1;
        const fs::path outputName = relative.parent_path() /
                                    PathFromUtf8(UnwrappedName(PathText(relative.filename()), file.kind, options.form, shared));
        file.picture = pictures / outputName;
        const auto [first, isNew] = outputs.emplace(AsciiLowerCase(PathText(outputName)), file.container);
        if (!isNew)
            file.failure = FileError(file.container, "its picture would be " + PathText(file.picture) + ", which " +
                                                         PathText(first->second) + " already gives its picture")
                               .what();
        report.files.push_back(std::move(file));
    }
    // The subfolders first, on one thread: two threads making one folder
    // would see each other's.
    for (UnwrappedFile& file : report.files) {
        std::error_code error;
        if (file.failure.empty() && !fs::is_directory(file.picture.parent_path(), error) &&
            !fs::create_directories(file.picture.parent_path(), error))
            file.failure = FileError(file.picture.parent_path(), "cannot make the folder: " + error.message()).what();
    }
    ProgressCount progress(work, report.files.size());
    std::atomic<bool> cancelled{false};
    ForEachFileOnCores(report.files.size(), [&](std::size_t i) {
        {
            UnwrappedFile& file = report.files[i];
            if (work.Cancelled()) {
                cancelled = true;
                return;
            }
            if (file.failure.empty()) try {
                    const std::vector<std::uint8_t> bytes = ReadWholeFile(file.container);
                    const Converted converted =
                        ConvertBytes(file.container, [&] { return UnwrapContainer(bytes, file.kind, options.form); });
                    // The user's own copies, made again by running again: not
                    // flushed to the disk one by one.
                    if (options.replace) WriteFileReplacing(file.picture, converted.bytes);
                    else if (!WriteNewUserCopy(file.picture, converted.bytes))
                        throw FileError(file.picture, "already exists; --force replaces it");
                    file.written = true;
                    file.notes = converted.notes;
                    file.trailerLeftOut = converted.trailerLeftOut;
                    file.profileLeftUnapplied = converted.profileLeftUnapplied;
                } catch (const FileError& failure) {
                    file.failure = failure.what();
                }
            progress.OneDone();
        }
    });
    report.cancelled = cancelled;
    return report;
}

WrapFolderReport WrapTextureFolder(const fs::path& pictures, const fs::path& containers,
                                   const WrapFolderOptions& options, const FolderWork& work) {
    WrapFolderReport report;
    const TreeFiles tree = FilesOfTree(pictures, IsPictureFileName);
    using Outcome = WrapOutcome;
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
        report.refused = "nothing was replaced: " + notRegular + "; game files are replaced only as regular files";
        return report;
    }
    for (const fs::path& relative : tree.notRegular) report.notRegular.push_back(pictures / relative);
    if (jobs.empty() && tree.notRegular.empty()) {
        report.refused = FileError(pictures, "no picture file in it or its subfolders").what();
        return report;
    }
    // Each picture counts twice: once looked at, once written (or not).
    ProgressCount progress(work, 2 * jobs.size());

    // What changes, found before anything is backed up or replaced, by
    // comparing pictures; the containers are made once, when written.
    const auto bytesOf = [](const Job& job) {
        std::pair<std::vector<std::uint8_t>, std::optional<std::vector<std::uint8_t>>> read{ReadWholeFile(job.input), {}};
        if (job.exists) read.second = ReadWholeFile(job.target);
        return read;
    };
    ForEachFileOnCores(jobs.size(), [&](std::size_t i) {
        if (!work.Cancelled()) {
            Job& job = jobs[i];
            if (job.failure.empty()) try {
                    const auto [picture, existing] = bytesOf(job);
                    job.changes = !existing || !HoldsPicture(*existing, job.kind, PathText(job.input.filename()), picture);
                    job.outcome = job.changes ? Outcome::Refused : Outcome::Unchanged;
                } catch (const FileError& failure) {
                    job.failure = failure.what();
                }
            progress.OneDone();
        }
    });

    std::map<fs::path, std::vector<fs::path>> replacedByFolder;
    for (const Job& job : jobs)
        if (job.changes && job.exists) replacedByFolder[job.target.parent_path()].push_back(job.target.filename());
    std::deque<ReplacementBackup> backups;  // never moved: each guards itself against a stop
    if (options.backUp && !replacedByFolder.empty() && !work.Cancelled()) {
        std::vector<fs::path> folders;
        for (const auto& [folder, names] : replacedByFolder) folders.push_back(folder);
        try {
            const std::string runName = FreeBackupName(folders, std::chrono::system_clock::now());
            for (const auto& [folder, names] : replacedByFolder) backups.emplace_back(folder, names, runName);
        } catch (const FileError& failure) {
            // What was backed up already is dropped again: nothing was replaced.
            for (ReplacementBackup& backup : backups) backup.Finish();
            report.refused = std::string(failure.what()) + "; nothing was replaced";
            return report;
        }
    }
    for (Job& job : jobs) {
        std::error_code error;
        if (job.changes && !fs::is_directory(job.target.parent_path(), error) &&
            !fs::create_directories(job.target.parent_path(), error)) {
            job.failure = FileError(job.target.parent_path(), "cannot make the folder: " + error.message()).what();
            job.changes = false;
        }
    }
    std::atomic<bool> cancelled{false};
    ForEachFileOnCores(jobs.size(), [&](std::size_t i) {
        {
            Job& job = jobs[i];
            if (work.Cancelled()) {
                cancelled = true;
                return;
            }
            if (!job.changes) {
                progress.OneDone();
                return;
            }
            try {
                const auto read = bytesOf(job);
                const std::vector<std::uint8_t>& picture = read.first;
                const std::optional<std::vector<std::uint8_t>>& existing = read.second;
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
            progress.OneDone();
        }
    });
    report.cancelled = cancelled;

    for (Job& job : jobs) {
        WrappedFile file{job.input, job.target, job.kind, job.outcome, job.failure, std::move(job.notes)};
        // A picture a cancelled run never reached changed nothing.
        if (report.cancelled && job.outcome == Outcome::Refused && job.failure.empty()) file.outcome = Outcome::Unchanged;
        report.files.push_back(std::move(file));
    }
    for (ReplacementBackup& backup : backups)
        if (std::optional<Backup> kept = backup.Finish()) report.backups.push_back(std::move(*kept));
    return report;
}

}  // namespace quorvane
