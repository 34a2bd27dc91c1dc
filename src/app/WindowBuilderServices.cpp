#include "app/WindowBuilderServices.h"

#include "app/Files.h"
#include "platform/win32/MessageBoxes.h"

namespace quorvane {

std::filesystem::path WindowBuilderServices::BrowseForFolder(std::string_view title) {
    std::filesystem::path folder = Files::BrowseForFolder(owner_, title);
    SetWorking(!folder.empty());
    return folder;
}

void WindowBuilderServices::SetWorking(bool working) {
    working_ = working;
    SetCursor(LoadCursorW(nullptr, working ? IDC_WAIT : IDC_ARROW));
}

void WindowBuilderServices::ShowMessage(std::string_view text, int style, std::string_view title) {
    SetWorking(false);
    ShowMessageBox(owner_, text, style, title);
}

}  // namespace quorvane
