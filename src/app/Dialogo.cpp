/*
 * Shows the system's open-file dialog from a FileDialogRequest, unless a test has installed a
 * replacement function, which then answers every call. PictureRequest fills the request used to
 * choose a picture, and ShowFileDialog turns a request into an OPENFILENAMEW and returns the
 * chosen path or an empty one.
 */
#include "app/Dialogo.h"

#include <commdlg.h>

#include <cwchar>
#include <utility>
#include <vector>

namespace quorvane::Dialogo {
namespace {

// Empty until SetFileDialogForTesting stores a function; ShowFileDialog checks it first on each
// call.
FileDialog& TestingDialog() {
    static FileDialog dialog;
    return dialog;
}

// The longest path the system accepts, with its terminating NUL.
constexpr std::size_t kPathCapacity = 32768;

}  // namespace

void SetFileDialogForTesting(FileDialog dialog) { TestingDialog() = std::move(dialog); }

FileDialogRequest PictureRequest(HWND owner, const std::filesystem::path& programFolder) {
    using namespace std::string_literals;
    FileDialogRequest request;
    request.owner = owner;
    request.mode = 1;
    request.title = L"Abrir";
    request.initialName = L"Files";
    // Every picture format the program reads, and the game's containers,
    // whose picture inside is used (.ozp holds a PNG).
    request.filter =
        L"Imagenes \0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.ozj;*.ozt;*.ozb;*.ozp\0"
        L"Todos los archivos\0*.*\0\0"s;
    request.initialFolder = programFolder;
    request.defaultExtension = L"jpg";
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return request;
}

std::filesystem::path ShowFileDialog(const FileDialogRequest& request) {
    if (TestingDialog()) return TestingDialog()(request);
    std::vector<wchar_t> buffer(kPathCapacity, L'\0');
    // Copies at most the capacity minus one characters, so the zero-filled buffer always keeps a
    // terminating NUL.
    std::wmemcpy(buffer.data(), request.initialName.c_str(),
                 std::min(request.initialName.size(), buffer.size() - 1));
    const std::wstring folder = request.initialFolder.wstring();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = request.filter.empty() ? nullptr : request.filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = request.title.c_str();
    dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.Flags = request.flags;
    if (!GetOpenFileNameW(&dialog)) return {};
    return std::filesystem::path(std::wstring(buffer.data()));
}

}  // namespace quorvane::Dialogo
