// A skinned window with a menu bar, to look at the skin engine at work:
// Data\Skins\Deluxe.tkw beside the program.
//
//   skin-demo.exe [mdi] [--screenshot PREFIX]
// "mdi" shows an MDI frame with two children, one of them maximized.
// With --screenshot the program saves what it shows and ends: PREFIX.png
// (the frame), PREFIX-menu-hot.png (an item under the cursor) and
// PREFIX-menu-open.png (a popup open); in MDI mode PREFIX-mdi.png.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

#include "platform/win32/MessagePump.h"
#include "platform/win32/Screenshot.h"
#include "platform/win32/Text.h"
#include "skin/ClsSkinner.h"

namespace {

using namespace quorvane;

// Menu item identifiers, counting up by one from 100 (kOpen 100, kSaveJpeg 101, kExit 103);
// OnCommand switches on them, and they stay below the MDI children's identifiers, which start at
// 1000.
enum Command : UINT {
    kOpen = 100, kSaveJpeg, kSaveBmp, kExit, kBigText, kSmallText, kAbout, kNewChild, kTile
};

// Created only in the single-window mode; while it is null, Say does nothing, so the MDI frame
// shows no command feedback.
HWND g_label = nullptr;
// Null until the MDI client is created, so any message the frame gets before then reaches
// DefFrameProcW with no client.
HWND g_mdiClient = nullptr;
// A timer callback takes no arguments of its own, so the path for ShootOpenMenu is set here before
// its timer is started.
std::filesystem::path g_openShot;

void Say(const wchar_t* text) {
    if (g_label) SetWindowTextW(g_label, text);
}

// Returns 0 for a handled command and -1 otherwise, so both window procedures can pass unknown
// commands on to default processing. kExit destroys the window, whose WM_DESTROY then posts the
// quit message.
LRESULT OnCommand(HWND window, UINT command) {
    switch (command) {
    case kOpen: Say(L"File > Open chosen."); return 0;
    case kSaveJpeg: Say(L"File > Save as > JPEG chosen."); return 0;
    case kSaveBmp: Say(L"File > Save as > BMP chosen."); return 0;
    case kBigText: Say(L"View > Big text chosen."); return 0;
    case kSmallText: Say(L"View > Small text chosen."); return 0;
    case kAbout: Say(L"Help chosen: a command straight on the bar."); return 0;
    case kExit: DestroyWindow(window); return 0;
    default: return -1;
    }
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_COMMAND:
        if (OnCommand(window, LOWORD(wParam)) == 0) return 0;
        break;
    // The brush is created on the first call and kept for the program's life; with a transparent
    // background the text is drawn straight over the area the returned brush fills.
    case WM_CTLCOLORSTATIC: {  // light text on the base colour of the skin's client tile
        static HBRUSH tileColour = CreateSolidBrush(RGB(30, 36, 50));
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(224, 228, 238));
        return reinterpret_cast<LRESULT>(tileColour);
    }
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // Commands OnCommand does not take, and every other message, go to DefFrameProcW, which needs
    // the MDI client's handle.
    if (message == WM_COMMAND && OnCommand(window, LOWORD(wParam)) == 0) return 0;
    return DefFrameProcW(window, g_mdiClient, message, wParam, lParam);
}

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcW(window, message, wParam, lParam);
}

// File (with a nested popup), View, a disabled Tools with a popup, and Help
// as a command on the bar itself.
HMENU DemoMenu() {
    // Each popup is filled before it is appended to its parent by handle, so the innermost one
    // comes first.
    HMENU saveAs = CreatePopupMenu();
    AppendMenuW(saveAs, MF_STRING, kSaveJpeg, L"&JPEG");
    AppendMenuW(saveAs, MF_STRING, kSaveBmp, L"&BMP");
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kOpen, L"&Open");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(saveAs), L"Save &as");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, kExit, L"E&xit");
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, kBigText, L"&Big text");
    AppendMenuW(view, MF_STRING, kSmallText, L"&Small text");
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, 0, L"&Nothing here");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    // MF_GRAYED on the bar item disables Tools, so its popup is never opened.
    AppendMenuW(bar, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
    AppendMenuW(bar, MF_STRING, kAbout, L"&Help");
    return bar;
}

void Shoot(HWND window, const std::filesystem::path& file) {
    // Repaints the frame and all children synchronously, then runs the queue briefly so posted
    // work settles before the window is captured.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(5);
    SaveWindowScreenshot(window, file);
}

// While the popup is open the system runs its own message loop; a timer
// tick inside it takes the picture and closes the popup.
void CALLBACK ShootOpenMenu(HWND window, UINT, UINT_PTR timer, DWORD) {
    // Killed first so the callback runs once; a failed capture is swallowed so EndMenu still
    // closes the popup and the menu loop can return.
    KillTimer(window, timer);
    try {
        SaveWindowScreenshot(window, g_openShot, 20);
    } catch (const std::exception&) {
    }
    SetCursorPos(5, 5);  // off the bar: the closed popup is not opened again
    EndMenu();
}

// The cursor onto the bar's item `index` of the skinned window.
void PointAtItem(const ClsSkinner& skinner, HWND window, int index) {
    const auto& items = skinner.MenuBar().Items();
    // An index past the bar's items leaves the cursor where it is.
    if (index >= static_cast<int>(items.size())) return;
    RECT outer{};
    GetWindowRect(window, &outer);
    const RECT& r = items[index].rect;
    const int left = skinner.LoadedSkin().record.frameActive.left.middle.width;
    // The item's x is taken from inside the left frame piece, its y from the window's top: a
    // window at x 60 with a 4-pixel left piece and an item spanning 40 to 80 puts the cursor at 60
    // + 4 + 60 = 124.
    SetCursorPos(outer.left + left + (r.left + r.right) / 2, outer.top + (r.top + r.bottom) / 2);
    // A relative move of zero pixels makes the system report a mouse move at the cursor's new
    // place.
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof move);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::filesystem::path prefix;
    bool mdi = false;
    // argv[0] is the program; unknown arguments are ignored, and a trailing "--screenshot" without
    // a prefix is too.
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"mdi") mdi = true;
        else if (argument == L"--screenshot" && i + 1 < argc) prefix = argv[++i];
    }
    LocalFree(argv);

    WNDCLASSW wc{};
    // One class serves both modes; only its procedure depends on "mdi".
    wc.lpfnWndProc = mdi ? FrameProc : DemoProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"QuorvaneSkinDemo";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, mdi ? L"Quorvane - skin demo (MDI)" : L"Quorvane - skin demo",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60, 60, 560, 360, nullptr, DemoMenu(),
                                  instance, nullptr);
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
    if (mdi) {
        WNDCLASSW child{};
        child.lpfnWndProc = ChildProc;
        child.hInstance = instance;
        child.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
        child.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        child.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        child.lpszClassName = L"QuorvaneSkinDemoChild";
        RegisterClassW(&child);
        CLIENTCREATESTRUCT client{};
        // The View popup becomes the MDI window menu, where the client lists its children.
        client.hWindowMenu = GetSubMenu(GetMenu(window), 1);
        client.idFirstChild = 1000;
        g_mdiClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 560,
                                      300, window, nullptr, instance, &client);
        for (const wchar_t* title : {L"First picture", L"Second picture"}) {
            MDICREATESTRUCTW create{};
            create.szClass = child.lpszClassName;
            create.szTitle = title;
            create.hOwner = instance;
            create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
            SendMessageW(g_mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create));
        }
        // The child created last is the active one; maximizing it makes the menu bar carry the
        // child's buttons.
        HWND active = reinterpret_cast<HWND>(SendMessageW(g_mdiClient, WM_MDIGETACTIVE, 0, 0));
        SendMessageW(g_mdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(active), 0);
    } else {
        g_label = CreateWindowExW(0, L"STATIC", L"A window framed by the Deluxe skin. Try the menu bar.",
                                  WS_CHILD | WS_VISIBLE, 24, 24, 420, 20, window, nullptr, instance, nullptr);
    }

    ClsSkinner skinner;
    skinner.SetPaintClientArea(true);
    // A skin that fails to load ends the program with 1 before any window is hooked; an empty load
    // error gives the message without its second line.
    if (!skinner.LoadSkinFromFile(ProgramFolder() / L"Data" / L"Skins" / L"Deluxe.tkw")) {
        const std::wstring why = skinner.LoadError().empty() ? L"" : L"\n" + WideFromUtf8(skinner.LoadError());
        MessageBoxW(nullptr, (L"Data\\Skins\\Deluxe.tkw could not be loaded." + why).c_str(), L"skin-demo", MB_ICONSTOP);
        return 1;
    }
    // Hooked after the skin is loaded and before the window is first shown, so it never appears
    // unskinned.
    skinner.HookForm(window);
    // A show value of 0 (SW_HIDE) is replaced with SW_SHOW so the demo is always visible.
    ShowWindow(window, show == 0 ? SW_SHOW : show);
    UpdateWindow(window);

    // In screenshot mode any exception makes the exit status 1, and the window is destroyed
    // instead of entering the message loop.
    if (!prefix.empty()) {
        int status = 0;
        try {
            SetForegroundWindow(window);
            PumpMessages(50);
            const std::wstring base = prefix.wstring();
            if (mdi) {
                SendMessageW(window, WM_GETICON, ICON_SMALL, 0);  // lays the bar out again for the maximized child
                Shoot(window, base + L"-mdi.png");
            } else {
                Shoot(window, base + L".png");
                // The hot shot: the cursor is put over View, and a non-client mouse move over the
                // menu lets the bar mark that item hot.
                PointAtItem(skinner, window, 1);
                PumpMessages(20);
                SendMessageW(window, WM_NCMOUSEMOVE, HTMENU, 0);
                SaveWindowScreenshot(window, base + L"-menu-hot.png");
                g_openShot = base + L"-menu-open.png";
                PointAtItem(skinner, window, 0);
                // The timer is set before the open request is posted, so it fires 600 ms later
                // inside the popup's own loop, while PumpMessages keeps the queue running.
                SetTimer(window, 1, 600, ShootOpenMenu);
                PostMessageW(window, WM_MENUSELECT, kMenuSelectOpen, 0);
                PumpMessages(150);
            }
        } catch (const std::exception&) {
            status = 1;
        }
        DestroyWindow(window);
        return status;
    }
    // In MDI mode the filter lets TranslateMDISysAccel handle the children's system keys first.
    RunMessageLoop([&](MSG& msg) { return mdi && TranslateMDISysAccel(g_mdiClient, &msg); });
    return 0;
}
