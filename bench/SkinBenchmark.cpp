// How long each hostile skin takes to load and to paint a 1000 x 700 window,
// against the times aimed at: a skin the engine accepts loads in under 100 ms
// and paints in under 10 ms on an idle machine. A refused skin leaves the
// window its plain frame. The time is measured here only: the fuzz target
// (fuzz/fuzz_skin_paint.cpp) bounds the work behind it, the drawing calls and
// pixels, which are the same on any machine.
// Columns, in milliseconds (the fastest of several rounds): load (LoadSkinFromFile); paint (the
// engine's drawing of frame, menu bar and client area, off screen); window
// (a whole repaint of the live window, with what the window system adds);
// resize (a size change: the window's shape is rebuilt).
// Run under Wine:
//   tools/wine-run.sh build/mingw/bench/skin_benchmark.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Text.h"
#include "platform/win32/Canvas.h"
#include "skin/ClsSkinner.h"
#include "skin/FramePainter.h"
#include "skin/SkinResources.h"
#include "support/HostileSkins.h"

namespace {

using namespace quorvane;

constexpr double kLoadBoundMs = 100, kPaintBoundMs = 10;
constexpr int kWindowWidth = 1000, kWindowHeight = 700;

double Milliseconds(const std::function<void()>& work) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1e3 / double(frequency.QuadPart);
}

// The fastest of up to `rounds` timings: the machine is shared, and the
// other rounds measure its other users as well. A first timing over a second
// is taken alone (a hostile skin may cost many).
double FastestMs(const std::function<void()>& work, int rounds = 9) {
    double fastest = Milliseconds(work);
    if (fastest > 1000) return fastest;
    for (int i = 1; i < rounds; ++i) fastest = std::min(fastest, Milliseconds(work));
    return fastest;
}

HMENU BenchMenu() {
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 100, L"&Open");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_STRING, 101, L"&View");
    AppendMenuW(bar, MF_STRING, 102, L"&Help");
    return bar;
}

HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"QuorvaneSkinBenchmark";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Skin benchmark", WS_OVERLAPPEDWINDOW, 20, 20, kWindowWidth,
                                  kWindowHeight, nullptr, nullptr, wc.hInstance, nullptr);
    SetMenu(window, BenchMenu());
    ShowWindow(window, SW_SHOW);
    DispatchQueuedMessages();
    return window;
}

}  // namespace

int wmain() {
    // The skin's own error message must not wait for a click.
    SetMessageBoxHandlerForTesting([](HWND, std::string_view text, int, std::string_view) {
        std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data());
        return IDOK;
    });
    const std::filesystem::path folder = ProgramFolder();
    const SkinParseResult deluxe = ParseSkinFile(ReadWholeFile(folder / "Data" / "Skins" / "Deluxe.tkw"));
    if (deluxe.error != SkinLoadError::None) {
        std::fprintf(stderr, "skin_benchmark: Data/Skins/Deluxe.tkw beside the program could not be read\n");
        return 1;
    }
    const std::filesystem::path file = folder / "hostile-skin.tkw";
    std::printf("%-26s %-8s %9s %9s %9s %9s  %s\n", "skin", "accepted", "load", "paint", "window", "resize",
                "within (load < 100 ms, paint < 10 ms)");
    int outside = 0;
    for (const HostileSkin& hostile : MakeHostileSkins(deluxe.skin)) {
        WriteFileReplacing(file, WriteSkinFile(hostile.skin));
        bool accepted = false;
        const double load = FastestMs([&] {
            ClsSkinner skinner;
            accepted = skinner.LoadSkinFromFile(file);
        }, 5);
        double resize = 0, paint = 0, offScreen = 0;
        if (accepted) {
            ClsSkinner skinner;
            skinner.SetPaintClientArea(true);
            skinner.LoadSkinFromFile(file);
            HWND window = MakeWindow();
            skinner.HookForm(window);
            DispatchQueuedMessages();
            bool wide = false;
            resize = FastestMs([&] {
                wide = !wide;
                SetWindowPos(window, nullptr, 0, 0, kWindowWidth - (wide ? 0 : 1), kWindowHeight - (wide ? 0 : 1),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            });
            SetWindowPos(window, nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            DispatchQueuedMessages();
            paint = FastestMs([&] {
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
            });
            // The engine's own drawing, off screen: frame, menu bar, client area.
            Canvas canvas(kWindowWidth, kWindowHeight), bar(1, 1);
            const SkinRecord& r = skinner.LoadedSkin().record;
            const auto resources = SkinResources::Build(skinner.LoadedSkin());
            FrameLook look;
            look.width = kWindowWidth, look.height = kWindowHeight;
            look.caption = L"Skin benchmark";
            const RECT client{0, 0, kWindowWidth - r.frameActive.left.middle.width - r.frameActive.right.middle.width,
                              kWindowHeight - r.frameActive.top.middle.height - r.frameActive.bottom.middle.height};
            offScreen = FastestMs([&] {
                PaintSkinFrame(canvas.dc(), r, *resources, look);
                skinner.MenuBar().PaintBar(bar, -1, false, kWindowWidth);
                skinner.PaintClientBackground(canvas.dc(), client);
                canvas.Flush();
            });
            skinner.UnHookForm(window);
            DestroyWindow(window);
            DispatchQueuedMessages();
        }
        const bool within = load < kLoadBoundMs && (!accepted || offScreen < kPaintBoundMs);
        outside += !within;
        char resizeText[32] = "-", paintText[32] = "-", offScreenText[32] = "-";
        if (accepted) {
            std::snprintf(resizeText, sizeof resizeText, "%.2f", resize);
            std::snprintf(paintText, sizeof paintText, "%.2f", paint);
            std::snprintf(offScreenText, sizeof offScreenText, "%.2f", offScreen);
        }
        std::printf("%-26s %-8s %9.2f %9s %9s %9s  %-3s  %s\n", hostile.name.c_str(), accepted ? "yes" : "refused",
                    load, offScreenText, paintText, resizeText, within ? "yes" : "NO", hostile.what.c_str());
        std::fflush(stdout);
    }
    std::filesystem::remove(file);
    std::printf("%d of the skins outside the bounds\n", outside);
    return 0;
}
