// A skinned window with minimize and close buttons, to look at the skin
// engine at work: Data\Skins\Deluxe.tkw beside the program.
//
//   skin-demo.exe [--screenshot FILE.png]
// With --screenshot the window's screen area is saved once it has been
// painted, and the program ends.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/win32/Screenshot.h"
#include "platform/win32/Text.h"
#include "skin/ClsSkinner.h"

namespace {

using namespace quorvane;

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC) {  // light text on the base colour of the skin's client tile
        static HBRUSH tileColour = CreateSolidBrush(RGB(30, 36, 50));
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(224, 228, 238));
        return reinterpret_cast<LRESULT>(tileColour);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::filesystem::path screenshot;
    if (argc == 3 && std::wstring(argv[1]) == L"--screenshot") screenshot = argv[2];
    LocalFree(argv);

    WNDCLASSW wc{};
    wc.lpfnWndProc = DemoProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"QuorvaneSkinDemo";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Quorvane - skin demo",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 60, 60, 480, 300,
                                  nullptr, nullptr, instance, nullptr);
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
    HWND label = CreateWindowExW(0, L"STATIC", L"A window framed by the Deluxe skin.", WS_CHILD | WS_VISIBLE, 24, 24,
                                 320, 20, window, nullptr, instance, nullptr);
    (void)label;

    ClsSkinner skinner;
    skinner.SetPaintClientArea(true);
    if (!skinner.LoadSkinFromFile(ProgramFolder() / L"Data" / L"Skins" / L"Deluxe.tkw")) {
        MessageBoxW(nullptr, L"Data\\Skins\\Deluxe.tkw could not be loaded.", L"skin-demo", MB_ICONSTOP);
        return 1;
    }
    skinner.HookForm(window);
    ShowWindow(window, show == 0 ? SW_SHOW : show);
    UpdateWindow(window);

    if (!screenshot.empty()) {
        // Let every paint message through, then read the screen back.
        for (int i = 0; i < 50; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(10);
        }
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        bool saved = true;
        try {
            SaveWindowScreenshot(window, screenshot);
        } catch (const std::exception&) {
            saved = false;
        }
        DestroyWindow(window);
        return saved ? 0 : 1;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
