// The backups make and wrap keep of the files they replace, and restore,
// which puts them back.
#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "generate/OzjContainer.h"
#include "platform/FileSystem.h"
#include "support/QvnRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

using testing::FakeJpeg;
using testing::Qvn;
using testing::QvnRun;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

std::string Text(const std::filesystem::path& path) { return PathText(path); }

// The folders of the backups in `folder`, or -1 when there is no backup folder.
int BackupCount(const std::filesystem::path& folder) {
    const std::filesystem::path root = folder / ".quorvane-backup";
    if (!std::filesystem::is_directory(root)) return -1;
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()));
}

// A run that writes the bytes already on disk keeps no backup; one that
// changes them does.
TEST(QvnBackup, ARunThatChangesNothingKeepsNoBackup) {
    TempFolder folder;
    testing::WritePictureFile(folder / "pic.bmp", testing::RampPicture(120, 90, 90));
    const std::vector<std::string> make = {"make", "headboard", Text(folder / "pic.bmp"), "-o", Text(folder / "client")};
    ASSERT_EQ(Qvn(make).status, kExitOk);
    const QvnRun again = Qvn(make);
    ASSERT_EQ(again.status, kExitOk) << again.err;
    EXPECT_EQ(BackupCount(folder / "client"), -1) << again.err;
    EXPECT_EQ(again.err.find("backed up"), std::string::npos) << again.err;

    std::vector<std::string> changed = make;
    changed.insert(changed.end(), {"--quality", "90"});
    const QvnRun other = Qvn(changed);
    ASSERT_EQ(other.status, kExitOk) << other.err;
    EXPECT_EQ(BackupCount(folder / "client"), 1);
    EXPECT_NE(other.err.find("backed up 2 files"), std::string::npos) << other.err;
}

// wrap replaces a container in a client folder; restore puts the one before
// back and can itself be undone.
TEST(QvnBackup, BackupAndRestore) {
    enum Step { Wrap, WrapNoBackup, Restore };
    const auto older = WrapJpegInOzj(testing::RealJpeg(16)), newer = WrapJpegInOzj(testing::RealJpeg(32));
    const struct {
        const char* name;
        bool earlierFile;     // the client folder holds the older container
        bool backupBlocked;   // a file stands where the backup folder belongs
        std::vector<Step> steps;
        int lastStatus;
        std::vector<std::uint8_t> after;
        int backups;          // -1: no backup folder at all
    } cases[] = {
        {"replace", true, false, {Wrap}, kExitOk, newer, 1},
        {"restore", true, false, {Wrap, Restore}, kExitOk, older, 2},
        {"restore twice", true, false, {Wrap, Restore, Restore}, kExitOk, newer, 3},
        {"backup cannot be written", true, true, {Wrap}, kExitFailed, older, -1},
        {"no earlier files", false, false, {Wrap}, kExitOk, newer, -1},
        {"--no-backup", true, false, {WrapNoBackup}, kExitOk, newer, -1},
        {"nothing to restore", true, false, {Restore}, kExitFailed, older, -1},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::filesystem::path client = folder / "client";
        std::filesystem::create_directories(client);
        std::filesystem::create_directories(folder / "new");
        WriteBytes(folder / "new" / "LSBg01.jpg", testing::RealJpeg(32));
        if (c.earlierFile) WriteBytes(client / "LSBg01.ozj", older);
        if (c.backupBlocked) WriteBytes(client / ".quorvane-backup", std::vector<std::uint8_t>{0});

        QvnRun last{};
        for (const Step step : c.steps) {
            std::vector<std::string> args = {"restore", Text(client)};
            if (step != Restore) args = {"wrap", Text(folder / "new" / "LSBg01.jpg"), "-o", Text(client)};
            if (step == WrapNoBackup) args.push_back("--no-backup");
            last = Qvn(args);
            if (step == Restore && last.status == kExitOk) {
                EXPECT_NE(testing::LineWith(last.out, "LSBg01.ozj"), "") << c.name << ": restore lists no file\n" << last.out;
            }
        }
        EXPECT_EQ(last.status, c.lastStatus) << c.name << ": " << last.err;
        EXPECT_EQ(ReadBytes(client / "LSBg01.ozj"), c.after) << c.name;
        EXPECT_EQ(BackupCount(client), c.backups) << c.name;
        if (c.backupBlocked) {
            EXPECT_NE(last.err.find(".quorvane-backup"), std::string::npos) << last.err;
        }
    }
}

// make backs up every file it replaces or deletes, the tile copies its cleanup
// removes under any letter case included; a backup that cannot be made stops
// it before it writes anything.
TEST(QvnBackup, MakeBacksUpWhatItReplaces) {
    TempFolder folder;
    testing::WritePictureFile(folder / "pic.bmp", testing::RampPicture(200, 100, 90));
    const auto oldContainer = WrapJpegInOzj(FakeJpeg(300)), oldCopy = FakeJpeg(400);
    for (const char* name : {"client", "blocked"}) {
        std::filesystem::create_directory(folder / name);
        WriteBytes(folder / name / "New_lo_back_01.ozj", oldContainer);
        WriteBytes(folder / name / "New_lo_back_02(COPIA).jpg", oldCopy);
    }
    WriteBytes(folder / "blocked" / ".quorvane-backup", std::vector<std::uint8_t>{0});

    const QvnRun made = Qvn({"make", "headboard", Text(folder / "pic.bmp"), "-o", Text(folder / "client")});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    EXPECT_NE(ReadBytes(folder / "client" / "New_lo_back_01.ozj"), oldContainer);
    EXPECT_FALSE(std::filesystem::exists(folder / "client" / "New_lo_back_02(COPIA).jpg"));

    const QvnRun restored = Qvn({"restore", Text(folder / "client")});
    ASSERT_EQ(restored.status, kExitOk) << restored.err;
    EXPECT_EQ(ReadBytes(folder / "client" / "New_lo_back_01.ozj"), oldContainer);
    EXPECT_EQ(ReadBytes(folder / "client" / "New_lo_back_02(COPIA).jpg"), oldCopy);
    EXPECT_NE(testing::LineWith(restored.out, "New_lo_back_01.ozj"), "") << restored.out;
    EXPECT_NE(testing::LineWith(restored.out, "New_lo_back_02(COPIA).jpg"), "") << restored.out;

    const QvnRun blocked = Qvn({"make", "headboard", Text(folder / "pic.bmp"), "-o", Text(folder / "blocked")});
    EXPECT_EQ(blocked.status, kExitFailed);
    EXPECT_NE(blocked.err.find(".quorvane-backup"), std::string::npos) << blocked.err;
    EXPECT_EQ(ReadBytes(folder / "blocked" / "New_lo_back_01.ozj"), oldContainer);
    EXPECT_EQ(ReadBytes(folder / "blocked" / "New_lo_back_02(COPIA).jpg"), oldCopy);
    EXPECT_FALSE(std::filesystem::exists(folder / "blocked" / "New_lo_back_02.ozj"));
}

// --list names every backup, the most recent last; a backup can be chosen by name.
TEST(QvnBackup, RestoreListsBackupsAndTakesOneByName) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "client" / ".quorvane-backup" / "2025-01-05_14-03-22");
    std::filesystem::create_directories(folder / "client" / ".quorvane-backup" / "2025-01-05_14-03-22-2");
    WriteBytes(folder / "client" / ".quorvane-backup" / "2025-01-05_14-03-22" / "LSBg01.ozj", FakeJpeg(10));
    WriteBytes(folder / "client" / ".quorvane-backup" / "2025-01-05_14-03-22-2" / "LSBg02.ozj", FakeJpeg(20));

    const QvnRun listed = Qvn({"restore", Text(folder / "client"), "--list"});
    ASSERT_EQ(listed.status, kExitOk) << listed.err;
    EXPECT_LT(listed.out.find("14-03-22 "), listed.out.find("14-03-22-2 ")) << listed.out;
    EXPECT_NE(testing::LineWith(listed.out, "14-03-22 ").find("LSBg01.ozj"), std::string::npos) << listed.out;

    const QvnRun chosen = Qvn({"restore", Text(folder / "client"), "2025-01-05_14-03-22"});
    ASSERT_EQ(chosen.status, kExitOk) << chosen.err;
    EXPECT_EQ(ReadBytes(folder / "client" / "LSBg01.ozj"), FakeJpeg(10));
    EXPECT_FALSE(std::filesystem::exists(folder / "client" / "LSBg02.ozj"));

    const QvnRun unknown = Qvn({"restore", Text(folder / "client"), "2020-01-01_00-00-00"});
    EXPECT_EQ(unknown.status, kExitFailed);
    EXPECT_NE(unknown.err.find("2020-01-01_00-00-00"), std::string::npos) << unknown.err;
}

#ifndef _WIN32
// Someone else's client folder, used by a user who may read more than its
// owner: a link named like a game file, a planted backup dated in the
// future, names in a backup that are no game files. Nothing is followed,
// nothing else is restored, backups stay private and keep file attributes.
TEST(QvnBackup, BackupAndRestoreFollowNoLinkAndRestoreOnlyGameFiles) {
    TempFolder folder;
    const std::filesystem::path client = folder / "client", secret = folder / "secret";
    std::filesystem::create_directories(client);
    WriteBytes(secret, FakeJpeg(100));
    std::filesystem::permissions(secret, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(secret, client / "LSBg01.ozj");
    const auto oldContainer = WrapJpegInOzj(FakeJpeg(300));
    WriteBytes(client / "LSBg02.ozj", oldContainer);
    std::filesystem::permissions(client / "LSBg02.ozj", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_read);
    const auto modified = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(client / "LSBg02.ozj", modified);
    testing::WritePictureFile(folder / "pic.bmp", testing::RampPicture(200, 100, 90));

    // A link under a game file's name is refused before anything is
    // replaced or backed up; moved away, the run goes ahead.
    const QvnRun refused = Qvn({"make", "load", Text(folder / "pic.bmp"), "-o", Text(client)});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_NE(refused.err.find("LSBg01.ozj is a link"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(client / ".quorvane-backup"));
    EXPECT_EQ(ReadBytes(client / "LSBg02.ozj"), oldContainer);
    std::filesystem::rename(client / "LSBg01.ozj", folder / "moved.ozj");
    const QvnRun made = Qvn({"make", "load", Text(folder / "pic.bmp"), "-o", Text(client)});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    EXPECT_EQ(ReadBytes(secret), FakeJpeg(100)) << "the link's target was written";
    const std::filesystem::path backups = client / ".quorvane-backup";
    ASSERT_EQ(BackupCount(client), 1);
    const std::filesystem::path backup = std::filesystem::directory_iterator(backups)->path();
    EXPECT_FALSE(std::filesystem::exists(backup / "LSBg01.ozj")) << "the link's target was copied";
    EXPECT_EQ(ReadBytes(backup / "LSBg02.ozj"), oldContainer);
    EXPECT_EQ(std::filesystem::status(backup / "LSBg02.ozj").permissions(), std::filesystem::status(secret).permissions() |
                                                                               std::filesystem::perms::group_read);
    EXPECT_EQ(std::filesystem::last_write_time(backup / "LSBg02.ozj"), modified);
    for (const auto& private_folder : {backups, backup})
        EXPECT_EQ(std::filesystem::status(private_folder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << private_folder;

    // Planted: a backup from the future holding a link, a folder and a name
    // that is no game file; it is not the most recent, and named it restores
    // nothing but its game file.
    const std::filesystem::path planted = backups / "2999-01-01_00-00-00";
    std::filesystem::create_directories(planted / "sub");
    WriteBytes(planted / "LSBg03.ozj", FakeJpeg(50));
    WriteBytes(planted / "notes.txt", FakeJpeg(60));
    WriteBytes(planted / "sub" / "LSBg04.ozj", FakeJpeg(70));
    std::filesystem::create_symlink(secret, planted / "LSBg04.ozj");

    const QvnRun latest = Qvn({"restore", Text(client)});
    ASSERT_EQ(latest.status, kExitOk) << latest.err;
    EXPECT_EQ(ReadBytes(client / "LSBg02.ozj"), oldContainer);
    EXPECT_EQ(std::filesystem::last_write_time(client / "LSBg02.ozj"), modified);

    const QvnRun named = Qvn({"restore", Text(client), "2999-01-01_00-00-00"});
    EXPECT_EQ(named.status, kExitFailed);
    EXPECT_EQ(ReadBytes(client / "LSBg03.ozj"), FakeJpeg(50));
    for (const char* stranger : {"notes.txt", "sub", "LSBg04.ozj"})
        EXPECT_NE(testing::LineWith(named.err, stranger).find("not a game file"), std::string::npos) << stranger << ":\n" << named.err;
    EXPECT_FALSE(std::filesystem::exists(client / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(client / "sub"));
    EXPECT_NE(ReadBytes(client / "LSBg04.ozj"), FakeJpeg(100));
    EXPECT_EQ(ReadBytes(secret), FakeJpeg(100));
}
#endif

}  // namespace
}  // namespace quorvane
