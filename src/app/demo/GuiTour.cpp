// A tour of the desktop program for people without Windows at hand: it opens
// the real windows, uses them with real input and saves what they look like.
//
//   gui-tour.exe OUTPUT-FOLDER
// writes gui-main-en.png, gui-main-es.png (after the Spanish flag),
// gui-tooltip.png (the About tip showing), gui-about.png,
// gui-examples.png (the Loading 1 example), gui-preview-kind.png (Loading 1
// of a 3840 × 2160 photo, cropped and dragged), gui-preview-screen.png (the
// whole title screen), gui-preview-wide.png (the whole title screen made for
// a 16:9 screen of 1920 × 1080), gui-main-wide.png (the main window's line
// saying so), gui-restore.png (the restore question), gui-textures.png (the
// Textures window on a folder of textures) and prints how long the previews
// took to build.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>
#include <functional>
#include <string>

#include "app/Form1.h"
#include "app/Form2.h"
#include "app/Dialogo.h"
#include "app/Files.h"
#include "app/Form3.h"
#include "app/Links.h"
#include "app/PreviewWindow.h"
#include "app/TexturesWindow.h"
#include "cli/Qvn.h"
#include "generate/InterfaceBuilder.h"
#include "generate/TextureContainer.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"
#include "platform/TemporaryFolder.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Screenshot.h"
#include "platform/win32/Text.h"

namespace {

using namespace quorvane;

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

// Presses the left button at one point of a window and lets it go at another,
// moving in steps as a hand does.
void Drag(HWND window, int x0, int y0, int x1, int y1) {
    MoveTo(window, x0, y0);
    PumpMessagesFor(50);
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof press);
    PumpMessagesFor(50);
    for (int step = 1; step <= 8; ++step) {
        MoveTo(window, x0 + (x1 - x0) * step / 8, y0 + (y1 - y0) * step / 8);
        PumpMessagesFor(40);
    }
    INPUT release{};
    release.type = INPUT_MOUSE;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &release, sizeof release);
}

// The message box of this thread that is up, if any.
HWND MessageBoxUp() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) {
            wchar_t name[16]{};
            GetClassNameW(window, name, 16);
            if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The restore's question is a system message box: its picture is taken from
// a timer inside its loop, then it is answered No.
std::filesystem::path restoreShot;
void CALLBACK RestoreTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND box = MessageBoxUp();
    if (!box) return;
    KillTimer(nullptr, timer);
    PumpMessagesFor(500);
    SaveWindowScreenshot(box, restoreShot);
    PostMessageW(box, WM_COMMAND, IDNO, 0);
}

// A few textures drawn here: a gem and a glow with soft transparent edges,
// a button, a 24-bit TGA the client misreads, and a bitmap.
void MakeTextures(const std::filesystem::path& data) {
    const auto put = [](const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(file.parent_path());
        WriteFileReplacing(file, bytes);
    };
    const auto round = [](int side, std::uint8_t r, std::uint8_t g, std::uint8_t b, double hardness) {
        BgraPicture picture{side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4)};
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = (x + 0.5) / side - 0.5, dy = (y + 0.5) / side - 0.5;
                const double d = std::sqrt(dx * dx + dy * dy) * 2;
                const double light = std::clamp(1.2 - std::hypot(dx + 0.15, dy + 0.15) * 1.6, 0.3, 1.0);
                std::uint8_t* p = picture.row(y) + std::size_t(x) * 4;
                p[0] = std::uint8_t(b * light), p[1] = std::uint8_t(g * light), p[2] = std::uint8_t(r * light);
                p[3] = std::uint8_t(std::clamp((1 - d) * hardness, 0.0, 1.0) * 255);
            }
        return picture;
    };
    put(data / "Interface" / "newui_gem.ozt", WrapInTextureContainer(WriteTextureTga(round(64, 60, 200, 255, 6))));
    put(data / "Interface" / "newui_glow.ozt", WrapInTextureContainer(WriteTextureTga(round(128, 255, 190, 60, 1.5))));
    put(data / "Item" / "ruby.ozt", WrapInTextureContainer(WriteTextureTga(round(32, 230, 30, 60, 4))));
    BgraPicture button{96, 24, std::vector<std::uint8_t>(96 * 24 * 4)};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 96; ++x) {
            std::uint8_t* p = button.row(y) + std::size_t(x) * 4;
            const bool edge = x < 2 || y < 2 || x > 93 || y > 21;
            p[0] = std::uint8_t(edge ? 40 : 150 - y * 3), p[1] = std::uint8_t(edge ? 70 : 120 - y * 2),
            p[2] = std::uint8_t(edge ? 90 : 60 + y), p[3] = 255;
        }
    put(data / "Interface" / "newui_btn_empty.OZT", WrapInTextureContainer(WriteTextureTga(button)));
    // The client takes only 32-bit pixels: a 24-bit TGA shows nothing.
    std::vector<std::uint8_t> tga(18 + 16 * 16 * 3, 0x80);
    std::fill_n(tga.begin(), 18, 0);
    tga[2] = 2, tga[12] = 16, tga[14] = 16, tga[16] = 24;
    put(data / "Item" / "old_shield.ozt", WrapInTextureContainer(tga));
    DibBitmap ramp(40, 30, 24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ramp.SetPixel(x, y, Rgb{std::uint8_t(x * 6), std::uint8_t(y * 8), 140});
    const BmpFile bmp = WriteBmp24(ramp);
    put(data / "Item" / "sword.ozb", WrapInTextureContainer(std::vector<std::uint8_t>(bmp.begin(), bmp.end())));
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
        PumpMessagesFor(800);
        SaveWindowScreenshot(main.hwnd(), out / "gui-main-en.png");

        Click(main.Controls().images[5]->hwnd(), 20, 20);
        MoveTo(main.hwnd(), 380, 240);
        PumpMessagesFor(600);
        SaveWindowScreenshot(main.hwnd(), out / "gui-main-es.png");

        Click(main.Controls().images[6]->hwnd(), 20, 20);
        PumpMessagesFor(300);
        MoveTo(main.Controls().images[4]->hwnd(), 32, 32);
        PumpMessagesFor(1500);  // the tip shows after the cursor rests
        SaveWindowScreenshot(main.hwnd(), out / "gui-tooltip.png", 120);
        MoveTo(main.hwnd(), 380, 240);
        PumpMessagesFor(300);

        aboutStep = [&] {
            PumpMessagesFor(800);
            SaveWindowScreenshot(Form2::Current()->hwnd(), out / "gui-about.png");
            Form2::Current()->Close();
        };
        SetTimer(nullptr, 0, 200, &AboutTimer);
        Click(main.Controls().images[4]->hwnd(), 32, 32);
        PumpMessagesFor(3000);

        Click(main.Controls().labels[12]->hwnd(), 10, 5);
        PumpMessagesFor(800);
        SaveWindowScreenshot(examples.hwnd(), out / "gui-examples.png");
        examples.Close();
        PumpMessagesFor(300);

        // A 3840 × 2160 photo (the bundled sample, enlarged) through the
        // real search button; runs write into a scratch client folder.
        const TemporaryFolder scratch("gui-tour-");
        const std::filesystem::path photo = scratch.path() / "photo-3840x2160.bmp";
        {
            const DibBitmap sample = LoadPicture(ProgramFolder() / ".." / ".." / ".." / "assets" / "samples" / "dusk.jpg");
            DibBitmap large(3840, 2160, 24, DibBitmap::Uninitialised);
            ScaleOntoCanvas(sample, large, FitMode::Stretch);
            SavePicture(large, photo);
        }
        const std::filesystem::path client = scratch.path() / "Interface";
        std::filesystem::create_directories(client);
        Dialogo::SetFileDialogForTesting([&](const Dialogo::FileDialogRequest&) { return photo; });
        Files::SetFolderPromptForTesting([&](HWND, std::string_view, const std::filesystem::path&) { return client; });
        Click(main.Controls().btonBuscar->hWnd(), 90, 16);
        PumpMessagesFor(300);
        Click(main.Controls().labels[3]->hwnd(), 10, 5);  // Loading 1
        PumpMessagesFor(200);

        // The preview of the kind: opened, set to crop, dragged.
        Click(main.Controls().labels[6]->hwnd(), 10, 5);
        PumpMessagesFor(300);
        PreviewWindow* preview = PreviewWindow::Current();
        if (!preview) throw std::runtime_error("the preview window did not open");
        std::printf("preview of Loading 1 (3840x2160 photo): built in %.3f s\n", preview->LastBuildSeconds());
        Click(preview->Controls().crop, 8, 8);
        PumpMessagesFor(300);
        std::printf("preview after choosing Crop to fill: built in %.3f s\n", preview->LastBuildSeconds());
        const RECT shown = preview->ShownArea();
        const int cx = (shown.left + shown.right) / 2, cy = (shown.top + shown.bottom) / 2;
        Drag(preview->PictureWindow(), cx, cy, cx + 120, cy);
        PumpMessagesFor(600);
        std::printf("preview after the drag: built in %.3f s\n", preview->LastBuildSeconds());
        MoveTo(preview->hwnd(), 700, 300);
        PumpMessagesFor(300);
        SaveWindowScreenshot(preview->hwnd(), out / "gui-preview-kind.png");

        // The whole title screen, the same crop.
        Click(preview->Controls().wholeScreen, 8, 8);
        PumpMessagesFor(300);
        std::printf("preview of the whole title screen: built in %.3f s\n", preview->LastBuildSeconds());
        Drag(preview->PictureWindow(), cx, cy, cx - 60, cy);
        PumpMessagesFor(600);
        MoveTo(preview->hwnd(), 700, 300);
        PumpMessagesFor(300);
        SaveWindowScreenshot(preview->hwnd(), out / "gui-preview-screen.png");

        // Made for players on 1920 × 1080: the list opened, its 16:9 line clicked.
        {
            const HWND list = preview->Controls().screen;
            RECT box{};
            GetClientRect(list, &box);
            Click(list, box.right / 2, box.bottom / 2);
            PumpMessagesFor(300);
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            RECT line{};
            if (!GetComboBoxInfo(list, &info) ||
                SendMessageW(info.hwndList, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&line)) == LB_ERR)
                throw std::runtime_error("the list of screens did not open");
            Click(info.hwndList, (line.left + line.right) / 2, (line.top + line.bottom) / 2);
            PumpMessagesFor(300);
            if (preview->Screen() != 4) throw std::runtime_error("16:9 was not chosen");
        }
        std::printf("preview of the whole title screen for 1920x1080: built in %.3f s\n", preview->LastBuildSeconds());
        MoveTo(preview->hwnd(), 700, 300);
        PumpMessagesFor(300);
        SaveWindowScreenshot(preview->hwnd(), out / "gui-preview-wide.png");
        std::fflush(stdout);

        // Written twice, so that the second run keeps a backup; then the
        // restore button's question.
        SetMessageBoxHandlerForTesting([](HWND, std::string_view, int, std::string_view) { return IDOK; });
        Click(preview->Controls().create->hWnd(), 90, 16);
        PumpMessagesFor(300);
        preview->Close();
        PumpMessagesFor(300);
        Click(main.Controls().labels[6]->hwnd(), 10, 5);  // a new preview of the kind, the fit kept
        PumpMessagesFor(300);
        preview = PreviewWindow::Current();
        if (!preview) throw std::runtime_error("the preview window did not open again");
        Click(preview->Controls().stretch, 8, 8);
        PumpMessagesFor(300);
        // This run is timed from the folder prompt's answer to the success
        // message, beside qvn's make of the same kind, picture and screen in
        // this process (its second run too, so that it also keeps a backup).
        using Clock = std::chrono::steady_clock;
        Clock::time_point answered, succeeded;
        Files::SetFolderPromptForTesting([&](HWND, std::string_view, const std::filesystem::path&) {
            answered = Clock::now();
            return client;
        });
        SetMessageBoxHandlerForTesting([&](HWND, std::string_view, int, std::string_view) {
            succeeded = Clock::now();
            return IDOK;
        });
        Click(preview->Controls().create->hWnd(), 90, 16);
        PumpMessagesFor(300);
        if (preview->Screen() != 4 || succeeded <= answered) throw std::runtime_error("the timed run did not end");
        const double windowSeconds = std::chrono::duration<double>(succeeded - answered).count();
        const std::filesystem::path qvnFolder = scratch.path() / "qvn";
        const std::vector<std::string> make = {"make", "loading1", Utf8FromWide(photo.wstring()), "-o",
                                               Utf8FromWide(qvnFolder.wstring()), "--for", "1920x1080"};
        std::ostringstream said;
        double qvnSeconds = 0;
        for (int run = 0; run < 2; ++run) {
            const Clock::time_point start = Clock::now();
            if (RunQvn(make, said, said) != 0) throw std::runtime_error("qvn make failed: " + said.str());
            qvnSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        std::printf("Loading 1 of the 3840x2160 photo for 1920x1080: %.3f s from the folder prompt's answer to the "
                    "success message; qvn make in this process: %.3f s (%.2fx)\n",
                    windowSeconds, qvnSeconds, windowSeconds / qvnSeconds);
        std::fflush(stdout);
        Files::SetFolderPromptForTesting([&](HWND, std::string_view, const std::filesystem::path&) { return client; });
        SetMessageBoxHandlerForTesting({});
        restoreShot = out / "gui-restore.png";
        SetTimer(nullptr, 0, 200, &RestoreTimer);
        Click(preview->Controls().restore->hWnd(), 90, 16);
        PumpMessagesFor(1500);
        preview->Close();
        PumpMessagesFor(300);
        MoveTo(main.hwnd(), 380, 240);
        PumpMessagesFor(300);
        SaveWindowScreenshot(main.hwnd(), out / "gui-main-wide.png");

        // The Textures window on a client folder: the Loading 1 files just
        // made, and textures of our own drawn here with transparency, one of
        // them in a form the client misreads.
        const std::filesystem::path data = scratch.path() / "Data";
        MakeTextures(data);
        for (const auto& entry : std::filesystem::directory_iterator(client))
            if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), data / "Interface" / entry.path().filename());
        Click(main.Controls().images[6]->hwnd(), 20, 20);  // English
        PumpMessagesFor(200);
        SetForegroundWindow(main.hwnd());
        PumpMessagesFor(100);
        main.OpenTextures(data);
        TexturesWindow* textures = main.Textures();
        if (!textures) throw std::runtime_error("the Textures window did not open");
        for (int wait = 0; wait < 300 && textures->Busy(); ++wait) PumpMessagesFor(20);
        for (std::size_t row = 0; row < textures->Shown().size(); ++row)
            if (textures->Catalog().Entries()[textures->Shown()[row]].name == "newui_gem.ozt") {
                ListView_SetItemState(textures->Controls().list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
                ListView_SetItemState(textures->Controls().list, int(row), LVIS_SELECTED | LVIS_FOCUSED,
                                      LVIS_SELECTED | LVIS_FOCUSED);
            }
        SetFocus(textures->Controls().list);
        PumpMessagesFor(1000);  // the thumbnails
        SaveWindowScreenshot(textures->hwnd(), out / "gui-textures.png");
        textures->Close();
        PumpMessagesFor(300);
        Dialogo::SetFileDialogForTesting({});
        Files::SetFolderPromptForTesting({});
        PostMessageW(main.hwnd(), WM_CLOSE, 0, 0);
        PumpMessagesFor(300);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gui-tour: %s\n", error.what());
        status = 1;
    }
    OleUninitialize();
    return status;
}
