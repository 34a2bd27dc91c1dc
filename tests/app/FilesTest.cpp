#include "app/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "app/Dialogo.h"
#include "platform/win32/MessageBoxes.h"
#include "app/WindowBuilderServices.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

// Finds the dialog a modal call put up and presses its Cancel button, the way
// a user would.
class DialogCanceller {
public:
    explicit DialogCanceller(std::atomic<bool>& seenTitle, std::wstring expectedText)
        : thread_([this, &seenTitle, text = std::move(expectedText)] {
              // The dialog may be found before its controls have their text:
              // keep looking for the text a while before pressing Cancel.
              HWND dialog = nullptr;
              for (int attempt = 0; attempt < 200 && !stop_; ++attempt) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(25));
                  dialog = FindWindowW(L"#32770", nullptr);
                  if (dialog && FindText(dialog, text)) {
                      seenTitle = true;
                      break;
                  }
              }
              if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          }) {}
    ~DialogCanceller() {
        stop_ = true;
        thread_.join();
    }

private:
    static bool FindText(HWND dialog, const std::wstring& text) {
        struct Search {
            const std::wstring* text;
            bool found;
        } search{&text, false};
        EnumChildWindows(
            dialog,
            [](HWND child, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                wchar_t buffer[256] = {};
                GetWindowTextW(child, buffer, 256);
                if (*s->text == buffer) s->found = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(Files, CancellingTheFolderBrowserGivesAnEmptyPath) {
    std::atomic<bool> sawTitle{false};
    std::filesystem::path chosen = L"not called";
    {
        DialogCanceller canceller(sawTitle, L"Saving 2 headers parts");
        chosen = Files::BrowseForFolder(nullptr, "Saving 2 headers parts");
    }
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(sawTitle) << "the prompt's title was not shown above the tree";
}

// Finds the folder prompt once it shows `title` above its tree and
// presses its OK button, as a user who takes the folder it offers.
class FolderPromptAccepter {
public:
    explicit FolderPromptAccepter(std::wstring title)
        : thread_([this, text = std::move(title)] {
              for (int attempt = 0; attempt < 200 && !stop_; ++attempt) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(25));
                  const HWND dialog = FindWindowW(L"#32770", nullptr);
                  // Shown: its initialisation, the start folder's selection with it, is done.
                  if (!dialog || !IsWindowVisible(dialog) || !FindWindowExW(dialog, nullptr, nullptr, text.c_str()))
                      continue;
                  shown_ = true;
                  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                  return;
              }
          }) {}
    ~FolderPromptAccepter() {
        stop_ = true;
        thread_.join();
    }
    bool Shown() const { return shown_; }

private:
    std::atomic<bool> stop_{false}, shown_{false};
    std::thread thread_;
};

// The real prompt, given a folder, opens with that folder selected: OK
// straight away answers it (the folder of the last run, as the README says).
TEST(Files, TheFolderBrowserOpensAtTheFolderItIsGiven) {
    testing::TempFolder outer;
    const std::filesystem::path folder = outer / "MU Online" / "Data" / "Interface";
    std::filesystem::create_directories(folder);
    std::filesystem::path chosen;
    bool shown = false;
    {
        FolderPromptAccepter accepter(L"Saving 2 footers parts");
        chosen = Files::BrowseForFolder(nullptr, "Saving 2 footers parts", folder);
        shown = accepter.Shown();
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(chosen, folder);
}

// The lower-case extension of `name`, with its dot.
std::wstring LowerExtension(const std::wstring& name) {
    std::wstring extension = std::filesystem::path(name).extension().wstring();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](wchar_t c) { return std::towlower(c); });
    return extension;
}

// The picture dialog's first filter, "Imagenes ", shows every file the
// program takes as a picture: the formats it reads and the game's
// containers, whatever the letter case of their names.
TEST(Dialogo, ThePicturesFilterShowsEveryFormatTheProgramReads) {
    const std::wstring filter = Dialogo::PictureRequest(nullptr, L"C:\\").filter;
    const std::size_t descriptionEnd = filter.find(L'\0');
    ASSERT_NE(descriptionEnd, std::wstring::npos);
    EXPECT_EQ(filter.substr(0, descriptionEnd), L"Imagenes ");
    const std::size_t patternEnd = filter.find(L'\0', descriptionEnd + 1);
    ASSERT_NE(patternEnd, std::wstring::npos);
    const std::wstring pattern = filter.substr(descriptionEnd + 1, patternEnd - descriptionEnd - 1);
    std::vector<std::wstring> extensions;  // each "*.ext" of the pattern
    for (std::size_t start = 0; start <= pattern.size();) {
        const std::size_t end = std::min(pattern.find(L';', start), pattern.size());
        const std::wstring one = pattern.substr(start, end - start);
        EXPECT_EQ(one.rfind(L"*.", 0), 0u) << std::string(one.begin(), one.end());
        extensions.push_back(LowerExtension(one));
        start = end + 1;
    }
    const wchar_t* pictures[] = {L"photo.jpg", L"photo.JPEG", L"shot.png", L"scan.tif", L"scan.TIFF", L"web.webp",
                                 L"old.bmp",   L"anim.gif",   L"lo_back_01.OZJ", L"button.ozt", L"map.ozb",
                                 L"newui.ozp"};
    for (const wchar_t* picture : pictures)
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), LowerExtension(picture)), extensions.end())
            << std::string(picture, picture + wcslen(picture));
}

TEST(Files, WindowServicesGoThroughTheSeams) {
    std::string seenTitle;
    Files::SetFolderPromptForTesting([&](HWND, std::string_view title, const std::filesystem::path&) {
        seenTitle = title;
        return std::filesystem::path(L"C:\\\\games");
    });
    std::vector<std::pair<std::string, int>> boxes;
    SetMessageBoxHandlerForTesting([&](HWND, std::string_view text, int style, std::string_view) {
        boxes.emplace_back(text, style);
        return IDOK;
    });
    WindowBuilderServices services(nullptr);
    EXPECT_EQ(services.BrowseForFolder("Saving 4 Loads parts"), std::filesystem::path(L"C:\\\\games"));
    EXPECT_EQ(seenTitle, "Saving 4 Loads parts");
    services.ShowMessage("Your image(s) has been saved to chosen folder", MessageKind::Information, "Quorvane");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, 64);
    Files::SetFolderPromptForTesting({});
    SetMessageBoxHandlerForTesting({});
}

}  // namespace
}  // namespace quorvane
