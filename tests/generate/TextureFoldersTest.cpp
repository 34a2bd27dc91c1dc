// The folder conversions as a window drives them: progress from every
// thread, a cancel that leaves only whole files, and a chosen few.
#include "generate/TextureFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Fills a 9 by 7 BGRA picture, 252 bytes, with shade + 3·i cut to 8 bits, so each shade gives
// different bytes (shade 1 gives 1, 4, 7, …). It then encodes the picture as TGA and wraps that in
// the texture container, so every file in the client folder differs from the others.
Bytes Texture(int shade) {
    BgraPicture picture{9, 7, Bytes(9 * 7 * 4)};
    for (std::size_t i = 0; i < picture.bgra.size(); ++i) picture.bgra[i] = static_cast<std::uint8_t>(shade + i * 3);
    return WrapInTextureContainer(WriteTextureTga(picture));
}

// A client folder of `count` textures in two subfolders.
void MakeClient(const fs::path& client, int count) {
    // Odd i goes to Item and even i to Interface, so 40 files split 20 and 20; tex0 lands in
    // Interface and tex3 in Item, the two the selection below picks.
    for (int i = 0; i < count; ++i) {
        const fs::path file = client / (i % 2 ? "Item" : "Interface") / ("tex" + std::to_string(i) + ".ozt");
        fs::create_directories(file.parent_path());
        WriteBytes(file, Texture(i));
    }
}

std::vector<fs::path> FilesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    // A missing root gives an empty list, so a run that wrote nothing still counts as zero files.
    if (!fs::exists(root)) return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

// Progress may arrive from several threads, so the lock guards `seen` and the cancel flag is
// atomic; raising the cancel at count 6 must stop the run well short of 40 files.
TEST(TextureFolders, ProgressCountsEveryFileAndACancelLeavesOnlyWholeFiles) {
    TempFolder folder;
    MakeClient(folder / "Data", 40);
    std::mutex lock;
    std::vector<std::size_t> seen;
    std::atomic<bool> cancel{false};
    FolderWork work;
    work.cancel = &cancel;
    // Every call must report the full total of 40, because the empty selection below means all
    // files.
    work.progress = [&](std::size_t done, std::size_t total) {
        const std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(total, 40u);
        seen.push_back(done);
        if (done == 6) cancel = true;
    };
    const UnwrapFolderReport report =
        UnwrapTextureFolder(folder / "Data", folder / "out", {PictureForm::Png, false, {}}, work);
    EXPECT_TRUE(report.cancelled);
    const std::vector<fs::path> written = FilesUnder(folder / "out");
    std::size_t reported = 0;
    // The summed per-file counts must match the files on disk, so a file the cancel cut short may
    // neither be counted nor left behind.
    for (const UnwrappedFile& file : report.files) reported += file.written;
    EXPECT_EQ(written.size(), reported);
    EXPECT_LT(written.size(), 40u) << "the cancel stopped the work";
    // Each survivor must end in .png and decode, which rules out partial or temporary files.
    for (const fs::path& file : written) {
        EXPECT_EQ(file.extension(), ".png") << "no temporary file left: " << file;
        EXPECT_NO_THROW(DecodePictureWithAlpha(ReadBytes(file))) << file;
    }
    // Threads can report out of order, so the counts are sorted first; they must then run 0, 1, 2,
    // … with no gap or repeat.
    std::sort(seen.begin(), seen.end());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i) << "each count once, from 0";

    // Uncancelled, a chosen few: only they are unwrapped.
    const UnwrapFolderReport few = UnwrapTextureFolder(
        folder / "Data", folder / "few", {PictureForm::Inside, false, {"Interface/tex0.ozt", "Item/tex3.ozt"}});
    // With no cancel flag the run completes, and only the two listed paths, relative to the client
    // folder, are converted; the Inside form turns tex3.ozt into tex3.tga.
    EXPECT_FALSE(few.cancelled);
    EXPECT_EQ(FilesUnder(folder / "few").size(), 2u);
    EXPECT_TRUE(fs::exists(folder / "few" / "Item" / "tex3.tga"));
}

// The TGA copies are edited so that a wrap would replace every file, then a cancel is raised at
// count 3; the test requires that no client file has been touched by then.
TEST(TextureFolders, AWrapCancelledBeforeItWritesChangesNothingAndKeepsNoBackup) {
    TempFolder folder;
    MakeClient(folder / "Data", 12);
    // Unwraps all 12 files as TGA to give the edits to wrap back.
    ASSERT_FALSE(UnwrapTextureFolder(folder / "Data", folder / "edit", {PictureForm::Inside, false, {}}).refused);
    for (const fs::path& tga : FilesUnder(folder / "edit")) {
        Bytes bytes = ReadBytes(tga);
        // XOR with 0xFF changes the byte whatever it held, so every edited picture differs from
        // its source.
        bytes[18] ^= 0xFF;  // the first pixel
        WriteBytes(tga, bytes);
    }
    // Snapshots names and bytes of the client folder so the cancelled wrap can be checked against
    // them.
    const std::vector<fs::path> before = FilesUnder(folder / "Data");
    std::vector<Bytes> contents;
    for (const fs::path& file : before) contents.push_back(ReadBytes(file));

    std::atomic<bool> cancel{false};
    FolderWork work;
    work.cancel = &cancel;
    work.progress = [&](std::size_t done, std::size_t) {
        if (done == 3) cancel = true;
    };
    const WrapFolderReport report = WrapTextureFolder(folder / "edit", folder / "Data", {}, work);
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.backups.empty());
    EXPECT_EQ(FilesUnder(folder / "Data"), before) << "no backup, no temporary file";
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ReadBytes(before[i]), contents[i]) << before[i];
    // Every entry must be Unchanged, not only the ones counted before the cancel.
    for (const WrappedFile& file : report.files) EXPECT_EQ(file.outcome, WrapOutcome::Unchanged) << file.picture;

    // Not cancelled: every edit goes in, backed up under one name.
    const WrapFolderReport done = WrapTextureFolder(folder / "edit", folder / "Data", {});
    // The 12 files lie in two subfolders; the report must hold two backups sharing one name, and
    // every file must be Replaced.
    EXPECT_FALSE(done.cancelled);
    ASSERT_EQ(done.backups.size(), 2u);
    EXPECT_EQ(done.backups[0].name, done.backups[1].name);
    for (const WrappedFile& file : done.files) EXPECT_EQ(file.outcome, WrapOutcome::Replaced) << file.picture;
}

}  // namespace
}  // namespace quorvane
