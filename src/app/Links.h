// The web addresses the About window links to, and the one way a link is
// opened: the user's browser through the shell, or a test's handler.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "platform/ProgramIdentity.h"

namespace quorvane::Links {

inline constexpr wchar_t kMakerSite[] = L"https://" QUORVANE_MAKER_ADDRESS "/";
inline constexpr wchar_t kSponsorSite[] = L"https://www.valdren-hosting.example/";
inline constexpr wchar_t kDonationPage[] = L"https://" QUORVANE_MAKER_ADDRESS "/donate";

// Asks the shell to open `address` in the user's browser; a failure is not
// reported (the browser is the user's, and shows its own errors).
void Open(HWND owner, std::wstring_view address);

using Opener = std::function<void(HWND owner, std::wstring_view address)>;
void SetOpenerForTesting(Opener opener);

}  // namespace quorvane::Links
