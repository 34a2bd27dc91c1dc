#include "generate/GameFileBackup.h"

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// 2025-01-05 14:03:22.7 UTC.
const std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days{std::chrono::year{2025} / 1 / 5} + 14h + 3min + 22s + 700ms;

std::vector<std::string> Names(const std::vector<Backup>& backups) {
    std::vector<std::string> names;
    for (const Backup& backup : backups) names.push_back(backup.name);
    return names;
}

// Names with a folder part are none a run replaces.
TEST(GameFileBackup, BacksUpOnlyFilesThatExistUnderTheirOwnNames) {
    TempFolder folder;
    WriteBytes(folder / "a.ozj", Bytes{1, 2, 3});
    fs::create_directory(folder / "sub");
    WriteBytes(folder / "sub" / "b.ozj", Bytes{4});
    const std::vector<fs::path> names = {"a.ozj", "sub/b.ozj", "absent.ozj"};

    const std::optional<Backup> backup = BackUpBeforeReplacing(folder.path(), names, kNow);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->name, "2025-01-05_14-03-22");
    EXPECT_EQ(backup->folder, folder / ".quorvane-backup" / "2025-01-05_14-03-22");
    EXPECT_EQ(backup->files, (std::vector<fs::path>{"a.ozj"}));
    EXPECT_EQ(ReadBytes(backup->folder / "a.ozj"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(fs::exists(backup->folder / "sub"));
}

#ifndef _WIN32
// Where a file system ignores letter case, one file answers to two names; a
// hard link under the other case stands in for that here. A hard link under
// another name is a file the run replaces on its own, so it is copied too.
TEST(GameFileBackup, OneFileUnderTwoCasesIsCopiedOnce) {
    TempFolder folder;
    WriteBytes(folder / "tile.ozj", Bytes{7});
    fs::create_hard_link(folder / "tile.ozj", folder / "TILE.OZJ");
    fs::create_hard_link(folder / "tile.ozj", folder / "other.ozj");
    const std::vector<fs::path> names = {"tile.ozj", "TILE.OZJ", "other.ozj"};

    const std::optional<Backup> backup = BackUpBeforeReplacing(folder.path(), names, kNow);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->files, (std::vector<fs::path>{"other.ozj", "tile.ozj"}));
}
#endif

TEST(GameFileBackup, NothingToBackUpMakesNoFolder) {
    TempFolder folder;
    const std::vector<fs::path> names = {"absent.ozj"};
    EXPECT_FALSE(BackUpBeforeReplacing(folder.path(), names, kNow));
    EXPECT_TRUE(folder.FileNames().empty());
}

// Backups made within one second get suffixes and still list in the order they
// were made, the suffix compared as a number.
TEST(GameFileBackup, BackupsInTheSameSecondDoNotCollide) {
    TempFolder folder;
    WriteBytes(folder / "a.ozj", Bytes{1});
    const std::vector<fs::path> names = {"a.ozj"};
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(BackUpBeforeReplacing(folder.path(), names, kNow));
    ASSERT_TRUE(BackUpBeforeReplacing(folder.path(), names, kNow - 1s));
    ASSERT_TRUE(BackUpBeforeReplacing(folder.path(), names, kNow + 1s));
    fs::create_directory(folder / ".quorvane-backup" / "notes");  // not ours: left out

    const std::vector<std::string> listed = Names(ListBackups(folder.path()));
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_EQ(listed[0], "2025-01-05_14-03-21");
    EXPECT_EQ(listed[1], "2025-01-05_14-03-22");
    EXPECT_EQ(listed[2], "2025-01-05_14-03-22-2");
    EXPECT_EQ(listed[10], "2025-01-05_14-03-22-10");
    EXPECT_EQ(listed[11], "2025-01-05_14-03-23");
}

TEST(GameFileBackup, ABackupFolderThatCannotBeMadeIsNamed) {
    TempFolder folder;
    WriteBytes(folder / "a.ozj", Bytes{1});
    WriteBytes(folder / ".quorvane-backup", Bytes{0});  // a file where the backup folder belongs
    const std::vector<fs::path> names = {"a.ozj"};
    try {
        BackUpBeforeReplacing(folder.path(), names, kNow);
        FAIL() << "a backup was made under a file";
    } catch (const FileError& failure) {
        EXPECT_NE(std::string(failure.what()).find(".quorvane-backup"), std::string::npos) << failure.what();
    }
    EXPECT_EQ(ReadBytes(folder / ".quorvane-backup"), Bytes{0});
}

#ifndef _WIN32
// A file-size limit makes the second copy fail part-way, as a full disk
// would: the error names that file and the first copy goes again, so that no
// incomplete backup is ever restored.
TEST(GameFileBackup, ABackupThatCannotBeWrittenIsRemovedAgain) {
    TempFolder folder;
    WriteBytes(folder / "a.ozj", Bytes(100, 1));
    WriteBytes(folder / "b.ozj", Bytes(200'000, 2));
    const std::vector<fs::path> names = {"a.ozj", "b.ozj"};

    std::string message;
    try {
        const testing::FileSizeLimit full(64 * 1024);
        BackUpBeforeReplacing(folder.path(), names, kNow);
    } catch (const FileError& failure) {
        message = failure.what();
    }

    EXPECT_NE(message.find("b.ozj"), std::string::npos) << message;
    EXPECT_TRUE(ListBackups(folder.path()).empty());
    EXPECT_TRUE(fs::is_empty(folder / ".quorvane-backup"));
    EXPECT_EQ(ReadBytes(folder / "b.ozj").size(), 200'000u);
}
#endif

TEST(GameFileBackup, RestoreBacksUpWhatItReplaces) {
    TempFolder folder;
    WriteBytes(folder / "LSBg01.ozj", Bytes{1});
    const std::vector<fs::path> names = {"LSBg01.ozj"};
    const Backup old = *BackUpBeforeReplacing(folder.path(), names, kNow);
    WriteBytes(folder / "LSBg01.ozj", Bytes{2});

    const RestoreReport report = RestoreBackup(folder.path(), old, kNow);
    EXPECT_EQ(ReadBytes(folder / "LSBg01.ozj"), Bytes{1});
    EXPECT_EQ(report.restored, std::vector<fs::path>{folder / "LSBg01.ozj"});
    EXPECT_TRUE(report.failures.empty());
    ASSERT_TRUE(report.undo);
    EXPECT_EQ(ReadBytes(report.undo->folder / "LSBg01.ozj"), Bytes{2});
    EXPECT_EQ(Names(ListBackups(folder.path())).back(), report.undo->name);
}

}  // namespace
}  // namespace quorvane
