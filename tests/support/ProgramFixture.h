// The desktop program as a user starts it, for the tests that drive its real
// windows: a program folder with its skin, the main window shown, the
// Examples window waiting to be asked for, and every dialog, folder prompt,
// message box and link answered through its seam and remembered.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Dialogo.h"
#include "app/Form1.h"
#include "app/Form3.h"
#include "imaging/Dib.h"
#include "support/TempFolder.h"
#include "support/Win32.h"

namespace quorvane::testing {

class Program {
public:
    Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    // Builds and shows the windows; the seams are already set.
    void Start();
    // Writes `picture` as picture.bmp into the program's folder, starts and
    // chooses it with the search button.
    void StartWithPicture(const DibBitmap& picture);

    // A left click at a point of a window's client area, through the input
    // queue; never close enough in time and place to the last one to make a
    // double click.
    static void Click(HWND window, int x = 4, int y = 4);
    // The search button, which asks the file dialog for `dialogAnswer`.
    void ClickSearch() { Click(Controls().btonBuscar->hWnd(), 90, 16); }
    // The create button, which asks the folder prompt for `folderAnswer`.
    void ClickMake() { Click(Controls().btonMake->hWnd(), 90, 16); }

    const Form1::Parts& Controls() const { return main->Controls(); }
    // Whether the option button of a kind's row is checked.
    bool Checked(int option) const;

    TempFolder folder;
    MessageBoxRecorder boxes;
    std::unique_ptr<Form3> examples;
    std::unique_ptr<Form1> main;
    // What the file dialog and the folder prompt answer (empty: cancelled).
    std::filesystem::path dialogAnswer, folderAnswer;
    std::vector<Dialogo::FileDialogRequest> requests;
    std::vector<std::string> prompts;
    std::vector<std::filesystem::path> promptFolders;  // where each prompt opened (empty: the system's choice)
    struct Link {
        HWND owner;
        std::wstring address;
    };
    std::vector<Link> links;
    int lastWindowClosed = 0;
};

}  // namespace quorvane::testing
