#include "skin/ClsSkinner.h"
#include "skin/FramePainter.h"
#include "skin/SkinFile.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/MessageBoxes.h"
#include "support/HostileSkins.h"
#include "support/TempFolder.h"
#include "support/Win32.h"

namespace quorvane {
namespace {

using testing::DeluxeSkinPath;
using testing::MakeTestWindow;

void Pump() { testing::PumpMessages(); }

class ClsSkinnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandlerForTesting([this](HWND, std::string_view text, int style, std::string_view) {
            messages.emplace_back(std::string(text), style);
            return IDOK;
        });
        ASSERT_TRUE(skinner->LoadSkinFromFile(DeluxeSkinPath())) << "missing " << DeluxeSkinPath().string();
    }
    void TearDown() override {
        for (HWND w : windows)
            if (IsWindow(w)) DestroyWindow(w);
        skinner.reset();  // while the message-box seam still answers
        EXPECT_TRUE(messages.empty() || messages[0].second == MB_ICONSTOP) << messages.back().first;
        SetMessageBoxHandlerForTesting({});
    }
    HWND Skinned(DWORD style) {
        HWND window = MakeTestWindow(style);
        windows.push_back(window);
        EXPECT_TRUE(skinner->HookForm(window));
        Pump();
        return window;
    }
    // lParam of a non-client mouse message for a point relative to the window.
    static LPARAM At(HWND window, int x, int y) {
        RECT r{};
        GetWindowRect(window, &r);
        return MAKELPARAM(r.left + x, r.top + y);
    }
    static SIZE WindowSize(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return {r.right - r.left, r.bottom - r.top};
    }

    std::optional<ClsSkinner> skinner{std::in_place};
    std::vector<std::pair<std::string, int>> messages;
    std::vector<HWND> windows;
};

TEST_F(ClsSkinnerTest, LoadingRefusesMissingAndForeignFiles) {
    ClsSkinner other;
    testing::TempFolder folder;
    EXPECT_FALSE(other.LoadSkinFromFile(folder / "missing.tkw"));
    EXPECT_TRUE(messages.empty());

    auto bytes = testing::ReadBytes(DeluxeSkinPath());
    bytes[0] = 's', bytes[1] = 'k', bytes[2] = 'i', bytes[3] = 'n';
    testing::WriteBytes(folder / "lower.tkw", bytes);
    EXPECT_FALSE(other.LoadSkinFromFile(folder / "lower.tkw"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Error: El arhivo no es válido o puede estar dañado");
    EXPECT_EQ(messages[0].second, MB_ICONSTOP);

    bytes = testing::ReadBytes(DeluxeSkinPath());
    bytes.resize(1534);  // header and record, no picture
    testing::WriteBytes(folder / "short.tkw", bytes);
    EXPECT_FALSE(other.LoadSkinFromFile(folder / "short.tkw"));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(other.HookForm(MakeTestWindow(WS_OVERLAPPEDWINDOW)));  // no skin: nothing happens
}

TEST_F(ClsSkinnerTest, FrameGoesAroundTheClientArea) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    const SIZE size = WindowSize(window);
    EXPECT_EQ(size.cx, 300 + 6 + 6);
    EXPECT_EQ(size.cy, 200 + 30 + 6);
}

TEST_F(ClsSkinnerTest, HitTestsFollowTheSkin) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    const SIZE size = WindowSize(window);
    const int W = size.cx, H = size.cy;
    struct Case {
        int x, y;
        LRESULT code;
    };
    const Case cases[] = {
        {W - 28 + 10, 6 + 9, HTCLOSE},  {W - 72 + 10, 6 + 9, HTREDUCE}, {W - 50 + 10, 6 + 9, HTZOOM},
        {2, H / 2, HTLEFT},             {W - 2, H / 2, HTRIGHT},        {W / 2, H - 2, HTBOTTOM},
        {W - 2, H - 2, HTBOTTOMRIGHT},  {1, 10, HTTOPLEFT},             {14, 12, HTSYSMENU},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, At(window, c.x, c.y)), c.code) << c.x << "," << c.y;
    EXPECT_EQ(skinner->ButtonState(CaptionButton::kClose), CaptionButtonState::kNormal);
}

TEST_F(ClsSkinnerTest, OnlyTheCloseButtonWithoutMinimizeAndMaximizeBoxes) {
    HWND window = Skinned(WS_CAPTION | WS_SYSMENU);
    const int W = WindowSize(window).cx;
    EXPECT_NE(SendMessageW(window, WM_NCHITTEST, 0, At(window, W - 72 + 10, 15)), HTREDUCE);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, At(window, W - 28 + 10, 15)), HTCLOSE);
}

TEST_F(ClsSkinnerTest, CommandsAreSentOnlyOnReleaseOverTheButton) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    const int W = WindowSize(window).cx;
    const LPARAM close = At(window, W - 28 + 10, 15), caption = At(window, W / 2, 15);
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCLOSE, close);
    EXPECT_EQ(skinner->ButtonState(CaptionButton::kClose), CaptionButtonState::kPressed);
    SendMessageW(window, WM_NCLBUTTONUP, HTCAPTION, caption);
    Pump();
    EXPECT_TRUE(IsWindow(window));
    SendMessageW(window, WM_NCLBUTTONUP, HTCLOSE, close);
    Pump();
    EXPECT_FALSE(IsWindow(window));
}

// Counts the move loops the system starts on this thread, and ends each at
// once by letting go of the mouse button, as the user would.
class MoveLoopWatch {
public:
    MoveLoopWatch() : hook_(SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId())) { started_ = 0; }
    ~MoveLoopWatch() { UnhookWindowsHookEx(hook_); }
    bool Installed() const { return hook_ != nullptr; }
    int Started() const { return started_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && sent->message == WM_ENTERSIZEMOVE) {
            ++started_;
            if (GetAsyncKeyState(VK_LBUTTON) < 0) testing::MouseButton(false);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline int started_ = 0;
    HHOOK hook_;
};

// A tap on the caption (pressed and released before the press is handled,
// as a touchpad taps) starts no move: under a window manager the window
// would follow the pointer, no button held, until the next click. A press
// still held when it is handled moves the window as before.
TEST_F(ClsSkinnerTest, ATapOnTheCaptionStartsNoMoveAndAHeldPressDoes) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    SetForegroundWindow(window);
    Pump();
    const int W = WindowSize(window).cx;
    RECT r{};
    GetWindowRect(window, &r);
    ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, At(window, W / 2, 15)), HTCAPTION);
    MoveLoopWatch watch;
    ASSERT_TRUE(watch.Installed());

    testing::MoveCursorToScreen({r.left + W / 2, r.top + 15});
    Pump();
    testing::MouseButton(true);
    testing::MouseButton(false);  // both queued before the window sees the press
    Pump();
    EXPECT_EQ(watch.Started(), 0) << "a tap started a move";
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);

    // Out of a double click's reach of the tap.
    testing::MoveCursorToScreen({r.left + W / 2 - 40, r.top + 15});
    Pump();
    testing::MouseButton(true);
    testing::PumpUntil([&] { return watch.Started() > 0; }, 3000);
    if (GetAsyncKeyState(VK_LBUTTON) < 0) testing::MouseButton(false);
    Pump();
    EXPECT_EQ(watch.Started(), 1) << "a held press started no move";
    RECT after{};
    GetWindowRect(window, &after);
    EXPECT_EQ(after.left, r.left);  // the pointer did not move while held
    EXPECT_EQ(after.top, r.top);
}

TEST_F(ClsSkinnerTest, ShapeAndPixelsComeFromTheSkin) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    const SIZE size = WindowSize(window);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));  // the rounded corner is key colour
    EXPECT_TRUE(PtInRegion(region, 3, 15));
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_TRUE(PtInRegion(region, size.cx / 2, size.cy - 1))
        << "box " << box.left << "," << box.top << "-" << box.right << "," << box.bottom << " size " << size.cx << "x"
        << size.cy << " mid " << PtInRegion(region, size.cx / 2, size.cy - 6) << PtInRegion(region, 20, size.cy - 3);
    EXPECT_FALSE(PtInRegion(region, size.cx - 1, 0));
    DeleteObject(region);

    SendMessageW(window, WM_NCPAINT, 1, 0);
    HDC dc = GetWindowDC(window);
    EXPECT_EQ(GetPixel(dc, size.cx / 2, 28), RGB(212, 175, 96));  // the gold line under the caption
    EXPECT_EQ(GetPixel(dc, 0, size.cy / 2), RGB(12, 15, 24));      // the dark outer edge
    ReleaseDC(window, dc);
}

TEST_F(ClsSkinnerTest, WindowsWithoutADialogFrameKeepTheirWholeArea) {
    HWND window = Skinned(WS_POPUP);
    RECT client{};
    GetClientRect(window, &client);
    const SIZE size = WindowSize(window);
    EXPECT_EQ(client.right, size.cx);
    EXPECT_EQ(client.bottom, size.cy);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window, region), ERROR);
    DeleteObject(region);
}

TEST_F(ClsSkinnerTest, UnhookingGivesTheWindowItsProcedureBack) {
    HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW);
    windows.push_back(window);
    const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
    ASSERT_TRUE(skinner->HookForm(window));
    EXPECT_NE(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
    skinner->UnHookForm(window);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ClsSkinnerTest, SkinsLoadFromResourcesWithoutLeavingTheTemporaryFile) {
    const auto temporary = DeluxeSkinPath().parent_path().parent_path().parent_path() / L"TempResourceSkin.skin";
    ClsSkinner fromResource;
    EXPECT_TRUE(fromResource.LoadSkinFromResource(L"DELUXE", MAKEINTRESOURCEW(10)));  // RT_RCDATA
    EXPECT_EQ(fromResource.LoadedSkin().record.minTrackWidth, 240);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_FALSE(fromResource.LoadSkinFromResource(L"NOSUCHSKIN", MAKEINTRESOURCEW(10)));
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(ClsSkinnerTest, MinimumTrackingSizeAndActivationFollowTheSkin) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    MINMAXINFO info{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 240);
    EXPECT_EQ(info.ptMinTrackSize.y, 120);

    const int W = WindowSize(window).cx;
    SendMessageW(window, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(skinner->ButtonState(CaptionButton::kClose), CaptionButtonState::kInactive);
    HDC dc = GetWindowDC(window);
    EXPECT_EQ(GetPixel(dc, W / 2, 28), RGB(110, 112, 118));  // the inactive frame's grey trim
    ReleaseDC(window, dc);
    SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(skinner->ButtonState(CaptionButton::kClose), CaptionButtonState::kNormal);
}

TEST_F(ClsSkinnerTest, HoverLightsAButtonUntilTheCursorLeaves) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    RECT r{};
    GetWindowRect(window, &r);
    const int W = r.right - r.left;
    SetCursorPos(r.left + W - 28 + 10, r.top + 15);
    SendMessageW(window, WM_NCHITTEST, 0, At(window, W - 28 + 10, 15));
    EXPECT_EQ(skinner->ButtonState(CaptionButton::kClose), CaptionButtonState::kHot);
    HDC dc = GetWindowDC(window);
    const COLORREF hot = GetPixel(dc, W - 28 + 10, 6 + 3);  // the plate's gold top
    ReleaseDC(window, dc);
    EXPECT_GT(GetRValue(hot), 180) << std::hex << hot;

    SetCursorPos(r.left + W / 2, r.top + 100);  // into the client area
    for (int i = 0; i < 100 && skinner->ButtonState(CaptionButton::kClose) != CaptionButtonState::kNormal; ++i) Pump();
    EXPECT_EQ(skinner->ButtonState(CaptionButton::kClose), CaptionButtonState::kNormal);
}

TEST_F(ClsSkinnerTest, AnMdiClientIsHookedAndPaintedFromTheSkin) {
    HWND frame = MakeTestWindow(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    windows.push_back(frame);
    CLIENTCREATESTRUCT create{};
    HWND mdi = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame,
                               nullptr, GetModuleHandleW(nullptr), &create);
    ASSERT_TRUE(mdi);
    skinner->SetPaintClientArea(true);
    ASSERT_TRUE(skinner->HookForm(frame));
    EXPECT_EQ(GetWindowLongW(mdi, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    RedrawWindow(mdi, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    HDC dc = GetDC(mdi);
    const COLORREF pixel = GetPixel(dc, 50, 50);
    ReleaseDC(mdi, dc);
    // The client tile's colours: a dark blue-grey weave.
    EXPECT_LT(GetRValue(pixel), 48) << std::hex << pixel;
    EXPECT_GT(GetBValue(pixel), GetRValue(pixel)) << std::hex << pixel;
}

TEST_F(ClsSkinnerTest, HookCyclesWithAMenuLeaveNoGdiObjectBehind) {
    HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW);
    windows.push_back(window);
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, L"&File");
    SetMenu(window, menu);
    ASSERT_TRUE(skinner->HookForm(window));  // warm-up: caches of the system fill once
    skinner->UnHookForm(window);
    const int before = testing::GdiObjectCapacity();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(skinner->HookForm(window));
        SendMessageW(window, WM_NCPAINT, 1, 0);
        skinner->UnHookForm(window);
    }
    EXPECT_EQ(before - testing::GdiObjectCapacity(), 0);
    DestroyMenu(menu);
}

// A variant of the Deluxe skin written to a file of its own.
std::filesystem::path VariantSkin(const testing::TempFolder& folder, const char* name,
                                  const std::function<void(Skin&)>& change) {
    SkinParseResult parsed = ParseSkinFile(testing::ReadBytes(DeluxeSkinPath()));
    EXPECT_EQ(parsed.error, SkinLoadError::None);
    change(parsed.skin);
    const auto path = folder / name;
    const auto bytes = WriteSkinFile(parsed.skin);
    testing::WriteBytes(path, bytes);
    return path;
}

// A skin whose top-left frame piece and close button are a 1000 x 1000
// checkerboard of the key colour: half a million runs each.
void Checkerboard(Skin& skin) {
    skin = WidenedSkin(skin, 1100, 1200);
    skin.record.frameActive.left.first = skin.record.buttons[3].states[0] = PaintCheckerboard(skin, 100, 200, 1000, 1000);
}

// A new title shows in the skinned caption at once, drawn into the frame.
TEST_F(ClsSkinnerTest, ANewTitleShowsInTheCaptionAtOnce) {
    HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW, 300, 200, L"First title");
    windows.push_back(window);
    ASSERT_TRUE(skinner->HookForm(window));
    Pump();
    SetWindowTextW(window, L"Second title");
    EXPECT_EQ(skinner->CaptionText(), L"Second title");
}

TEST_F(ClsSkinnerTest, HostileSkinsAreRefusedOrDrawnAndTheWindowKeepsWorking) {
    testing::TempFolder folder;
    const wchar_t* caption = L"A caption far too long to fit in the caption bar of this small window at all";
    HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW, 300, 200, caption);
    windows.push_back(window);
    ASSERT_TRUE(skinner->HookForm(window));
    Pump();
    const int W = WindowSize(window).cx;
    auto damagedBag = folder / "damaged.tkw";
    auto bytes = testing::ReadBytes(DeluxeSkinPath());
    bytes.resize(bytes.size() - 40);
    testing::WriteBytes(damagedBag, bytes);
    const struct {
        const char* what;
        std::filesystem::path file;
        bool loads;
    } cases[] = {
        {"a client tile without width",
         VariantSkin(folder, "flat.tkw", [](Skin& s) { s.record.clientTile = {104, 80, 0, 16}; }), false},
        {"a piece outside the picture",
         VariantSkin(folder, "outside.tkw", [](Skin& s) { s.record.frameActive.top.middle.x = 5000; }), false},
        {"a damaged property bag", damagedBag, false},
        {"a missing file", folder / "missing.tkw", false},
        {"frame pieces too intricate to shape a window", VariantSkin(folder, "checkerboard.tkw", Checkerboard), false},
        {"caption flags that would write into the caption",
         VariantSkin(folder, "flags.tkw",
                     [](Skin& s) { s.record.captionFormat = DT_MODIFYSTRING | DT_END_ELLIPSIS | DT_CENTER; }),
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skinner->LoadSkinFromFile(c.file), c.loads) << c.what;
        // Whatever happened, the hooked window still works: hit tests,
        // painting, a resize that keeps the frame.
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, At(window, W - 28 + 10, 15)), HTCLOSE) << c.what;
        SendMessageW(window, WM_NCPAINT, 1, 0);
        EXPECT_EQ(testing::WindowPixel(window, W / 2, 28, true), RGB(212, 175, 96)) << c.what;
        SetWindowPos(window, nullptr, 0, 0, W + 10, 260, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(window, nullptr, 0, 0, W, 236, SWP_NOMOVE | SWP_NOZORDER);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(window, region), ERROR) << c.what;
        EXPECT_TRUE(PtInRegion(region, W / 2, 235)) << c.what;  // the bottom edge is still there
        DeleteObject(region);
        EXPECT_EQ(skinner->CaptionText(), caption) << c.what;  // never written into by the drawing
    }
}

// The skin benchmark's hostile skins (built on Deluxe): each is refused
// with a reason naming the file, and the window keeps the skin it had; or it
// is drawn on a 1000 x 700 window within the shape's bound.
TEST_F(ClsSkinnerTest, TheBenchmarksHostileSkinsAreRefusedWithAReasonOrDrawn) {
    testing::TempFolder folder;
    const SkinParseResult deluxe = ParseSkinFile(testing::ReadBytes(DeluxeSkinPath()));
    ASSERT_EQ(deluxe.error, SkinLoadError::None);
    HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW, 300, 200, L"Hostile");
    windows.push_back(window);
    ASSERT_TRUE(skinner->HookForm(window));
    Pump();
    const int W = WindowSize(window).cx;
    int refused = 0, drawn = 0;
    for (const HostileSkin& hostile : MakeHostileSkins(deluxe.skin)) {
        const std::filesystem::path file = folder / (hostile.name + ".tkw");
        testing::WriteBytes(file, WriteSkinFile(hostile.skin));
        if (!skinner->LoadSkinFromFile(file)) {
            ++refused;
            EXPECT_NE(skinner->LoadError().find(hostile.name + ".tkw: "), std::string::npos) << skinner->LoadError();
            SendMessageW(window, WM_NCPAINT, 1, 0);
            EXPECT_EQ(testing::WindowPixel(window, W / 2, 28, true), RGB(212, 175, 96)) << hostile.name;
            EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, At(window, W - 28 + 10, 15)), HTCLOSE) << hostile.name;
            continue;
        }
        ++drawn;
        EXPECT_TRUE(skinner->LoadError().empty()) << hostile.name;
        ClsSkinner other;
        ASSERT_TRUE(other.LoadSkinFromFile(file)) << hostile.name;
        HWND large = MakeTestWindow(WS_OVERLAPPEDWINDOW, 900, 600, L"Large");
        ASSERT_TRUE(other.HookForm(large)) << hostile.name;
        SetWindowPos(large, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
        RedrawWindow(large, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(large, region), ERROR) << hostile.name;
        EXPECT_TRUE(PtInRegion(region, 500, 350)) << hostile.name;
        DeleteObject(region);
        other.UnHookForm(large);
        DestroyWindow(large);
        ASSERT_TRUE(skinner->LoadSkinFromFile(DeluxeSkinPath()));
    }
    EXPECT_GE(refused, 6);  // each of the skins beyond the bounds
    EXPECT_GE(drawn, 4);    // Deluxe and the skins at the bounds
    EXPECT_TRUE(messages.empty());
}

TEST(SkinRegionTest, AMillionPixelCheckerboardBecomesARegionQuickly) {
    DibBitmap board(1000, 1000, 24);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            std::uint8_t* q = board.row(y) + 3 * x;
            const bool key = (x + y) % 2 == 0;
            q[0] = key ? 255 : 40, q[1] = key ? 0 : 50, q[2] = key ? 255 : 60;
        }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const std::vector<FrameRect> runs = OpaqueRuns(board, SkinRect{0, 0, 1000, 1000});
    const gdi::Region region = RegionFromRects(runs);
    QueryPerformanceCounter(&end);
    const double ms = 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    RecordProperty("milliseconds", std::to_string(ms));
    std::printf("1000 x 1000 checkerboard piece: %zu runs, region in %.1f ms\n", runs.size(), ms);
    EXPECT_EQ(runs.size(), 500000u);
    EXPECT_TRUE(PtInRegion(region.get(), 1, 0));
    EXPECT_TRUE(PtInRegion(region.get(), 998, 999));
    EXPECT_FALSE(PtInRegion(region.get(), 0, 0));
    EXPECT_FALSE(PtInRegion(region.get(), 999, 999));
}

TEST_F(ClsSkinnerTest, UnhookingGivesBackTheMenuTheShapeAndTheFrame) {
    HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW);
    windows.push_back(window);
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, L"&File");
    SetMenu(window, menu);
    RECT before{};
    GetClientRect(window, &before);
    ASSERT_TRUE(skinner->HookForm(window));
    EXPECT_EQ(GetMenu(window), nullptr);  // the skin draws its own bar
    skinner->UnHookForm(window);
    EXPECT_EQ(GetMenu(window), menu);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window, region), ERROR);
    DeleteObject(region);
    // The system's frame again: the client area is what the system makes of the window's size.
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    RECT expected{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    SendMessageW(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&expected));
    EXPECT_EQ(client.right, expected.right - expected.left);
    EXPECT_EQ(client.bottom, expected.bottom - expected.top);
    // A second hook starts afresh.
    ASSERT_TRUE(skinner->HookForm(window));
    EXPECT_EQ(skinner->ButtonState(CaptionButton::kClose), CaptionButtonState::kNormal);
    skinner->UnHookForm(window);
}

TEST_F(ClsSkinnerTest, NothingLeaksOverHookCyclesClosesAndReloads) {
    HWND warmUp = Skinned(WS_OVERLAPPEDWINDOW);
    skinner->UnHookForm(warmUp);
    const std::size_t hooked = HookedWindowCount();
    const std::size_t threadWindows = testing::ThreadWindows().size();
    int objects = testing::GdiObjectCapacity();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(skinner->HookForm(warmUp));
        SendMessageW(warmUp, WM_NCPAINT, 1, 0);
        skinner->UnHookForm(warmUp);
    }
    EXPECT_EQ(HookedWindowCount(), hooked);
    EXPECT_EQ(objects - testing::GdiObjectCapacity(), 0) << "after 200 hook cycles";

    // Closed through the skinned close button: the window goes inside its
    // own hook's dispatch, and so does the hook.
    auto closeThroughTheSkin = [&] {
        HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW);
        ASSERT_TRUE(skinner->HookForm(window));
        const int W = WindowSize(window).cx;
        SendMessageW(window, WM_NCLBUTTONDOWN, HTCLOSE, At(window, W - 28 + 10, 15));
        SendMessageW(window, WM_NCLBUTTONUP, HTCLOSE, At(window, W - 28 + 10, 15));
        ASSERT_FALSE(IsWindow(window));
        EXPECT_FALSE(skinner->HasHookedWindow());
    };
    closeThroughTheSkin();  // the first window closed sets up what every later one shares
    objects = testing::GdiObjectCapacity();
    for (int i = 0; i < 20; ++i) closeThroughTheSkin();
    EXPECT_EQ(HookedWindowCount(), hooked);
    EXPECT_EQ(testing::ThreadWindows().size(), threadWindows);
    EXPECT_EQ(objects - testing::GdiObjectCapacity(), 0) << "after closing through the skin";

    // Reloading the skin, hooked.
    ASSERT_TRUE(skinner->HookForm(warmUp));
    objects = testing::GdiObjectCapacity();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(skinner->LoadSkinFromFile(DeluxeSkinPath()));
    EXPECT_EQ(objects - testing::GdiObjectCapacity(), 0) << "after 100 reloads";
    skinner->UnHookForm(warmUp);
}

TEST_F(ClsSkinnerTest, AWindowDestroyedFromOutsideGivesBackItsClassStyle) {
    HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW);
    const ULONG_PTR original = GetClassLongPtrW(window, GCL_STYLE);
    ASSERT_TRUE(skinner->HookForm(window));
    EXPECT_TRUE(GetClassLongPtrW(window, GCL_STYLE) & CS_DROPSHADOW);  // the Deluxe skin casts a shadow
    DestroyWindow(window);
    EXPECT_FALSE(skinner->HasHookedWindow());
    HWND next = MakeTestWindow(WS_OVERLAPPEDWINDOW);  // the same class
    windows.push_back(next);
    EXPECT_EQ(GetClassLongPtrW(next, GCL_STYLE), original);
}

TEST_F(ClsSkinnerTest, TheSkinsMinimumHoldsWhenTheUserResizes) {
    HWND window = Skinned(WS_OVERLAPPEDWINDOW);
    SetForegroundWindow(window);
    RECT r{};
    GetWindowRect(window, &r);
    SetCursorPos(r.right - 2, r.bottom - 2);  // the bottom-right corner of the frame
    testing::PumpMessages();
    // The sizing loop is modal: another thread drives the mouse meanwhile.
    std::thread drag([&] {
        Sleep(300);
        for (int step = 1; step <= 10; ++step) {
            SetCursorPos(r.right - 2 - step * 30, r.bottom - 2 - step * 20);
            INPUT move{};
            move.type = INPUT_MOUSE;
            move.mi.dwFlags = MOUSEEVENTF_MOVE;
            SendInput(1, &move, sizeof move);
            Sleep(30);
        }
        testing::MouseButton(false);
    });
    testing::MouseButton(true);
    testing::PumpUntil([&] { return false; }, 1500);
    drag.join();
    testing::PumpMessages();
    const SIZE size = WindowSize(window);
    EXPECT_GE(size.cx, 240);
    EXPECT_GE(size.cy, 120);
    EXPECT_LT(size.cx, r.right - r.left);  // it was resized, down to the minimum
    EXPECT_EQ(size.cx, 240);
    EXPECT_EQ(size.cy, 120);
}

// A window that never set an icon with WM_SETICON shows its class's icon
// in the caption's icon box from its first paint.
TEST_F(ClsSkinnerTest, TheClassIconShowsInTheIconBoxFromTheFirstPaint) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
    wc.hIconSm = static_cast<HICON>(LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 16, 16, LR_SHARED));
    wc.lpszClassName = L"QuorvaneClassIconTest";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Class icon", WS_OVERLAPPEDWINDOW, 100, 100, 312, 236, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    windows.push_back(window);
    ASSERT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
    ASSERT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
    ASSERT_TRUE(skinner->HookForm(window));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    // The same frame drawn without an icon tells the icon's pixels from the caption bar's.
    const SIZE size = WindowSize(window);
    const auto resources = SkinResources::Build(skinner->LoadedSkin());
    Canvas without(size.cx, size.cy);
    FrameLook look;
    look.width = size.cx, look.height = size.cy;
    look.active = GetActiveWindow() == window;
    look.caption = L"Class icon";
    PaintSkinFrame(without.dc(), skinner->LoadedSkin().record, *resources, look);
    without.Flush();
    const SkinRect& box = skinner->LoadedSkin().record.iconBox;
    int iconPixels = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            iconPixels += testing::WindowPixel(window, x, y, true) != without.Pixel(x, y);
    EXPECT_GT(iconPixels, box.width * box.height / 4);
}

// ---- The icon box: the window menu -----------------------------------------

// The window's own procedure ends the thread's message loop when the window
// goes, as a program's main window does.
LRESULT CALLBACK QuitOnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefSubclassProc(w, m, wp, lp);
}

// Dispatches what comes until WM_QUIT reaches this loop (true) or about
// `milliseconds` have passed (false).
bool PumpUntilQuit(int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return true;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
    return false;
}

// The visible popup menu window, waiting up to three seconds for one.
HWND WaitForPopup() {
    for (int i = 0; i < 300; ++i) {
        HWND popup = FindWindowW(L"#32768", nullptr);
        if (popup && IsWindowVisible(popup)) return popup;
        Sleep(10);
    }
    return nullptr;
}

bool PopupShown() {
    HWND popup = FindWindowW(L"#32768", nullptr);
    return popup && IsWindowVisible(popup);
}

void PressKey(WORD key) {
    testing::Key(key, true);
    testing::Key(key, false);
}

class IconMenuTest : public ClsSkinnerTest {
protected:
    HWND SkinnedMainWindow() {
        HWND window = MakeTestWindow(WS_OVERLAPPEDWINDOW, 300, 200, L"Icon menu");
        windows.push_back(window);
        SetWindowSubclass(window, QuitOnDestroy, 1, 0);
        EXPECT_TRUE(skinner->HookForm(window));
        SetForegroundWindow(window);
        Pump();
        return window;
    }
    // The middle of the caption's icon box, on the screen.
    POINT IconBoxCentre(HWND window) const {
        RECT r{};
        GetWindowRect(window, &r);
        const SkinRect& icon = skinner->LoadedSkin().record.iconBox;
        return {r.left + icon.x + icon.width / 2, r.top + icon.y + icon.height / 2};
    }
    // A click on the icon box, as the user makes it.
    void ClickIconBox(HWND window) {
        testing::MoveCursorToScreen(IconBoxCentre(window));
        Pump();
        testing::MouseButton(true);
        testing::MouseButton(false);
    }
};

// Close from the window menu ends the program's message loop: nothing
// between the menu and the loop may take the quit message for itself.
TEST_F(IconMenuTest, CloseFromTheIconMenuDestroysTheWindowAndEndsTheMessageLoop) {
    const struct {
        const char* how;
        bool byMouse;
    } cases[] = {{"the C key", false}, {"a click on Close", true}};
    for (const auto& c : cases) {
        HWND window = SkinnedMainWindow();
        HMENU systemMenu = GetSystemMenu(window, FALSE);
        int closeItem = -1;
        for (int i = 0; i < GetMenuItemCount(systemMenu); ++i)
            if (GetMenuItemID(systemMenu, i) == SC_CLOSE) closeItem = i;
        ASSERT_GE(closeItem, 0);
        bool menuShown = false;
        std::thread user([&] {
            if (!WaitForPopup()) return;
            menuShown = true;
            Sleep(100);
            if (c.byMouse) {
                RECT item{};
                GetMenuItemRect(nullptr, systemMenu, static_cast<UINT>(closeItem), &item);
                testing::MoveCursorToScreen(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
                Sleep(100);
                testing::MouseButton(true);
                testing::MouseButton(false);
            } else {
                PressKey('C');
            }
        });
        ClickIconBox(window);
        const bool quit = PumpUntilQuit(5000);
        user.join();
        EXPECT_TRUE(menuShown) << c.how;
        EXPECT_FALSE(IsWindow(window)) << c.how;
        EXPECT_TRUE(quit) << c.how << ": the quit message never reached the loop";
    }
}

// A menu closed with Escape leaves the window where it was: nothing
// follows the mouse afterwards.
TEST_F(IconMenuTest, EscapeClosesTheIconMenuAndTheWindowStaysPut) {
    HWND window = SkinnedMainWindow();
    const POINT icon = IconBoxCentre(window);
    bool menuShown = false, menuClosed = false;
    std::atomic<bool> done = false;
    RECT before{}, after{};
    std::thread user([&] {
        if (WaitForPopup()) {
            menuShown = true;
            Sleep(100);
            PressKey(VK_ESCAPE);
            for (int i = 0; i < 300 && PopupShown(); ++i) Sleep(10);
            menuClosed = !PopupShown();
            Sleep(200);
            GetWindowRect(window, &before);
            for (int step = 1; step <= 5; ++step) {
                testing::MoveCursorToScreen(POINT{icon.x + 30 * step, icon.y + 20 * step});
                Sleep(60);
            }
            Sleep(200);
            GetWindowRect(window, &after);
        }
        // A click in the client area: it ends anything that still follows the mouse.
        testing::MouseButton(true);
        testing::MouseButton(false);
        done = true;
    });
    ClickIconBox(window);
    testing::PumpUntil([&] { return done.load(); }, 10000);
    user.join();
    Pump();
    ASSERT_TRUE(menuShown);
    EXPECT_TRUE(menuClosed);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

// Pressing on the icon box and moving away before the release is a drag:
// the window moves with the mouse and no menu opens.
TEST_F(IconMenuTest, ADragFromTheIconBoxMovesTheWindowWithoutAMenu) {
    HWND window = SkinnedMainWindow();
    const POINT icon = IconBoxCentre(window);
    RECT start{}, end{};
    GetWindowRect(window, &start);
    bool menuShown = false;
    std::atomic<bool> done = false;
    std::thread user([&] {
        Sleep(200);
        for (int step = 1; step <= 4; ++step) {
            testing::MoveCursorToScreen(POINT{icon.x + 10 * step, icon.y + 5 * step});
            Sleep(60);
            menuShown = menuShown || PopupShown();
        }
        testing::MouseButton(false);
        Sleep(300);
        menuShown = menuShown || PopupShown();
        if (PopupShown()) PressKey(VK_ESCAPE);
        Sleep(100);
        GetWindowRect(window, &end);
        // A click in the client area: it ends anything that still follows the mouse.
        testing::MoveCursorToScreen(POINT{icon.x + 150, icon.y + 100});
        Sleep(100);
        testing::MouseButton(true);
        testing::MouseButton(false);
        done = true;
    });
    testing::MoveCursorToScreen(icon);
    Pump();
    testing::MouseButton(true);
    testing::PumpUntil([&] { return done.load(); }, 10000);
    user.join();
    Pump();
    EXPECT_FALSE(menuShown);
    // The window follows the mouse from where the drag was told from a click
    // (the first step at the latest) to the release.
    EXPECT_GE(end.left - start.left, 30);
    EXPECT_LE(end.left - start.left, 40);
    EXPECT_GE(end.top - start.top, 15);
    EXPECT_LE(end.top - start.top, 20);
}

TEST(FramePainterTest, TheFrameIsDrawnOntoACanvasWithoutAWindow) {
    const SkinParseResult parsed = ParseSkinFile(testing::ReadBytes(DeluxeSkinPath()));
    ASSERT_EQ(parsed.error, SkinLoadError::None);
    const auto resources = SkinResources::Build(parsed.skin);
    const int W = 312, H = 236;
    Canvas canvas(W, H);
    canvas.Fill(RGB(1, 2, 3));  // what the frame leaves alone stays
    FrameLook look;
    look.width = W, look.height = H;
    look.caption = L"Canvas";
    PaintSkinFrame(canvas.dc(), parsed.skin.record, *resources, look);
    canvas.Flush();
    EXPECT_EQ(canvas.Pixel(W / 2, 28), RGB(212, 175, 96));  // the gold line under the caption
    EXPECT_EQ(canvas.Pixel(0, H / 2), RGB(12, 15, 24));      // the dark outer edge
    EXPECT_EQ(canvas.Pixel(W / 2, H / 2), RGB(1, 2, 3));     // the client area is not touched
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(1, 2, 3));             // nor the key colour's corner
    look.active = false;
    PaintSkinFrame(canvas.dc(), parsed.skin.record, *resources, look);
    canvas.Flush();
    EXPECT_EQ(canvas.Pixel(W / 2, 28), RGB(110, 112, 118));  // the inactive frame's grey trim
}

}  // namespace
}  // namespace quorvane
