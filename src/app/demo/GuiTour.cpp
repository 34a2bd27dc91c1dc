// A tour of the desktop program for people without Windows at hand: it opens
// the real windows, uses them with real input and saves what they look like.
//
//   gui-tour.exe OUTPUT-FOLDER
// writes gui-main-en.png, gui-main-es.png (after the Spanish flag),
// gui-tooltip.png (the About tip showing), gui-about.png and
// gui-examples.png (the Loading 1 example).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Form1.h"
#include "app/Form2.h"
#include "app/Form3.h"
#include "app/Links.h"
#include "platform/win32/Screenshot.h"
#include "platform/win32/Text.h"

namespace {

using namespace quorvane;

void Pump(int milliseconds) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

void MoveTo(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof move);
}

void Click(HWND window, int x, int y) {
    MoveTo(window, x, y);
    INPUT buttons[2]{};
    buttons[0].type = buttons[1].type = INPUT_MOUSE;
    buttons[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    buttons[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, buttons, sizeof buttons[0]);
}

// The About window is modal: its picture is taken from a timer that runs
// inside its message loop.
std::function<void()> aboutStep;
void CALLBACK AboutTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!Form2::Current()) return;
    KillTimer(nullptr, timer);
    if (aboutStep) aboutStep();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::filesystem::path out = argc > 1 ? argv[1] : L".";
    LocalFree(argv);
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    Links::SetOpenerForTesting([](HWND, std::wstring_view) {});  // a tour opens no browser
    int status = 0;
    try {
        std::filesystem::create_directories(out);
        Form3 examples;
        Form1 main(ProgramFolder(), examples);
        main.Show();
        SetForegroundWindow(main.hwnd());
        MoveTo(main.hwnd(), 380, 240);
        Pump(800);
        SaveWindowScreenshot(main.hwnd(), out / "gui-main-en.png");

        Click(main.Controls().image5->hwnd(), 20, 20);
        MoveTo(main.hwnd(), 380, 240);
        Pump(600);
        SaveWindowScreenshot(main.hwnd(), out / "gui-main-es.png");

        Click(main.Controls().image6->hwnd(), 20, 20);
        Pump(300);
        MoveTo(main.Controls().image4->hwnd(), 32, 32);
        Pump(1500);  // the tip shows after the cursor rests
        SaveWindowScreenshot(main.hwnd(), out / "gui-tooltip.png", 120);
        MoveTo(main.hwnd(), 380, 240);
        Pump(300);

        aboutStep = [&] {
            Pump(800);
            SaveWindowScreenshot(Form2::Current()->hwnd(), out / "gui-about.png");
            Form2::Current()->Close();
        };
        SetTimer(nullptr, 0, 200, &AboutTimer);
        Click(main.Controls().image4->hwnd(), 32, 32);
        Pump(3000);

        Click(main.Controls().labels[12]->hwnd(), 10, 5);
        Pump(800);
        SaveWindowScreenshot(examples.hwnd(), out / "gui-examples.png");
        examples.Close();
        PostMessageW(main.hwnd(), WM_CLOSE, 0, 0);
        Pump(300);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gui-tour: %s\n", error.what());
        status = 1;
    }
    OleUninitialize();
    return status;
}
