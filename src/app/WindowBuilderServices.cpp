#include "app/WindowBuilderServices.h"

#include "app/Files.h"
#include "platform/win32/MessageBoxes.h"

namespace quorvane {

std::filesystem::path WindowBuilderServices::BrowseForFolder(std::string_view title) {
    return Files::BrowseForFolder(owner_, title);
}

void WindowBuilderServices::ShowMessage(std::string_view text, int style, std::string_view title) {
    ShowMessageBox(owner_, text, style, title);
}

}  // namespace quorvane
