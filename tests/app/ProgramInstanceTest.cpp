// One running copy per program folder: a second claim of the same folder is
// refused (its name in another letter case or with a trailing separator
// too), other folders are free, and a refused copy brings the running one's
// main window forward.
#include "app/ProgramInstance.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "support/Win32.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The folder's path with its letters' case swapped.
fs::path OtherCase(const fs::path& folder) {
    std::wstring text = folder.wstring();
    for (wchar_t& c : text) c = iswupper(c) ? towlower(c) : towupper(c);
    return text;
}

TEST(ProgramInstance, OneCopyClaimsAFolderUntilItEnds) {
    TempFolder first, second;
    auto claim = ProgramInstance::Claim(first.path());
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(ProgramInstance::Claim(first.path()), nullptr);
    EXPECT_EQ(ProgramInstance::Claim(OtherCase(first.path())), nullptr);
    EXPECT_EQ(ProgramInstance::Claim(first.path() / ""), nullptr);  // with a trailing separator
    EXPECT_EQ(ProgramInstance::Claim(first.path() / "Data" / ".."), nullptr);
    auto other = ProgramInstance::Claim(second.path());
    EXPECT_NE(other, nullptr);

    claim.reset();
    EXPECT_NE(ProgramInstance::Claim(first.path()), nullptr);
}

TEST(ProgramInstance, ASecondCopyBringsTheFirstOnesWindowForward) {
    TempFolder folder, unclaimed;
    auto claim = ProgramInstance::Claim(folder.path());
    ASSERT_NE(claim, nullptr);
    // Claimed, but no window yet: nothing to bring forward.
    EXPECT_FALSE(ProgramInstance::BringForward(folder.path()));
    EXPECT_FALSE(ProgramInstance::BringForward(unclaimed.path()));

    const HWND first = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, L"First copy");
    const HWND other = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, L"Another program");
    claim->SetMainWindow(first);
    ShowWindow(first, SW_MINIMIZE);
    SetForegroundWindow(other);
    testing::PumpMessages(5);
    ASSERT_TRUE(IsIconic(first));

    EXPECT_TRUE(ProgramInstance::BringForward(OtherCase(folder.path())));
    testing::PumpMessages(5);
    EXPECT_FALSE(IsIconic(first));
    EXPECT_EQ(GetForegroundWindow(), first);

    DestroyWindow(first);
    EXPECT_FALSE(ProgramInstance::BringForward(folder.path()));  // the window has gone
    DestroyWindow(other);
}

}  // namespace
}  // namespace quorvane
