// The Dialogo module: the system's open-file dialog, behind a seam that
// tests answer instead of a modal window.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

namespace quorvane::Dialogo {

struct FileDialogRequest {
    HWND owner = nullptr;
    int mode = 1;  // 1 open (the only mode the program uses)
    std::wstring title;
    std::wstring initialName;
    std::wstring filter;  // description NUL pattern NUL ..., ending in two NULs
    std::filesystem::path initialFolder;
    std::wstring defaultExtension;
    DWORD flags = 0;
};

// The picture choice's dialog: "Abrir", the "Imagenes " and "Todos los
// archivos" filters, "Files" in the name field, starting in `programFolder`.
FileDialogRequest PictureRequest(HWND owner, const std::filesystem::path& programFolder);

// The chosen file's full path, or an empty path when the user cancels or the
// dialog fails. Any path the system allows fits.
std::filesystem::path ShowFileDialog(const FileDialogRequest& request);

using FileDialog = std::function<std::filesystem::path(const FileDialogRequest& request)>;
void SetFileDialogForTesting(FileDialog dialog);

}  // namespace quorvane::Dialogo
