// One running copy of the desktop program per program folder. The copies of
// a folder would share its working files (the working image, the scratch
// bitmap, the intermediate tiles) and feed each other's runs, so the first
// copy claims the folder and a second one brings the first one's window
// forward instead of starting.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>

namespace quorvane {

class ProgramInstance {
public:
    // Claims `programFolder` for this process: null when another copy (or
    // another claim of this process) holds it. The name is matched without
    // regard to letter case, as the file system matches it. Throws
    // std::runtime_error when the system cannot make the claim.
    static std::unique_ptr<ProgramInstance> Claim(const std::filesystem::path& programFolder);
    // Restores and activates the main window of the copy that holds
    // `programFolder`; false when there is none to bring forward (no copy
    // holds the folder, or its main window is not open).
    static bool BringForward(const std::filesystem::path& programFolder);

    ProgramInstance(const ProgramInstance&) = delete;
    ProgramInstance& operator=(const ProgramInstance&) = delete;
    ~ProgramInstance();  // gives the folder up

    // The window that a second copy brings forward.
    void SetMainWindow(HWND window);

private:
    ProgramInstance(HANDLE mapping, void* view) : mapping_(mapping), view_(view) {}
    HANDLE mapping_;
    void* view_;
};

}  // namespace quorvane
