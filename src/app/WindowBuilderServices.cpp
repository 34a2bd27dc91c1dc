#include "app/WindowBuilderServices.h"

#include "app/Files.h"
#include "platform/win32/MessageBoxes.h"

namespace quorvane {

std::filesystem::path WindowBuilderServices::BrowseForFolder(std::string_view title) {
    std::filesystem::path folder = Files::BrowseForFolder(owner_, title);
    if (!folder.empty()) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return folder;
}

void WindowBuilderServices::ShowMessage(std::string_view text, int style, std::string_view title) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ShowMessageBox(owner_, text, style, title);
}

}  // namespace quorvane
