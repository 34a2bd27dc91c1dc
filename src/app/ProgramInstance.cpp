/*
 * Claims a program folder for one process through a named shared-memory section whose name is
 * derived from the folder's path. The first process to create the section keeps it and a mapped
 * 8-byte view, and writes its main window's handle there through SetMainWindow. A later process
 * computes the same name, finds the section already exists and gets null from Claim. It can then
 * call BringForward to read the stored handle and activate that window. The claim lasts as long as
 * the ProgramInstance object, whose destructor unmaps the view and closes the section.
 */
#include "app/ProgramInstance.h"

#include <cstdint>
#include <cwctype>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quorvane {
namespace {

// The claim is a named section of shared memory holding the main window's
// handle. Its name comes from the folder's full path in lower case (64-bit
// FNV-1a), since a name may not hold the path's backslashes.
std::wstring ClaimName(const std::filesystem::path& programFolder) {
    std::error_code error;
    // When the path cannot be made absolute, the path as given is hashed rather than failing the
    // claim.
    std::filesystem::path full = std::filesystem::absolute(programFolder, error);
    if (error) full = programFolder;
    std::wstring text = full.lexically_normal().wstring();
    while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (wchar_t c : text) {
        // Both slash kinds and both letter cases fold to one form before hashing, so each spelling
        // of the same folder yields the same hash.
        const wchar_t folded = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
        hash = (hash ^ static_cast<std::uint16_t>(folded)) * 0x100000001B3ull;
    }
    wchar_t hex[17]{};
    // Sixteen hex digits plus the terminator fill the 17-character buffer exactly.
    swprintf(hex, 17, L"%016llX", static_cast<unsigned long long>(hash));
    return std::wstring(L"Local\\Quorvane-program-folder-") + hex;
}

}  // namespace

std::unique_ptr<ProgramInstance> ProgramInstance::Claim(const std::filesystem::path& programFolder) {
    const std::wstring name = ClaimName(programFolder);
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(std::uint64_t), name.c_str());
    if (!mapping) throw std::runtime_error("the system refused to mark the program folder as in use");
    // For an existing name, CreateFileMappingW returns a handle to that section and sets
    // ERROR_ALREADY_EXISTS; it must be read straight after the call. Closing our handle leaves the
    // holder's section in place.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mapping);
        return nullptr;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(std::uint64_t));
    if (!view) {
        CloseHandle(mapping);
        throw std::runtime_error("the system refused to mark the program folder as in use");
    }
    return std::unique_ptr<ProgramInstance>(new ProgramInstance(mapping, view));
}

ProgramInstance::~ProgramInstance() {
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
}

void ProgramInstance::SetMainWindow(HWND window) {
    *static_cast<volatile std::uint64_t*>(view_) = reinterpret_cast<std::uintptr_t>(window);
}

bool ProgramInstance::BringForward(const std::filesystem::path& programFolder) {
    const std::wstring name = ClaimName(programFolder);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!mapping) return false;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(std::uint64_t));
    HWND window = nullptr;
    if (view) {
        window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*static_cast<const volatile std::uint64_t*>(view)));
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    // A zero value means the holder has not called SetMainWindow yet; IsWindow rejects a handle
    // whose window is gone.
    if (!window || !IsWindow(window) || !IsWindowVisible(window)) return false;
    // A minimized window is restored first; otherwise activation would leave it on the taskbar.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return true;
}

}  // namespace quorvane
