#include "app/Links.h"

#include <shellapi.h>

#include <string>
#include <utility>

namespace quorvane::Links {
namespace {

Opener& TestingOpener() {
    static Opener opener;
    return opener;
}

}  // namespace

void SetOpenerForTesting(Opener opener) { TestingOpener() = std::move(opener); }

void Open(HWND owner, std::wstring_view address) {
    if (TestingOpener()) {
        TestingOpener()(owner, address);
        return;
    }
    // No parameters and no working folder: a browser takes extra words as
    // more pages to open.
    const std::wstring link(address);
    ShellExecuteW(owner, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace quorvane::Links
