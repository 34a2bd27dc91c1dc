// Every skin the reader accepts is loaded, built and painted off screen as
// the engine does it for a window: the frame active and inactive with its
// buttons in every state, the menu bar with a hot and a pressed item, and the
// client background, at 1000 x 700 and at a size taken from the input. Each
// accepted skin must load within 100 ms and paint within 10 ms (as
// bench/SkinBenchmark.cpp measures them); a slower one is a finding.
// A Windows program (the painters are GDI's): built by the mingw preset and
// run under Wine by tools/run-fuzzers.sh through fuzz/WindowsFuzzDriver.cpp.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/win32/Canvas.h"
#include "skin/FramePainter.h"
#include "skin/MenuBar.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinFile.h"
#include "skin/SkinResources.h"

namespace {

using namespace quorvane;
using Clock = std::chrono::steady_clock;

constexpr double kLoadBoundMs = 100, kPaintBoundMs = 10;

// The menu bar's view of the engine, for a bar with no window.
class OffScreenHost : public MenuBarHost {
public:
    OffScreenHost(const Skin& skin, const SkinResources& resources) : skin_(skin), resources_(resources) {}
    HWND BarWindow() const override { return nullptr; }
    HWND BarMdiClient() const override { return nullptr; }
    const SkinRecord& BarSkin() const override { return skin_.record; }
    HDC BarPicture() const override { return resources_.picture.dc(); }
    HBRUSH BarTileBrush() const override { return resources_.TileBrush(skin_.record.menuBar.middle); }
    HFONT BarFont() const override { return resources_.menuFont.get(); }
    bool BarWindowActive() const override { return true; }
    void StartBarHover() override {}
    void StopBarHover() override {}
    void RepaintFrame() override {}

private:
    const Skin& skin_;
    const SkinResources& resources_;
};

HMENU FuzzMenu() {
    static HMENU menu = [] {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(popup, MF_STRING, 100, L"&Open");
        HMENU bar = CreateMenu();
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"&File");
        AppendMenuW(bar, MF_STRING | MF_GRAYED, 101, L"&View");
        AppendMenuW(bar, MF_STRING, 102, L"&Help");
        return bar;
    }();
    return menu;
}

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Loaded {
    SkinParseResult parsed;
    std::unique_ptr<SkinResources> resources;
};

// What ClsSkinner::LoadSkinFromFile does after reading the file.
Loaded Load(const std::uint8_t* data, std::size_t size) {
    Loaded loaded;
    loaded.parsed = ParseSkinFile(std::span<const std::uint8_t>(data, size));
    if (loaded.parsed.error != SkinLoadError::None) return loaded;
    try {
        loaded.resources = SkinResources::Build(loaded.parsed.skin);
    } catch (const std::runtime_error&) {
        // Refused by the engine (too intricate a frame); the window keeps its plain frame.
    }
    return loaded;
}

void Paint(const Skin& skin, const SkinResources& resources, Canvas& canvas, int W, int H) {
    FrameLook look;
    look.width = W, look.height = H;
    look.caption = L"A caption long enough to need its ellipsis in a narrow window";
    for (const bool active : {true, false}) {
        look.active = active;
        if (active) {
            look.buttonState[CaptionButton::kMinimize] = CaptionButtonState::kHot;
            look.buttonState[CaptionButton::kMaximize] = CaptionButtonState::kPressed;
            look.buttonState[CaptionButton::kRestore] = CaptionButtonState::kNormal;
            look.buttonState[CaptionButton::kClose] = CaptionButtonState::kHot;
        } else {
            look.buttonState.Fill(CaptionButtonState::kInactive);
        }
        PaintSkinFrame(canvas.dc(), skin.record, resources, look);
    }
    OffScreenHost host(skin, resources);
    SkinMenuBar bar(host);
    bar.SetMenu(FuzzMenu());
    bar.Layout(W);
    Canvas barCanvas(1, 1);
    bar.PaintBar(barCanvas, 0, false, W);
    bar.PaintBar(barCanvas, 2, true, W);
    const SkinRecord& r = skin.record;
    const quorvane::FrameRect client = ClientArea(r.frameActive, W, H, r.menuBar.first.height);
    if (!r.clientTile.empty()) {
        const RECT area{0, 0, std::max(client.right - client.left, 0), std::max(client.bottom - client.top, 0)};
        FillRect(canvas.dc(), &area, resources.TileBrush(r.clientTile));
    }
    canvas.Flush();
}

[[noreturn]] void Finding(const char* what, double ms, double bound) {
    std::fprintf(stderr, "fuzz_skin_paint: an accepted skin takes %.1f ms to %s (bound %.0f ms)\n", ms, what, bound);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Timed more than once before it counts: the machine is shared.
    double loadMs = 1e9;
    Loaded loaded;
    for (int attempt = 0; attempt < 3 && loadMs >= kLoadBoundMs; ++attempt) {
        const auto start = Clock::now();
        loaded = Load(data, size);
        loadMs = std::min(loadMs, Milliseconds(start));
    }
    if (!loaded.resources) return 0;
    if (loadMs >= kLoadBoundMs) Finding("load", loadMs, kLoadBoundMs);

    const Skin& skin = loaded.parsed.skin;
    static Canvas canvas(1000, 700);
    double paintMs = 1e9;
    for (int attempt = 0; attempt < 3 && paintMs >= kPaintBoundMs; ++attempt) {
        const auto start = Clock::now();
        // Paint of a 1000 x 700 window: the frame (twice: active and
        // inactive), the menu bar twice, the client background.
        Paint(skin, *loaded.resources, canvas, 1000, 700);
        paintMs = std::min(paintMs, Milliseconds(start) / 2);
    }
    if (paintMs >= kPaintBoundMs) Finding("paint a 1000 x 700 window", paintMs, kPaintBoundMs);
    // Other sizes from the input's last bytes: no bound on their time, but
    // every drawing call must hold (tiny, odd and negative client areas).
    const int W = size >= 2 ? 1 + (data[size - 1] | (data[size - 2] << 8)) % 1000 : 1;
    const int H = size >= 4 ? 1 + (data[size - 3] | (data[size - 4] << 8)) % 700 : 1;
    Paint(skin, *loaded.resources, canvas, W, H);
    return 0;
}
