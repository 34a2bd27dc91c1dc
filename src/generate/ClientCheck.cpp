/*
 * Checks the game containers in a client folder and reports, in words, what the client would
 * refuse or misdraw. CheckKind runs CheckContainer for each tile of a kind; that finds the file
 * ignoring letter case, records other-case twins, reads the bytes and passes them through
 * CheckOzjBytes, which reads the layout, then the frame, then decodes. CheckEveryContainer walks a
 * whole tree and runs CheckAnyContainer on each file in parallel; CheckContainerBytes picks the
 * checks by extension. It then flags names that differ only in case. FindObstacles and
 * DescribeObstacles find and word the entries that would stop a run from replacing its files.
 */
#include "generate/ClientCheck.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "generate/GameFileBackup.h"
#include "generate/TextureConversion.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"
#include "platform/ParallelFor.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Width first, then height: SizeText(256, 64) gives "256x64".
std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Appends the verdict's problems and notes to those already in `check`, then compares the frame's
// size with the tile's.
void CheckFrame(ContainerCheck& check, std::span<const std::uint8_t> jpeg) {
    try {
        const JpegFrame frame = ReadJpegFrame(jpeg);
        check.frame = frame;
        JpegVerdict verdict = ClientVerdictOnFrame(frame);
        check.problems.insert(check.problems.end(), verdict.problems.begin(), verdict.problems.end());
        check.notes.insert(check.notes.end(), verdict.notes.begin(), verdict.notes.end());
        // A container of no interface kind has no size to keep.
        if (check.expectedWidth != 0 && (frame.X != check.expectedWidth || frame.Y != check.expectedHeight))
            check.problems.push_back("picture is " + SizeText(frame.X, frame.Y) + ", the tile is " +
                                     SizeText(check.expectedWidth, check.expectedHeight));
    } catch (const std::invalid_argument& unreadable) {
        // Only std::invalid_argument becomes a problem here, unlike CheckDecoding, which catches
        // any std::exception.
        check.problems.push_back(std::string("JPEG frame header unreadable: ") + unreadable.what());
    }
}

// The decoded picture is discarded; only the fact that decoding finished without throwing is kept,
// in `decodes`.
void CheckDecoding(ContainerCheck& check, std::span<const std::uint8_t> jpeg) {
    try {
        DecodePicture(jpeg);
        check.decodes = true;
    } catch (const std::exception& failure) {  // PictureError, or whatever else a decoder throws
        check.problems.push_back(std::string("JPEG does not decode: ") + failure.what());
    }
}

// The container's layout, head, JPEG and its decoding, into `check`.
void CheckOzjBytes(ContainerCheck& check, std::span<const std::uint8_t> bytes) {
    // A file that is not a container at all ends the check with one problem, so layout, frame and
    // decodes stay unset.
    OzjContents contents;
    try {
        contents = ReadOzjTolerantly(bytes);
    } catch (const std::invalid_argument& notContainer) {
        // The size must exceed the head so that the TGA test sees at least one byte past it.
        if (bytes.size() > kOzjHeadLength && LooksLikeTga(bytes.subspan(kOzjHeadLength)))
            check.problems.push_back("a TGA named .ozj: it holds a TGA behind a 24-byte head, and the client reads "
                                     "an .ozj as a JPEG");
        else check.problems.push_back(notContainer.what());
        return;
    }
    check.layout = contents.layout;
    // A JPEG cut short still has its frame header read below, but it is not decoded.
    if (!contents.complete) check.problems.push_back(kOzjJpegCutShort);
    if (contents.layout == OzjLayout::Headed) {
        // A JPEG cut short may be shorter than the head it would have copied.
        check.headMatches = contents.jpeg.size() >= kOzjHeadLength &&
                            std::equal(bytes.begin(), bytes.begin() + kOzjHeadLength, contents.jpeg.begin());
        if (!check.headMatches)
            check.notes.push_back("its head is not a copy of the JPEG's first 24 bytes (the client skips it)");
    } else {
        // Only the unheaded layout reaches here, and it is a problem rather than a note because
        // the client reads from offset 24.
        check.problems.push_back("no head: the JPEG starts at offset 0, where the client expects it at 24");
    }
    CheckFrame(check, contents.jpeg);
    // Skipping the decoder on a cut-short JPEG keeps that file at one problem for the cut, rather
    // than adding the decoder's error as well.
    if (contents.complete) CheckDecoding(check, contents.jpeg);
}

}  // namespace

// A missing file returns with present false and no problems, and its path is set to folder/name so
// that callers can still report where it was expected.
ContainerCheck CheckContainer(const fs::path& folder, const Tile& tile) {
    ContainerCheck check;
    check.name = tile.ContainerName();
    check.expectedWidth = tile.width;
    check.expectedHeight = tile.height;
    const std::optional<fs::path> found = FindIgnoringCase(folder, check.name);
    check.path = found.value_or(folder / PathFromUtf8(check.name));
    check.present = found.has_value();
    if (!check.present) return check;
    // Twins are entries of the folder: on a file system that ignores case,
    // the path found by its expected name is the one entry of another case.
    std::vector<fs::path> entries;
    std::error_code error;
    // A directory error ends the scan quietly; the twins found up to that point are kept.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (SameNameIgnoringCase(PathText(entry->path().filename()), check.name)) entries.push_back(entry->path());
    if (entries.size() > 1) {
        // Sorting makes the order of twins stable. The found path is then removed, or the first
        // entry if the found spelling is not among them. For example, entries {A.ozj, a.ozj} with
        // a.ozj found leave twins {A.ozj}.
        std::sort(entries.begin(), entries.end());
        const auto own = std::find(entries.begin(), entries.end(), check.path);
        entries.erase(own != entries.end() ? own : entries.begin());
        check.twins = std::move(entries);
        std::string names;
        for (const fs::path& twin : check.twins) names += (names.empty() ? "" : ", ") + PathText(twin.filename());
        check.problems.push_back("also there as " + names +
                                 ": one file to the client, which loads either of them depending on the file system");
    }

    std::vector<std::uint8_t> bytes;
    try {
        // Only a FileError becomes a problem here; the check stops there, with present still true.
        bytes = ReadWholeFile(check.path);
    } catch (const FileError& failure) {
        check.problems.push_back(failure.what());
        return check;
    }
    CheckOzjBytes(check, bytes);
    return check;
}

// Each pair's bool marks a name whose duplicates matter. Containers always count, copies only when
// the kind keeps them, and cleanup copies never. Every folder entry is compared with every name.
FolderObstacles FindObstacles(const fs::path& folder, std::span<const InterfaceKind* const> kinds) {
    // Every name the run writes or deletes, and which of them name game
    // files that must exist once (the containers and the kept copies).
    std::vector<std::pair<std::string, bool>> names;
    for (const InterfaceKind* kind : kinds)
        for (const Tile& tile : kind->tiles) {
            names.emplace_back(tile.ContainerName(), true);
            names.emplace_back(std::string(tile.copyName), kind->keepsTileCopies);
            names.emplace_back(tile.CleanupCopyName(), false);
        }
    std::vector<std::vector<fs::path>> found(names.size());
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = PathText(entry->path().filename());
        for (std::size_t i = 0; i < names.size(); ++i)
            if (SameNameIgnoringCase(name, names[i].first)) found[i].push_back(entry->path());
    }
    FolderObstacles obstacles;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::sort(found[i].begin(), found[i].end());
        for (const fs::path& entry : found[i]) {
            std::error_code notThere;
            // symlink_status does not follow links, so a link under one of these names counts as
            // not regular even when it points to a regular file.
            if (!fs::is_regular_file(fs::symlink_status(entry, notThere)) &&
                std::find(obstacles.notRegular.begin(), obstacles.notRegular.end(), entry) == obstacles.notRegular.end())
                obstacles.notRegular.push_back(entry);
        }
        // A group already recorded, reached through another name that matches the same entries, is
        // not added twice.
        if (names[i].second && found[i].size() > 1 &&
            std::find(obstacles.twins.begin(), obstacles.twins.end(), found[i]) == obstacles.twins.end())
            obstacles.twins.push_back(found[i]);
    }
    return obstacles;
}

// Joins the not-regular entries with ", ", then "; ", then each twin group as "a, b and c". For
// example, one group {a.ozj, A.OZJ} alone gives "a.ozj and A.OZJ are one file to the game client,
// which loads either depending on its file system".
std::string DescribeObstacles(const FolderObstacles& obstacles) {
    std::string text;
    for (std::size_t i = 0; i < obstacles.notRegular.size(); ++i)
        text += (i ? ", " : "") + PathText(obstacles.notRegular[i].filename()) + " is " +
                EntryKind(obstacles.notRegular[i]);
    // With no twins, the text ends after the not-regular part with no trailing clause, so
    // obstacles with nothing in them give an empty string.
    if (obstacles.twins.empty()) return text;
    if (!text.empty()) text += "; ";
    for (std::size_t g = 0; g < obstacles.twins.size(); ++g) {
        text += g ? ", " : "";
        for (std::size_t i = 0; i < obstacles.twins[g].size(); ++i)
            text += (i == 0 ? "" : i + 1 == obstacles.twins[g].size() ? " and " : ", ") +
                    PathText(obstacles.twins[g][i].filename());
    }
    text += obstacles.twins.size() == 1 ? " are one file" : " are each one file";
    return text + " to the game client, which loads either depending on its file system";
}

// The result points at `kind`, so `kind` must outlive it.
KindCheck CheckKind(const fs::path& folder, const InterfaceKind& kind) {
    KindCheck check;
    check.kind = &kind;
    for (const Tile& tile : kind.tiles) check.containers.push_back(CheckContainer(folder, tile));
    return check;
}

int KindCheck::PresentCount() const {
    return static_cast<int>(
        std::count_if(containers.begin(), containers.end(), [](const ContainerCheck& c) { return c.present; }));
}

// Damage wins over counting. For example, 3 of 5 present and all sound gives Incomplete, one
// present but unsound gives Damaged, and a kind with no tiles gives Absent.
KindState KindCheck::State() const {
    const bool damaged =
        std::any_of(containers.begin(), containers.end(), [](const ContainerCheck& c) { return c.present && !c.Sound(); });
    if (damaged) return KindState::Damaged;
    const int present = PresentCount();
    if (present == 0) return KindState::Absent;
    return present == static_cast<int>(containers.size()) ? KindState::Sound : KindState::Incomplete;
}

namespace {

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) {
    // The JPEG start-of-image marker FF D8 followed by the next marker's FF.
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// What a container's bytes hold, told by content alone, in words: "a JPEG",
// "a TGA", "a BMP", or nothing when it is none of them.
std::optional<std::string> WhatItHolds(std::span<const std::uint8_t> bytes) {
    // A JPEG is accepted at offset 0 or behind the 24-byte head; the other formats are looked for
    // only behind the texture head. JPEG is tested first.
    if (LooksLikeJpeg(bytes) || (bytes.size() > kOzjHeadLength && LooksLikeJpeg(bytes.subspan(kOzjHeadLength))))
        return "a JPEG";
    if (bytes.size() > kTextureHeadLength) {
        const std::span<const std::uint8_t> inside = bytes.subspan(kTextureHeadLength);
        if (LooksLikeBmp(inside)) return "a BMP";
        if (LooksLikePng(inside)) return "a PNG";
        if (LooksLikeTga(inside)) return "a TGA";
    }
    return std::nullopt;
}

const char* PictureFormat(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::Ozj: return "a JPEG";
    case ContainerKind::Ozt: return "a TGA";
    case ContainerKind::Ozb: return "a BMP";
    case ContainerKind::Ozp: return "a PNG";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

// The kind whose picture format `holds` names.
ContainerKind KindHolding(const std::string& holds) {
    // This turns WhatItHolds's words back into a kind; anything unmatched falls back to Ozj.
    for (const ContainerKind kind : kContainerKinds)
        if (holds == PictureFormat(kind)) return kind;
    return ContainerKind::Ozj;
}

}  // namespace

// Content of another kind's format stops here with one problem. For example, an .ozt holding a BMP
// gives "it holds a BMP, not a TGA: …". Content that matches no format goes on to this kind's own
// checks.
void CheckContainerBytes(FileCheck& check, std::span<const std::uint8_t> bytes) {
    const std::string expected = PictureFormat(check.kind);
    const std::optional<std::string> holds = WhatItHolds(bytes);
    if (holds && *holds != expected) {
        check.problems.push_back("it holds " + *holds + ", not " + expected + ": the client reads an " +
                                 ContainerExtension(check.kind) + " as " + expected + "; it would be read as an " +
                                 ContainerExtension(KindHolding(*holds)));
        return;
    }
    if (check.kind == ContainerKind::Ozj) {
        // This ContainerCheck keeps an expected width of 0, so CheckFrame does not compare sizes
        // for a file found by name alone.
        ContainerCheck ozj;
        CheckOzjBytes(ozj, bytes);
        check.problems = std::move(ozj.problems);
        check.notes = std::move(ozj.notes);
        return;
    }
    TextureContents contents;
    try {
        contents = ReadTextureContainer(bytes);
    } catch (const std::invalid_argument& tooShort) {
        check.problems.push_back(tooShort.what());
        return;
    }
    if (!contents.headMatches)
        check.notes.push_back("its head is not a copy of the " + expected.substr(2) + "'s first 4 bytes (the client skips it)");
    for (const std::string& why : WhyClientMisreads(check.kind, contents.picture)) check.problems.push_back(why);
    // Only a TGA container gets notes about the picture itself; BMP and PNG get the misread
    // problems alone.
    if (check.kind == ContainerKind::Ozt)
        for (const std::string& note : TgaNotes(contents.picture)) check.notes.push_back(note);
}

FileCheck CheckAnyContainer(const fs::path& folder, const fs::path& relative) {
    FileCheck check;
    check.path = folder / relative;
    check.relative = relative;
    // An unknown extension is checked as an .ozj.
    check.kind = ContainerKindOfExtension(PathText(relative.extension())).value_or(ContainerKind::Ozj);
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(check.path);
        CheckContainerBytes(check, bytes);
    } catch (const FileError& failure) {
        check.problems.push_back(failure.what());
    }
    return check;
}

std::vector<FileCheck> CheckEveryContainer(const fs::path& folder) {
    const TreeFiles tree = FilesOfTree(
        folder, [](const fs::path& file) { return ContainerKindOfExtension(PathText(file.extension())).has_value(); });
    const std::vector<fs::path>& files = tree.files;
    const std::vector<fs::path>& notRegular = tree.notRegular;

    // Sized before the parallel loop, so each index is written by exactly one iteration and the
    // vector never reallocates while threads write to it.
    std::vector<FileCheck> checks(files.size());
    // Decoding every JPEG is most of the work: a few files per thread pay
    // for starting it.
    ParallelFor(static_cast<long>(files.size()), 4, [&](long begin, long stop, int) {
        for (long i = begin; i < stop; ++i) checks[i] = CheckAnyContainer(folder, files[i]);
    });
    // Entries that are not regular files are added after the parallel pass with nothing read from
    // them, so they join the case grouping and sorting below.
    for (const fs::path& relative : notRegular) {
        FileCheck check;
        check.path = folder / relative;
        check.relative = relative;
        check.kind = *ContainerKindOfExtension(PathText(relative.extension()));
        check.problems.push_back("not a regular file (a link, a pipe or a device): nothing was read of it");
        checks.push_back(std::move(check));
    }
    // The client's file system ignores letter case: names that differ only in
    // it are one file, and which of them it loads depends on the file system.
    std::map<std::string, std::vector<std::size_t>> byName;
    // The key is the whole relative path in lower case, subfolders included:
    // "Interface/LSBg01.ozj" and "interface/lsbg01.OZJ" share a key.
    for (std::size_t i = 0; i < checks.size(); ++i) byName[AsciiLowerCase(PathText(checks[i].relative))].push_back(i);
    for (const auto& [name, group] : byName) {
        if (group.size() < 2) continue;
        for (const std::size_t i : group) {
            std::string others;
            for (const std::size_t j : group)
                if (j != i) others += (others.empty() ? "" : ", ") + PathText(checks[j].relative.filename());
            // Each member of a group gets its own problem naming only the others.
            checks[i].problems.push_back("also there as " + others +
                                         ": one file to the client, which loads either of them depending on the file system");
        }
    }
    // Sorting comes last, because byName holds indices into the unsorted order.
    std::sort(checks.begin(), checks.end(), [](const FileCheck& a, const FileCheck& b) { return a.relative < b.relative; });
    return checks;
}

}  // namespace quorvane
