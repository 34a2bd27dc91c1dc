#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvane {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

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
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
        EXPECT_EQ(FileExists(path), c.counts) << path.string();
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // so the folder can be removed
    }
}
#else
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
    for (auto attempt : {+[](const std::filesystem::path& p) { ReadWholeFile(p); },
                         +[](const std::filesystem::path& p) { DeleteFileOrThrow(p); },
                         +[](const std::filesystem::path& p) {
                             WriteFileReplacing(p.parent_path() / "no-such-folder" / "x.bin", {});
                         }}) {
        try {
            attempt(missing);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(PathText(folder.path())), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace quorvane
