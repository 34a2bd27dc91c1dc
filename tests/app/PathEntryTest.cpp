// The file box's entries as paths, and the message for a path too long for
// the system.
#include "app/PathEntry.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quorvane
