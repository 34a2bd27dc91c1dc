// Quorvane.exe: the desktop program. The main window opens at start and its
// start-up does the rest; the program ends when its last window closes.
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <memory>

#include "app/Form1.h"
#include "app/Form3.h"
#include "app/ProgramInstance.h"
#include "platform/FileSystem.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace quorvane;
    OleInitialize(nullptr);  // the dialogs, the folder browser and dropped files
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    int status = 0;
    try {
        const std::filesystem::path folder = ProgramFolder();
        // One copy per folder: its working files are the running copy's.
        const std::unique_ptr<ProgramInstance> instance = ProgramInstance::Claim(folder);
        if (!instance) {
            if (!ProgramInstance::BringForward(folder))
                ShowMessageBox(nullptr,
                               "Quorvane is already running from " + PathText(folder) +
                                   ", and its working files there belong to that copy. Close it (and its "
                                   "Examples window) before starting it again.",
                               MB_ICONINFORMATION, "Quorvane");
            OleUninitialize();
            return 0;
        }
        Form3 examples;
        Form1 main(folder, examples);
        instance->SetMainWindow(main.hwnd());
        main.Show();
        status = RunMessageLoop();
    } catch (const std::exception& error) {
        ShowMessageBox(nullptr, std::string("Quorvane could not start: ") + error.what(), MB_ICONERROR, "Quorvane");
        status = 1;
    }
    OleUninitialize();
    return status;
}
