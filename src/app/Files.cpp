#include "app/Files.h"

#include <shlobj.h>

#include <string>
#include <utility>

namespace quorvane::Files {
namespace {

Files::FolderPrompt& TestingPrompt() {
    static FolderPrompt prompt;
    return prompt;
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }

private:
    bool initialised_;
};

}  // namespace

void SetFolderPromptForTesting(FolderPrompt prompt) { TestingPrompt() = std::move(prompt); }

std::filesystem::path BrowseForFolder(HWND owner, std::string_view title) {
    if (TestingPrompt()) return TestingPrompt()(owner, title);
    const ComApartment apartment;
    const std::wstring text = Wide(title);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;  // the whole namespace, from the desktop
    info.lpszTitle = text.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (!item) return {};
    // Room for long paths; the path ends at the first NUL character.
    std::wstring path(32768, L'\0');
    const bool hasPath = SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    CoTaskMemFree(item);
    if (!hasPath) return {};
    path.resize(wcslen(path.c_str()));
    return std::filesystem::path(path);
}

}  // namespace quorvane::Files
