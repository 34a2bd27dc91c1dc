// The file box's entries as paths, and the message for a path too long for
// the system.
#include "app/PathEntry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/Captions.h"
#include "platform/FileSystem.h"
#include "platform/win32/Text.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

TEST(PathEntry, QuotesBlanksAndRelativePathsAreTakenOff) {
    const fs::path base = L"C:\\Games\\Quorvane";
    const struct {
        const wchar_t* entry;
        const wchar_t* path;
    } cases[] = {
        {L"D:\\Pictures\\sky.jpg", L"D:\\Pictures\\sky.jpg"},
        {L"\"D:\\My Pictures\\sky.jpg\"", L"D:\\My Pictures\\sky.jpg"},        // "Copy as path"
        {L"  \"D:\\My Pictures\\sky.jpg\"\r\n", L"D:\\My Pictures\\sky.jpg"},  // pasted with blanks around
        {L"\" D:\\sky.jpg \"", L"D:\\sky.jpg"},
        {L"sky.jpg", L"C:\\Games\\Quorvane\\sky.jpg"},
        {L"pictures\\sky.jpg", L"C:\\Games\\Quorvane\\pictures\\sky.jpg"},
        {L"..\\sky.jpg", L"C:\\Games\\sky.jpg"},
        {L"\"..\\My Pictures\\sky.jpg\"", L"C:\\Games\\My Pictures\\sky.jpg"},
        {L"\\sky.jpg", L"C:\\sky.jpg"},
        {L"E:sky.jpg", L"E:\\sky.jpg"},
        {L"\\\\server\\share\\sky.jpg", L"\\\\server\\share\\sky.jpg"},
        {L"D:/Pictures/sky.jpg", L"D:\\Pictures\\sky.jpg"},
        {L"\"sky\".jpg", L"C:\\Games\\Quorvane\\\"sky\".jpg"},  // quotes inside are the name's
        {L"\"C:\\pics\\aqua.jpg", L"C:\\pics\\aqua.jpg"},  // half of "Copy as path" selected
        {L"C:\\pics\\aqua.jpg\"", L"C:\\pics\\aqua.jpg"},
        {L" \"..\\aqua.jpg ", L"C:\\Games\\aqua.jpg"},
        {L"   ", L""},
        {L"\"\"", L""},
        {L"\"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(PathFromEntry(c.entry, base).wstring(), c.path) << fs::path(c.entry).string();
}

TEST(PathEntry, APathTooLongForTheSystemIsNamedWithItsLength) {
    const fs::path shortFolder = L"C:\\Games\\Quorvane";
    const fs::path longFolder = L"C:\\" + std::wstring(250, L'a');
    EXPECT_EQ(LongPathProblem(shortFolder, "The folder", 40, false), "");
    EXPECT_EQ(LongPathProblem(longFolder, "The folder", 40, true), "");  // the system takes it
    const std::string folder = LongPathProblem(longFolder, "The folder", 40, false);
    EXPECT_EQ(folder.rfind("The folder C:\\aaa", 0), 0u) << folder;
    EXPECT_NE(folder.find("294 characters"), std::string::npos) << folder;  // 253 + 1 + 40
    EXPECT_NE(folder.find("long paths"), std::string::npos) << folder;

    const fs::path picture = longFolder / L"sky.jpg";  // 261 characters
    const std::string message = LongPathProblem(picture, "The picture's path", 0, false);
    EXPECT_NE(message.find("261 characters long"), std::string::npos) << message;
    EXPECT_EQ(LongPathProblem(fs::path(L"C:\\" + std::wstring(255, L'a')), "The picture's path", 0, false), "");
    EXPECT_NE(LongPathProblem(fs::path(L"C:\\" + std::wstring(257, L'a')), "The picture's path", 0, false), "");
}

// A file is refused by what it is and its first bytes alone: a folder, a
// file that cannot be opened, or the start of no picture format. The
// signatures of the formats read pass.
TEST(PathEntry, APictureIsRefusedByWhatItIsAndItsFirstBytes) {
    const testing::TempFolder folder;
    const auto bytes = [](std::initializer_list<int> start) {
        std::vector<char> file(start.begin(), start.end());
        file.resize(600, 0);
        return file;
    };
    const std::string folderText = Utf8FromWide(ProgramCaption(ProgramText::IsAFolder, 1));
    const std::string notAPicture = Utf8FromWide(ProgramCaption(ProgramText::NotAPicture, 1));
    const struct {
        const char* name;
        std::vector<char> content;
        const std::string* refusal;  // null: may be a picture
    } files[] = {
        {"text.txt", bytes({'h', 'e', 'l', 'l', 'o'}), &notAPicture},
        {"empty.jpg", {}, &notAPicture},
        {"picture.bmp", bytes({'B', 'M'}), nullptr},
        {"picture.jpg", bytes({0xFF, 0xD8, 0xFF, 0xE0}), nullptr},
        {"picture.png", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), nullptr},
        {"picture.gif", bytes({'G', 'I', 'F', '8', '9', 'a'}), nullptr},
        {"picture.tif", bytes({'I', 'I', 0x2A, 0x00}), nullptr},
        // TGA has no signature: its header's fields tell it. A texture container
        // holds it behind a copy of its first 4 bytes.
        {"picture.tga", bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 8}), nullptr},
        {"texture.ozt", bytes({0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 8}), nullptr},
        {"noise.ozt", bytes({0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 0, 0}), &notAPicture},
    };
    for (const auto& f : files) {
        const fs::path file = folder / f.name;
        std::ofstream(file, std::ios::binary).write(f.content.data(), std::streamsize(f.content.size()));
        EXPECT_EQ(PictureRefusal(file, 1), f.refusal ? PathText(file) + *f.refusal : std::string()) << f.name;
    }
    fs::create_directories(folder / "album.jpg");
    EXPECT_EQ(PictureRefusal(folder / "album.jpg", 1), PathText(folder / "album.jpg") + folderText);
    const std::string missing = PictureRefusal(folder / "missing.jpg", 0);
    EXPECT_EQ(missing.rfind(PathText(folder / "missing.jpg") + ": ", 0), 0u) << missing;
}

}  // namespace
}  // namespace quorvane
