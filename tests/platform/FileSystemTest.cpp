/*
 * Tests the file helpers that the program reads and writes files through. Each test works in its
 * own TempFolder, and many end by comparing `folder.FileNames()` with the one expected name, which
 * shows that no temporary or partial file was left beside the result. FileExists must report only
 * regular, visible files. WriteFileReplacing must create or fully replace a file. WriteNewFile and
 * WriteNewWorkingFile must publish only when the name is free. Failures must throw FileError
 * naming the path. Off Windows, each publishing way is also forced in turn, run under a file size
 * limit and tried on a mounted FAT image.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace quorvane {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// An empty file still counts, while a folder, a missing file or parent, and the empty path do not.
// "plain*" is false even though plain.jpg exists, so the name is never treated as a wildcard
// pattern.
TEST(FileExists, ReportsOnlyNormalFiles) {
    TempFolder folder;
    WriteBytes(folder / "plain.jpg", std::vector<std::uint8_t>{1, 2, 3});
    WriteBytes(folder / "empty.jpg", {});
    std::filesystem::create_directory(folder / "sub");

    EXPECT_TRUE(FileExists(folder / "plain.jpg"));
    EXPECT_TRUE(FileExists(folder / "empty.jpg"));
    EXPECT_FALSE(FileExists(folder / "sub"));
    EXPECT_FALSE(FileExists(folder / "missing.jpg"));
    EXPECT_FALSE(FileExists(folder / "missing-folder" / "plain.jpg"));
    EXPECT_FALSE(FileExists(folder / "plain*"));
    EXPECT_FALSE(FileExists(""));
}

#ifdef _WIN32
// Hidden and system files are reported as absent, while read-only and archive files still count.
TEST(FileExists, HiddenAndSystemFilesDoNotCount) {
    TempFolder folder;
    const struct {
        const wchar_t* name;
        DWORD attributes;
        bool counts;
    } cases[] = {
        {L"hidden.jpg", FILE_ATTRIBUTE_HIDDEN, false},
        {L"system.jpg", FILE_ATTRIBUTE_SYSTEM, false},
        {L"readonly.jpg", FILE_ATTRIBUTE_READONLY, true},
        {L"archive.jpg", FILE_ATTRIBUTE_ARCHIVE, true},
    };
    for (const auto& c : cases) {
        const auto path = folder / c.name;
        WriteBytes(path, std::vector<std::uint8_t>{1});
        // If the attribute cannot be set, the case would prove nothing, so the test stops here.
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
        EXPECT_EQ(FileExists(path), c.counts) << path.string();
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // so the folder can be removed
    }
}
#else
// A link counts when its target is a file; a dangling link is false because the target is missing.
TEST(FileExists, FollowsLinksToFiles) {
    TempFolder folder;
    WriteBytes(folder / "target.jpg", std::vector<std::uint8_t>{1});
    std::filesystem::create_symlink(folder / "target.jpg", folder / "link.jpg");
    std::filesystem::create_symlink(folder / "gone.jpg", folder / "dangling.jpg");
    EXPECT_TRUE(FileExists(folder / "link.jpg"));
    EXPECT_FALSE(FileExists(folder / "dangling.jpg"));
}
#endif

TEST(FileSystem, WriteReplacingCreatesAndReplaces) {
    TempFolder folder;
    const std::vector<std::uint8_t> first(5000, 1), second{9, 8, 7};
    // Writing 5000 bytes and then 3 shows that a replacement truncates the file instead of
    // overwriting only its first bytes.
    WriteFileReplacing(folder / "out.bin", first);
    EXPECT_EQ(ReadBytes(folder / "out.bin"), first);
    WriteFileReplacing(folder / "out.bin", second);
    EXPECT_EQ(ReadBytes(folder / "out.bin"), second);
    EXPECT_EQ(ReadWholeFile(folder / "out.bin"), second);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"out.bin"});
}

TEST(FileSystem, FailuresNameTheFile) {
    TempFolder folder;
    const auto missing = folder / "missing.bin";
    // The unary plus turns each captureless lambda into a plain function pointer, so the braced
    // list has one element type to loop over.
    for (auto attempt : {+[](const std::filesystem::path& p) { ReadWholeFile(p); },
                         +[](const std::filesystem::path& p) { DeleteFileOrThrow(p); },
                         +[](const std::filesystem::path& p) {
                             WriteFileReplacing(p.parent_path() / "no-such-folder" / "x.bin", {});
                         }}) {
        // A call that does not throw reaches ADD_FAILURE; an exception other than FileError
        // escapes the catch and fails the test.
        try {
            attempt(missing);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            // The message must contain the temp folder's text, whichever of the three paths inside
            // it was used.
            EXPECT_NE(std::string(error.what()).find(PathText(folder.path())), std::string::npos) << error.what();
        }
    }
}

// Larger than one piece of the comparison, so that a difference in a later
// piece, a longer file and a shorter one are all told apart.
TEST(FileSystem, AFileHoldsExactlyItsBytesAndNothingElse) {
    TempFolder folder;
    // 3 MiB plus 17 bytes, so the last piece of the comparison is a partial one. Adding i / 4096
    // to the pattern keeps each 4 KiB stretch from repeating the one before it.
    std::vector<std::uint8_t> bytes((3u << 20) + 17);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    WriteBytes(folder / "imgtemp.tkw", bytes);
    // The Data folder is used at the end, where a folder must not match even an empty byte list.
    std::filesystem::create_directory(folder / "Data");
    EXPECT_TRUE(FileHoldsExactly(folder / "imgtemp.tkw", bytes));
    std::vector<std::uint8_t> changed = bytes;
    // Flips one bit at 2 MiB + 5, inside the third MiB, so the first two MiB still agree.
    changed[(2u << 20) + 5] ^= 1;
    EXPECT_FALSE(FileHoldsExactly(folder / "imgtemp.tkw", changed));
    // One byte short, and then one byte too many, must both be told apart from the exact length.
    EXPECT_FALSE(FileHoldsExactly(folder / "imgtemp.tkw", std::span(bytes).first(bytes.size() - 1)));
    bytes.push_back(0);
    EXPECT_FALSE(FileHoldsExactly(folder / "imgtemp.tkw", bytes));
    EXPECT_FALSE(FileHoldsExactly(folder / "missing.tkw", bytes));
    EXPECT_FALSE(FileHoldsExactly(folder / "Data", {}));
}

// A working file is published like any new file (whole, never over another
// file, nothing left beside it); only the wait for the disk is skipped.
TEST(FileSystem, AWorkingFileIsNewAndWhole) {
    TempFolder folder;
    const std::vector<std::uint8_t> bytes(70000, 7), other{1, 2, 3};
    ASSERT_TRUE(WriteNewWorkingFile(folder / "lo_back_im01.Jpg", bytes));
    // The second write reports false and leaves the first contents in place.
    EXPECT_FALSE(WriteNewWorkingFile(folder / "lo_back_im01.Jpg", other));
    EXPECT_EQ(ReadBytes(folder / "lo_back_im01.Jpg"), bytes);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"lo_back_im01.Jpg"});
#ifndef _WIN32
    // With a 4096-byte limit, the 70000-byte write fails part way; it must throw and leave only
    // the earlier file.
    const testing::FileSizeLimit full(4096);
    EXPECT_THROW(WriteNewWorkingFile(folder / "imgtemp.tkw", bytes), FileError);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"lo_back_im01.Jpg"});
#endif
}

#ifndef _WIN32
// Each way of publishing a new file, forced one at a time; the name labels failures in the output.
constexpr struct {
    NewFilePublishing first;
    const char* name;
} kPublishingWays[] = {
    {NewFilePublishing::RenameNoReplace, "rename"},
    {NewFilePublishing::HardLink, "hard link"},
    {NewFilePublishing::ExclusiveCreate, "exclusive create"},
};

// Each way, forced, writes the whole file with the permissions of an ordinary
// new file, never replaces it, and leaves nothing else behind.
TEST(FileSystem, EveryWayOfWritingANewFileKeepsItsPromises) {
    // The umask can only be read by setting it, so it is set to 0 and put back at once, before any
    // file is made.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::vector<std::uint8_t> bytes(70000, 7), other{1, 2, 3};
    for (const auto& way : kPublishingWays) {
        SCOPED_TRACE(way.name);
        TempFolder folder;
        ASSERT_TRUE(WriteNewFile(folder / "tile.jpg", bytes, way.first));
        EXPECT_FALSE(WriteNewFile(folder / "tile.jpg", other, way.first));
        EXPECT_EQ(ReadBytes(folder / "tile.jpg"), bytes);
        struct stat info {};
        ASSERT_EQ(::stat((folder / "tile.jpg").c_str(), &info), 0);
        // For example, a mask of 022 gives 0666 & ~022 = 0644.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
        EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"tile.jpg"});
    }
}

// A write that fails part way (here at the file size limit) leaves no file.
TEST(FileSystem, AFailedNewFileLeavesNothing) {
    const testing::FileSizeLimit full(4096);
    for (const auto& way : kPublishingWays) {
        TempFolder folder;
        // 10000 bytes exceed the 4096 limit, so every way fails during the write itself.
        EXPECT_THROW(WriteNewFile(folder / "tile.jpg", std::vector<std::uint8_t>(10000, 1), way.first), FileError)
            << way.name;
        EXPECT_TRUE(folder.FileNames().empty()) << way.name;
    }
}

// A FAT image mounted for one test: by the kernel where it has a FAT driver,
// else through fusefat. Needs root (or FUSE rights) and dosfstools.
class MountedFatImage {
public:
    explicit MountedFatImage(const std::filesystem::path& folder) : mountPoint_(folder / "fat") {
        // Both paths are wrapped in single quotes for the shell command lines.
        const std::string image = "'" + (folder / "fat.img").string() + "'", at = "'" + mountPoint_.string() + "'";
        std::filesystem::create_directory(mountPoint_);
        // If the image cannot be made, unmount_ stays empty, so mounted() is false and the test is
        // skipped.
        if (!Run("mkfs.vfat -C " + image + " 8192")) return;
        // A kernel loop mount is tried first and fusefat second. The matching unmount command is
        // kept for the destructor.
        if (Run("mount -t vfat -o loop " + image + " " + at)) unmount_ = "umount " + at;
        else if (Run("fusefat -o rw+ " + image + " " + at)) unmount_ = "fusermount -u " + at;
    }
    ~MountedFatImage() {
        if (!unmount_.empty()) Run(unmount_);
    }
    bool mounted() const { return !unmount_.empty(); }
    const std::filesystem::path& path() const { return mountPoint_; }

private:
    // Output is discarded; only exit status 0 from std::system counts as success.
    static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
    std::filesystem::path mountPoint_;
    std::string unmount_;
};

// FAT has no hard links and keeps no permissions (fusefat even refuses
// chmod); new files and replacements must still be written there.
TEST(FileSystem, WritesOnAFatFileSystem) {
    TempFolder folder;
    MountedFatImage fat(folder.path());
    if (!fat.mounted()) GTEST_SKIP() << "no FAT file system can be mounted here (needs root, dosfstools, fusefat)";
    const std::vector<std::uint8_t> copy(30000, 5), other{1, 2, 3};
    ASSERT_TRUE(WriteNewFile(fat.path() / "LSBg01(copia).jpg", copy));
    EXPECT_FALSE(WriteNewFile(fat.path() / "LSBg01(copia).jpg", other));
    EXPECT_EQ(ReadBytes(fat.path() / "LSBg01(copia).jpg"), copy);
    // Replacing the file twice on FAT checks that replacement also works on a file system with no
    // hard links.
    WriteFileReplacing(fat.path() / "LSBg01.ozj", copy);
    WriteFileReplacing(fat.path() / "LSBg01.ozj", other);
    EXPECT_EQ(ReadBytes(fat.path() / "LSBg01.ozj"), other);
    std::vector<std::string> names;
    // The mount point is listed directly, and the names are sorted because directory order is not
    // specified.
    for (const auto& entry : std::filesystem::directory_iterator(fat.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LSBg01(copia).jpg", "LSBg01.ozj"}));
}
#endif

}  // namespace
}  // namespace quorvane
