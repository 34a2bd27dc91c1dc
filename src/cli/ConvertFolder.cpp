/*
 * Turns the reports of a folder unwrap or wrap into qvn's output and returns the exit status. Each
 * refusal or note goes to err as a "qvn:" line, then one summary line per container kind goes to
 * out, then the refused count. In both runs an entry that is not a regular file is counted as
 * refused. A report refused as a whole prints only its reason and fails.
 */
#include "cli/ConvertFolder.h"

#include <string>

#include "cli/Commands.h"
#include "cli/Qvn.h"
#include "platform/FileSystem.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Joins a count with its singular or plural wording: Count(1, "file was", "files were") gives "1
// file was", while Count(0, ...) and Count(3, ...) take the plural.
std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void ReportRefused(std::size_t refused, std::ostream& out) {
    // Prints nothing when nothing was refused, so a clean run ends on its summaries.
    if (refused > 0) out << Count(refused, "file was", "files were") << " refused (the reasons are above).\n";
}

void ReportNotRegular(const std::vector<fs::path>& entries, std::ostream& err) {
    for (const fs::path& entry : entries)
        err << "qvn: " << FileError(entry, "left alone: not a regular file").what() << "\n";
}

}  // namespace

int UnwrapFolder(const fs::path& containers, const fs::path& pictures, const UnwrapFolderOptions& options,
                 std::ostream& out, std::ostream& err) {
    const UnwrapFolderReport report = UnwrapTextureFolder(containers, pictures, options);
    // The whole run was refused, so no per-file lines or summaries follow, only the reason.
    if (report.refused) {
        err << "qvn: " << *report.refused << "\n";
        return kExitFailed;
    }
    ReportNotRegular(report.notRegular, err);
    // Entries left alone start the refused count, so they alone are enough to make the run fail.
    std::size_t refused = report.notRegular.size();
    for (const UnwrappedFile& file : report.files)
        if (!file.failure.empty()) err << "qvn: " << file.failure << "\n", ++refused;
    for (const ContainerKind kind : kContainerKinds) {
        std::size_t total = 0, written = 0;
        for (const UnwrappedFile& file : report.files)
            if (file.kind == kind) ++total, written += file.written;
        // Kinds with no container found print no line, and the rest print in kContainerKinds
        // order. For example, 3 found and 2 written gives "2 of 3".
        if (total == 0) continue;
        out << ContainerExtension(kind) << ": " << written << " of " << total << " unwrapped into "
            << (options.form == PictureForm::Png ? ".png" : PictureExtension(kind)) << " files\n";
    }
    std::size_t trailers = 0, profiles = 0;
    // Adding the comparison's result counts files, not bytes: a file with any trailer adds one,
    // however long the trailer is.
    for (const UnwrappedFile& file : report.files) trailers += file.trailerLeftOut > 0, profiles += file.profileLeftUnapplied;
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
    const WrapFolderReport report = WrapTextureFolder(pictures, containers, options);
    if (report.refused) {
        err << "qvn: " << *report.refused << "\n";
        return kExitFailed;
    }
    ReportNotRegular(report.notRegular, err);
    std::size_t refused = report.notRegular.size();
    for (const WrappedFile& file : report.files) {
        // A superseded picture is named on err, but it is neither counted as refused nor included
        // in its kind's total.
        if (file.outcome == WrapOutcome::Superseded) {
            err << "qvn: " << file.message << "\n";
        } else if (file.outcome == WrapOutcome::Refused) {
            err << "qvn: " << file.message << "\n";
            ++refused;
        } else if (file.outcome == WrapOutcome::Replaced || file.outcome == WrapOutcome::New) {
            out << PathText(file.container);
            if (!file.notes.empty()) out << "  (" << JoinedReasons(file.notes) << ")";
            out << "\n";
        }
    }
    for (const ContainerKind kind : kContainerKinds) {
        std::size_t total = 0, replaced = 0, made = 0, unchanged = 0;
        for (const WrappedFile& file : report.files) {
            if (file.kind != kind || file.outcome == WrapOutcome::Superseded) continue;
            // The total includes refused files, so replaced, new and unchanged can add up to less
            // than it; the total only decides whether the kind's line is printed.
            ++total;
            replaced += file.outcome == WrapOutcome::Replaced;
            made += file.outcome == WrapOutcome::New;
            unchanged += file.outcome == WrapOutcome::Unchanged;
        }
        if (total == 0) continue;
        out << ContainerExtension(kind) << ": " << replaced << " replaced, " << made << " new, " << unchanged
            << " unchanged\n";
    }
    ReportRefused(refused, out);
    // Kept backups are reported last, on err, after every outcome and summary line.
    for (const Backup& kept : report.backups) ReportKeptBackup(kept, containers, err);
    return refused == 0 ? kExitOk : kExitFailed;
}

}  // namespace quorvane
