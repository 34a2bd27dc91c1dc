/*
 * Shows the system folder browser and returns the chosen file-system folder, or an empty path on
 * cancel or when the choice has no path; a test can install a function that answers in its place.
 * When an initial folder is given, a callback selects it once the browser is up.
 */
#include "app/Files.h"

#include <shlobj.h>

#include "platform/win32/Text.h"

#include <string>
#include <utility>

namespace quorvane::Files {
namespace {

Files::FolderPrompt& TestingPrompt() {
    static FolderPrompt prompt;
    return prompt;
}

// Selects the folder `data` names once the browser is up.
int CALLBACK SelectInitialFolder(HWND browser, UINT message, LPARAM, LPARAM data) {
    // data is the initial path's character pointer, valid while the browser runs; TRUE tells the
    // browser that this value is a path string rather than an item list.
    if (message == BFFM_INITIALIZED && data) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

void SetFolderPromptForTesting(FolderPrompt prompt) { TestingPrompt() = std::move(prompt); }

std::filesystem::path BrowseForFolder(HWND owner, std::string_view title, const std::filesystem::path& initialFolder) {
    if (TestingPrompt()) return TestingPrompt()(owner, title, initialFolder);
    const ComApartment apartment;
    const std::wstring text = WideFromUtf8(title);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;  // the whole namespace, from the desktop
    info.lpszTitle = text.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    const std::wstring initial = initialFolder.wstring();
    if (!initial.empty()) {
        info.lpfn = &SelectInitialFolder;
        info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    }
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (!item) return {};
    // Room for long paths; the path ends at the first NUL character.
    std::wstring path(32768, L'\0');
    const bool hasPath = SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    CoTaskMemFree(item);
    if (!hasPath) return {};
    // Trims the string to the path the call wrote, up to its first NUL.
    path.resize(wcslen(path.c_str()));
    return std::filesystem::path(path);
}

}  // namespace quorvane::Files
