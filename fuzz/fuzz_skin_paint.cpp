// Every skin the reader accepts is loaded, built and painted off screen as
// the engine does it for a window: the frame active and inactive with its
// buttons in every state, the menu bar with a hot and a pressed item, and the
// client background, at 1000 x 700 and at a size taken from the input. What
// loading and painting ask of GDI is counted (fuzz/GdiWork.h) and bounded by
// the window's size and the skin's picture; a skin that makes the engine do
// more is a finding. Bounds on work, not time, so that a busy machine finds
// nothing: how long it takes is bench/SkinBenchmark.cpp's to measure.
// A Windows program (the painters are GDI's): built by the mingw preset and
// run under Wine by tools/run-fuzzers.sh through fuzz/WindowsFuzzDriver.cpp.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "GdiWork.h"
#include "platform/win32/Canvas.h"
#include "skin/FramePainter.h"
#include "skin/MenuBar.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinFile.h"
#include "skin/SkinResources.h"

namespace {

using namespace quorvane;
using quorvane::fuzz::GdiWork;
using quorvane::fuzz::MeasureGdiWork;

// The pieces a skin tiles, each made into a pattern brush once at load: the
// middle pieces of both frames' four sides, the menu bar's, the client tile.
constexpr std::uint64_t kTiledPieces = 2 * 4 + 1 + 1;

// The menu the painted bar holds.
constexpr std::uint64_t kMenuItems = 3;

// Drawing calls of one frame: each of the four sides is cleared, its middle
// piece tiled (one fill with the pattern brush, however long the side), its
// two end pieces placed and the side drawn onto the window; then the caption
// text, three caption buttons and the icon.
constexpr std::uint64_t kFrameCalls = 4 * 5 + 1 + 3 + 1;
// Drawing calls of the menu bar: laying it out measures each item's text;
// each paint of it fills the bar, places its two end pieces, draws each
// item's text and the hot item's three highlight pieces.
constexpr std::uint64_t kBarLayoutCalls = kMenuItems, kBarPaintCalls = 1 + 2 + kMenuItems + 3;
// Paint below: both frames, the bar laid out and painted twice, the client background.
constexpr std::uint64_t kPaintCalls = 2 * kFrameCalls + kBarLayoutCalls + 2 * kBarPaintCalls + 1;

// Pixels written and bitmaps made by Paint below at W x H, for a skin whose
// picture is Pw x Ph. Every surface drawn on is at most the window's or the
// picture's size along each axis (a side is a middle piece wide, a bar a
// middle piece tall, every piece lies in the picture), and a paint writes
// each a bounded number of times. Counted call by call, Paint writes at most
//   W*H + 14*Pw*H + 32*W*Ph + 22*Pw*Ph
// (the client area once; the sides and their scratch surfaces; the bottom
// bar, the caption bar and, twice over, the menu bar, each made, filled,
// written with its text and highlighted; the end pieces and buttons), which
// is at most kPaintPasses * (W + Pw) * (H + Ph). Today's painter writes about
// 1.5 times (W + Pw) * (H + Ph) with the skins in use.
constexpr std::uint64_t kPaintPasses = 32;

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

[[noreturn]] void Finding(const char* what, std::uint64_t counted, std::uint64_t bound) {
    std::fprintf(stderr, "fuzz_skin_paint: an accepted skin takes %llu %s (at most %llu)\n",
                 static_cast<unsigned long long>(counted), what, static_cast<unsigned long long>(bound));
    std::abort();
}

void CheckAtMost(std::uint64_t counted, std::uint64_t bound, const char* what) {
    if (counted > bound) Finding(what, counted, bound);
}

// Loading makes the skin picture's surface and, for each tiled piece, a
// pattern brush from a bitmap of the piece; the caption buttons' shapes are
// regions of the runs of opaque pixels of their normal images, at most one
// run per two pixels of a row, merged as a binary counter merges (each
// rectangle in about log2 of the number of chunks merges, twice over).
void CheckLoad(const Skin& skin, const GdiWork& work) {
    const std::uint64_t picture = std::uint64_t(skin.picture.width()) * std::uint64_t(skin.picture.height());
    CheckAtMost(work.patternBrushes, kTiledPieces, "pattern brushes at load (one per tiled piece)");
    CheckAtMost(work.drawingCalls, kTiledPieces, "drawing calls at load (one copy per tiled piece)");
    CheckAtMost(work.pixels + work.bitmapPixels, (1 + 2 * kTiledPieces) * picture,
                "pixels written and made at load (its picture's, and each tiled piece's twice)");
    std::uint64_t runs = 0;
    for (const CaptionButtonSkin& button : skin.record.buttons) {
        const SkinRect& normal = button.states[0];
        runs += std::uint64_t(std::max(normal.height, 0)) * std::uint64_t((std::max(normal.width, 0) + 1) / 2);
    }
    CheckAtMost(work.regionRects, runs, "region rectangles for the caption buttons' shapes");
    const std::uint64_t chunks = (runs + 63) / 64;
    const std::uint64_t levels = chunks > 1 ? std::bit_width(chunks - 1) : 0;  // ceil(log2(chunks))
    CheckAtMost(work.mergedRects, 2 * runs * (levels + 1), "region rectangles merged");
}

void CheckPaint(const Skin& skin, const GdiWork& work, int W, int H) {
    CheckAtMost(work.drawingCalls, kPaintCalls, "drawing calls to paint a window");
    const std::uint64_t across = std::uint64_t(W) + std::uint64_t(skin.picture.width());
    const std::uint64_t down = std::uint64_t(H) + std::uint64_t(skin.picture.height());
    CheckAtMost(work.pixels + work.bitmapPixels, kPaintPasses * across * down,
                "pixels written and made to paint a window");
    CheckAtMost(work.patternBrushes + work.regionRects + work.mergedRects, 0,
                "brushes and region rectangles made to paint a window");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Loaded loaded;
    const GdiWork loading = MeasureGdiWork([&] { loaded = Load(data, size); });
    if (!loaded.resources) return 0;
    const Skin& skin = loaded.parsed.skin;
    CheckLoad(skin, loading);

    static Canvas canvas(1000, 700);
    // A 1000 x 700 window, then a size from the input's last bytes (tiny,
    // odd and negative client areas): every drawing call must hold at both.
    const int W = size >= 2 ? 1 + (data[size - 1] | (data[size - 2] << 8)) % 1000 : 1;
    const int H = size >= 4 ? 1 + (data[size - 3] | (data[size - 4] << 8)) % 700 : 1;
    for (const auto& [width, height] : {std::pair{1000, 700}, std::pair{W, H}}) {
        const GdiWork painting = MeasureGdiWork([&] { Paint(skin, *loaded.resources, canvas, width, height); });
        CheckPaint(skin, painting, width, height);
    }
    return 0;
}
