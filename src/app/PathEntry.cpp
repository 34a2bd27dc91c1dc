#include "app/PathEntry.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/Captions.h"
#include "generate/TextureContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"
#include "platform/win32/Text.h"
#include "platform/win32/WicDecoder.h"

namespace quorvane {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x00A0; }

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::filesystem::path PathFromEntry(std::wstring_view text, const std::filesystem::path& base) {
    text = Trimmed(text);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = Trimmed(text.substr(1, text.size() - 2));
    // Half of a pair, the other half left behind when the path was selected
    // for copying: a lone quote at either end. (No file name holds one.)
    if (std::count(text.begin(), text.end(), L'"') == 1) {
        if (text.front() == L'"') text = Trimmed(text.substr(1));
        else if (text.back() == L'"') text = Trimmed(text.substr(0, text.size() - 1));
    }
    if (text.empty() || text == L"\"") return {};
    std::wstring whole(text);
    for (wchar_t& c : whole)
        if (c == L'/') c = L'\\';
    // A network path (\\server\share\...) is whole as it is.
    if (whole.rfind(L"\\\\", 0) == 0) return std::filesystem::path(whole);
    std::filesystem::path path{whole};
    if (!path.has_root_name() && !path.has_root_directory()) path = base / path;
    // "\picture.jpg" and "C:picture.jpg" depend on a current drive or a
    // drive's current folder: taken on the base's drive, at a drive's root.
    else if (!path.has_root_name()) path = base.root_name() / path;
    else if (!path.has_root_directory()) path = path.root_name() / L"\\" / path.relative_path();
    return path.lexically_normal();
}

std::string PictureRefusal(const std::filesystem::path& path, int language) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return PathText(path) + Utf8FromWide(ProgramCaption(ProgramText::IsAFolder, language));
    // Shared as every reader of the program shares: another program may
    // hold the picture open, for writing too.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return PathText(path) + ": " + SystemErrorText(GetLastError()) + ".";
    // Every signature the readers know lies in the first bytes.
    std::array<std::uint8_t, 4096> head{};
    DWORD got = 0;
    const bool read = GetFileType(file) == FILE_TYPE_DISK && ReadFile(file, head.data(), DWORD(head.size()), &got, nullptr);
    CloseHandle(file);
    const std::span<const std::uint8_t> start(head.data(), read ? got : 0);
    const bool jpeg = start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
    // A game container's picture serves (an .ozj starts as its JPEG does).
    const std::span<const std::uint8_t> picture = PictureInside(start);
    if (!start.empty() && (jpeg || LooksLikeBmp(picture) || LooksLikeTga(picture) || SystemRecognisesPicture(picture)))
        return {};
    return PathText(path) + Utf8FromWide(ProgramCaption(ProgramText::NotAPicture, language));
}

bool SystemTakesLongPaths() {
    using Query = BOOLEAN(WINAPI*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll ? reinterpret_cast<Query>(GetProcAddress(ntdll, "RtlAreLongPathsEnabled")) : nullptr;
    return query && query() != FALSE;
}

std::string LongPathProblem(const std::filesystem::path& path, std::string_view what, std::size_t longestName,
                            bool systemTakesLongPaths) {
    const std::size_t length = path.wstring().size() + (longestName ? 1 + longestName : 0);
    if (systemTakesLongPaths || length < MAX_PATH) return {};
    const std::string limit = "Windows opens paths of " + std::to_string(MAX_PATH) +
                              " characters or more only where long paths are enabled (the policy \"Enable Win32 long "
                              "paths\", Windows 10 1607 and later). Use a shorter path, or enable long paths.";
    if (!longestName)
        return std::string(what) + " " + PathText(path) + " is " + std::to_string(length) + " characters long, and " +
               limit;
    return std::string(what) + " " + PathText(path) + " is too long: the files written there would have paths of up to " +
           std::to_string(length) + " characters, and " + limit;
}

}  // namespace quorvane
