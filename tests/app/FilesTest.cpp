#include "app/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/MessageBoxes.h"
#include "app/WindowBuilderServices.h"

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
    services.ShowMessage("Your image(s) has been saved to chosen folder", 64, "Quorvane");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, 64);
    Files::SetFolderPromptForTesting({});
    SetMessageBoxHandlerForTesting({});
}

}  // namespace
}  // namespace quorvane
