#include "skin/MenuBar.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/MessageBoxes.h"
#include "skin/ClsSkinner.h"
#include "skin/SkinFile.h"
#include "support/TempFolder.h"
#include "support/Win32.h"

namespace quorvane {
namespace {

constexpr UINT kOpen = 100, kHelp = 200;

// File (a popup), View (a popup), Tools (disabled, with a popup), Help (a command).
HMENU TestMenu() {
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kOpen, L"&Open");
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, kOpen + 1, L"&Big");
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, kOpen + 2, L"&Nothing");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    AppendMenuW(bar, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
    AppendMenuW(bar, MF_STRING, kHelp, L"Help");  // no mnemonic
    return bar;
}

class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(skinner->LoadSkinFromFile(testing::DeluxeSkinPath()));
        window = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 400, 200, L"Menus");
        SetMenu(window, TestMenu());
        ASSERT_TRUE(skinner->HookForm(window));
        SetForegroundWindow(window);
        testing::PumpMessages();
    }
    void TearDown() override {
        skinner.reset();
        if (IsWindow(window)) DestroyWindow(window);
    }
    const SkinMenuBar& Bar() const { return skinner->MenuBar(); }
    // The screen point in the middle of item i.
    POINT ItemCentre(int i) const {
        RECT outer{};
        GetWindowRect(window, &outer);
        const RECT& r = Bar().Items().at(i).rect;
        const int left = skinner->LoadedSkin().record.frameActive.left.middle.width;
        return {outer.left + left + (r.left + r.right) / 2, outer.top + (r.top + r.bottom) / 2};
    }
    void MoveTo(POINT p) { testing::MoveCursorToScreen(p); }
    bool HotKeyFree(UINT key) {
        HWND probe = testing::MakeTestWindow(WS_POPUP, 10, 10);
        const bool free = RegisterHotKey(probe, 7, 0, key) != 0;
        if (free) UnregisterHotKey(probe, 7);
        DestroyWindow(probe);
        return free;
    }

    testing::MessageBoxRecorder boxes;
    std::optional<ClsSkinner> skinner{std::in_place};
    HWND window = nullptr;
};

TEST_F(MenuBarTest, TheBarTakesTheMenuAndLaysOutItsItems) {
    EXPECT_TRUE(skinner->MenuBarPresent());
    EXPECT_EQ(GetMenu(window), nullptr);
    const auto& items = Bar().Items();
    ASSERT_EQ(items.size(), 4u);
    const SkinRecord& r = skinner->LoadedSkin().record;
    EXPECT_EQ(items[0].rect.left, r.menuBar.first.width);
    EXPECT_EQ(items[0].rect.top, r.frameActive.top.middle.height);
    EXPECT_EQ(items[0].rect.bottom, r.frameActive.top.middle.height + r.menuBar.middle.height);
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].rect.left, items[i - 1].rect.right);
    EXPECT_EQ(items[3].text, L"Help");
    // The client area starts below the bar.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(origin.y - outer.top, r.frameActive.top.middle.height + r.menuBar.first.height);
}

TEST_F(MenuBarTest, PaintedPiecesAndColours) {
    const SkinRecord& r = skinner->LoadedSkin().record;
    const DibBitmap& picture = skinner->LoadedSkin().picture;
    auto skinPixel = [&](const SkinRect& piece, int dx, int dy) {
        const std::uint8_t* p = picture.row(piece.y + dy) + 3 * (piece.x + dx);
        return RGB(p[2], p[1], p[0]);
    };
    RECT outer{};
    GetWindowRect(window, &outer);
    Canvas bar(1, 1);
    const auto& items = Bar().Items();
    const int hotX = (items[1].rect.left + items[1].rect.right) / 2;
    SkinMenuBar& menuBar = skinner->MenuBar();
    menuBar.PaintBar(bar, -1, false, outer.right - outer.left);
    EXPECT_EQ(bar.Pixel(hotX, 1), skinPixel(r.menuBar.middle, hotX % r.menuBar.middle.width, 1));
    menuBar.PaintBar(bar, 1, false, outer.right - outer.left);
    const int y = (r.menuBar.first.height - r.menuItemHot.middle.height) / 2 + 1;
    EXPECT_EQ(bar.Pixel(hotX, y), skinPixel(r.menuItemHot.middle, 0, 1));  // the stretched hot piece
    menuBar.PaintBar(bar, 1, true, outer.right - outer.left);
    EXPECT_EQ(bar.Pixel(hotX, y), skinPixel(r.menuItemPressed.middle, 0, 1));
    // Text colours: the disabled Tools item in the disabled colour, the others in the normal one.
    auto hasColour = [&](int item, COLORREF colour) {
        for (int yy = 0; yy < bar.height(); ++yy)
            for (int x = items[item].rect.left; x < items[item].rect.right; ++x)
                if (bar.Pixel(x, yy) == colour) return true;
        return false;
    };
    menuBar.PaintBar(bar, -1, false, outer.right - outer.left);
    EXPECT_TRUE(hasColour(0, r.menuTextColour));
    EXPECT_TRUE(hasColour(2, r.menuDisabledTextColour));
    EXPECT_FALSE(hasColour(2, r.menuTextColour));
}

TEST_F(MenuBarTest, HoverHighlightsTheItemUnderTheRealCursor) {
    EXPECT_EQ(Bar().ItemAt(ItemCentre(1)), 1);
    MoveTo(ItemCentre(1));
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(ItemCentre(1).x, ItemCentre(1).y)), HTMENU);
    ASSERT_TRUE(testing::PumpUntil([&] { return Bar().Hot() == 1; }));
    MoveTo(ItemCentre(0));
    ASSERT_TRUE(testing::PumpUntil([&] { return Bar().Hot() == 0; }));
    RECT outer{};
    GetWindowRect(window, &outer);
    MoveTo(POINT{outer.left + 200, outer.top + 150});  // into the client area
    EXPECT_TRUE(testing::PumpUntil([&] { return Bar().Hot() == -1; }));
    EXPECT_TRUE(HotKeyFree(VK_LEFT));  // registered only while tracking
    EXPECT_TRUE(HotKeyFree(VK_RIGHT));
}

// While the popup is open the thread is inside the system's menu loop; a
// second thread looks at the popup and closes it with the real keyboard.
struct PopupWatch {
    std::optional<RECT> seen;
    bool hotKeysRegistered = false;
    std::thread thread;
    template <class WhileOpen>
    void Start(WhileOpen whileOpen) {
        thread = std::thread([this, whileOpen] {
            for (int i = 0; i < 300 && !seen; ++i) {
                Sleep(10);
                HWND popup = FindWindowW(L"#32768", nullptr);
                if (popup && IsWindowVisible(popup)) {
                    RECT r{};
                    GetWindowRect(popup, &r);
                    seen = r;
                }
            }
            whileOpen(*this);

        });
    }
};

void PressKey(WORD key) {
    testing::Key(key, true);
    testing::Key(key, false);
}

TEST_F(MenuBarTest, AClickOpensThePopupAtTheItemsBottomLeftAndACommandIsPosted) {
    const POINT file = ItemCentre(0);
    MoveTo(file);
    testing::PumpMessages();
    PopupWatch watch;
    RECT outer{};
    GetWindowRect(window, &outer);
    watch.Start([&](PopupWatch& w) {
        // While tracking the two arrow keys are the engine's.
        HWND probe = nullptr;
        (void)probe;
        w.hotKeysRegistered = RegisterHotKey(nullptr, 9, 0, VK_LEFT) == 0;
        if (!w.hotKeysRegistered) UnregisterHotKey(nullptr, 9);
        SetCursorPos(outer.left + 200, outer.top + 170);  // off the bar: the loop ends when the popup closes
        testing::MouseButton(false);
        for (int i = 0; i < 20; ++i) {
            Sleep(100);
            HWND popup = FindWindowW(L"#32768", nullptr);
            if (!popup || !IsWindowVisible(popup)) break;
            PressKey(VK_ESCAPE);
        }
    });
    testing::MouseButton(true);
    testing::PumpUntil([&] { return watch.seen.has_value() && !Bar().Tracking(); }, 4000);
    watch.thread.join();

    testing::PumpMessages();
    ASSERT_TRUE(watch.seen.has_value()) << "no popup opened";
    const auto& item = Bar().Items()[0].rect;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(watch.seen->left, item.left + origin.x);
    EXPECT_EQ(watch.seen->top, item.bottom + outer.top);
    EXPECT_TRUE(watch.hotKeysRegistered);
    EXPECT_FALSE(Bar().Tracking());
    EXPECT_TRUE(HotKeyFree(VK_LEFT));

    // Help has no popup: pressed and released on it, its command is posted.
    // The window's own procedure sees the command (the engine's loop dispatches it).
    std::optional<WPARAM> command;
    std::optional<WPARAM>* seen = &command;
    const auto record = [](HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) -> LRESULT {
        if (m == WM_COMMAND) **reinterpret_cast<std::optional<WPARAM>**>(data) = wp;
        return DefSubclassProc(w, m, wp, lp);
    };
    SetWindowSubclass(window, record, 1, reinterpret_cast<DWORD_PTR>(&seen));
    const POINT help = ItemCentre(3);
    MoveTo(help);
    testing::PumpMessages();
    // The release waits in the queue: the press starts the engine's loop, which takes it.
    PostMessageW(window, WM_NCLBUTTONUP, HTMENU, MAKELPARAM(help.x, help.y));
    SendMessageW(window, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(help.x, help.y));
    testing::PumpUntil([&] { return command.has_value(); });
    RemoveWindowSubclass(window, record, 1);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(LOWORD(*command), kHelp);
}

TEST_F(MenuBarTest, AltWithAMnemonicOpensItsItemAndADisabledItemShowsNoPopup) {
    const SkinMenuBar& bar = Bar();
    // Help has no "&": Alt+H opens nothing and leaves the key to the system.
    EXPECT_EQ(SendMessageW(window, WM_SYSCHAR, 'h', 0), 0);
    EXPECT_FALSE(bar.Tracking());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, window, WM_MENUSELECT, WM_MENUSELECT, PM_NOREMOVE));

    // Alt+V asks for View to be opened.
    SendMessageW(window, WM_SYSKEYDOWN, 'V', 0x20000000);
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_MENUSELECT, WM_MENUSELECT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, kMenuSelectOpen);
    EXPECT_EQ(msg.lParam, 1);

    // Tools is disabled: tracking shows it pressed, but no popup opens.
    RECT outer{};
    GetWindowRect(window, &outer);
    PopupWatch watch;
    watch.Start([&](PopupWatch&) { SetCursorPos(outer.left + 200, outer.top + 170); });
    MoveTo(ItemCentre(2));
    testing::PumpMessages();
    PostMessageW(window, WM_MENUSELECT, kMenuSelectOpen, 2);
    testing::PumpUntil([&] { return !Bar().Tracking() && watch.thread.joinable(); }, 4000);
    watch.thread.join();
    testing::PumpMessages();
    EXPECT_FALSE(watch.seen.has_value());
    EXPECT_FALSE(bar.Tracking());
}

// The cursor to a screen point through the input queue, from any thread.
void MoveAbsolute(POINT p) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((p.x * 65536.0 + 32768) / GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = static_cast<LONG>((p.y * 65536.0 + 32768) / GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
}

// The visible popup menu windows (the system may keep hidden ones around).
std::vector<RECT> VisiblePopups() {
    std::vector<RECT> found;
    EnumWindows(
        [](HWND w, LPARAM list) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            if (std::wstring(name) == L"#32768" && IsWindowVisible(w)) {
                RECT r{};
                GetWindowRect(w, &r);
                reinterpret_cast<std::vector<RECT>*>(list)->push_back(r);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The left edge of the visible popup, waiting up to three seconds for one
// that is not at `other`.
std::optional<LONG> PopupLeft(std::optional<LONG> other = std::nullopt, int tries = 300) {
    for (int i = 0; i < tries; ++i) {
        for (const RECT& r : VisiblePopups())
            if (!other || r.left != *other) return r.left;
        Sleep(10);
    }
    return std::nullopt;
}

TEST_F(MenuBarTest, ArrowsAndTheMouseMoveBetweenPopups) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT outer{};
    GetWindowRect(window, &outer);
    const auto& items = Bar().Items();
    const LONG file = items[0].rect.left + origin.x, view = items[1].rect.left + origin.x;
    std::vector<std::optional<LONG>> seen;
    MoveTo(ItemCentre(0));
    testing::PumpMessages();
    // Each step waits for the menu to settle: a person is slower than this.
    auto settleThen = [](WORD key) {
        Sleep(200);
        PressKey(key);
    };
    std::thread driver([&] {
        seen.push_back(PopupLeft());                // File, opened by the click
        settleThen(VK_RIGHT);
        seen.push_back(PopupLeft(seen.back()));     // View: Right moves to the next popup
        settleThen(VK_LEFT);
        seen.push_back(PopupLeft(seen.back()));     // File again
        settleThen(VK_LEFT);
        seen.push_back(PopupLeft(seen.back()));     // wraps round to Help, a command: no popup
        MoveAbsolute(ItemCentre(0));                // a click on File again ...
        Sleep(100);
        testing::MouseButton(true);
        testing::MouseButton(false);
        seen.push_back(PopupLeft());
        Sleep(200);
        // ... and the mouse onto View switches to its popup. The hand is
        // nudged a pixel now and then, as a hand is never quite still: a
        // move that came before the popup's loop watched the mouse (a loaded
        // machine) is not the only one.
        std::optional<LONG> switched;
        for (int nudge = 0; nudge < 10 && !switched; ++nudge) {
            POINT at = ItemCentre(1);
            at.x += nudge % 2;
            MoveAbsolute(at);
            switched = PopupLeft(seen.back(), 30);
        }
        seen.push_back(switched);
        MoveAbsolute(POINT{outer.left + 200, outer.top + 170});
        for (int i = 0; i < 20 && !VisiblePopups().empty(); ++i) {
            PressKey(VK_ESCAPE);
            Sleep(100);
        }
    });
    testing::MouseButton(true);
    testing::MouseButton(false);
    testing::PumpUntil([&] { return seen.size() == 6 && !Bar().Tracking(); }, 20000);
    driver.join();
    testing::PumpMessages();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], file);
    EXPECT_EQ(seen[1], view);
    EXPECT_EQ(seen[2], file);
    EXPECT_FALSE(seen[3].has_value()) << "a popup at " << seen[3].value_or(0);  // Help, a command, shows none
    EXPECT_EQ(seen[4], file);
    EXPECT_EQ(seen[5], view);
    EXPECT_FALSE(Bar().Tracking());
}

// ---- Keyboard mode ---------------------------------------------------------

// How a bar item looks on the window: each look's colour at one point of
// the item, where the highlight pieces lie above the text.
class BarLooks {
public:
    enum Look { kNormal, kHot, kPressed, kOther };

    // Paints the bar each way first, on the test's thread.
    BarLooks(ClsSkinner& skinner, HWND window) : window_(window) {
        const SkinRecord& r = skinner.LoadedSkin().record;
        RECT outer{};
        GetWindowRect(window, &outer);
        const auto& items = skinner.MenuBar().Items();
        y_ = (r.menuBar.first.height - r.menuItemHot.middle.height) / 2 + 1;
        left_ = r.frameActive.left.first.width;
        top_ = r.frameActive.top.middle.height;
        Canvas bar(1, 1);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int x = (items[i].rect.left + items[i].rect.right) / 2;
            Probe probe{x, {}};
            const struct {
                int hot;
                bool pressed;
            } ways[] = {{-1, false}, {static_cast<int>(i), false}, {static_cast<int>(i), true}};
            for (int look = kNormal; look <= kPressed; ++look) {
                skinner.MenuBar().PaintBar(bar, ways[look].hot, ways[look].pressed, outer.right - outer.left);
                probe.colours[look] = bar.Pixel(x, y_);
            }
            probes_.push_back(probe);
        }
    }
    bool Distinct(int item) const {
        const auto& c = probes_.at(item).colours;
        return c[kNormal] != c[kHot] && c[kHot] != c[kPressed] && c[kNormal] != c[kPressed];
    }
    // Read from the window, from any thread.
    Look Of(int item) const {
        const Probe& probe = probes_.at(item);
        const COLORREF shown = testing::WindowPixel(window_, left_ + probe.x, top_ + y_, true);
        for (int look = kNormal; look <= kPressed; ++look)
            if (probe.colours[look] == shown) return static_cast<Look>(look);
        return kOther;
    }

private:
    struct Probe {
        int x;
        std::array<COLORREF, 3> colours;
    };
    HWND window_;
    int y_ = 0, left_ = 0, top_ = 0;
    std::vector<Probe> probes_;
};

// A person at the keyboard, on a thread of their own while the bar's loops
// run on the test's thread: each step waits up to three seconds for what it
// should bring and notes what never came.
struct KeyboardUser {
    std::vector<std::string> missed;
    std::atomic<bool> done = false;
    std::thread thread;

    template <class Condition>
    void Expect(const char* what, Condition condition) {
        for (int i = 0; i < 300 && !condition(); ++i) Sleep(10);
        if (!condition()) missed.push_back(what);
    }
    void Press(WORD key) {
        Sleep(150);  // a person is slower than the loops that take the keys
        testing::Key(key, true);
        testing::Key(key, false);
    }
    std::string Missed() const {
        std::string all;
        for (const std::string& what : missed) all += "\n  " + what;
        return all;
    }
};

constexpr BarLooks::Look kNormalLook = BarLooks::kNormal, kHotLook = BarLooks::kHot;

TEST_F(MenuBarTest, F10OrAltAloneHighlightsTheFirstItemAndEscapeStepsBack) {
    const BarLooks looks(*skinner, window);
    ASSERT_TRUE(looks.Distinct(0));
    HMENU file = GetSubMenu(Bar().Menu(), 0);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const LONG fileLeft = Bar().Items()[0].rect.left + origin.x;
    MoveTo(POINT{origin.x + 200, origin.y + 150});  // the mouse rests in the client area
    testing::PumpMessages();
    const struct {
        const char* name;
        WORD key;
    } cases[] = {{"F10", VK_F10}, {"Alt", VK_MENU}};
    for (const auto& c : cases) {
        KeyboardUser user;
        user.thread = std::thread([&] {
            user.Press(c.key);
            user.Expect("the first item highlighted", [&] { return looks.Of(0) == kHotLook; });
            user.Press(VK_DOWN);
            user.Expect("its popup open", [&] { return PopupLeft(std::nullopt, 1) == fileLeft; });
            user.Expect("on its first item", [&] { return (GetMenuState(file, 0, MF_BYPOSITION) & MF_HILITE) != 0; });
            user.Press(VK_ESCAPE);
            user.Expect("the popup closed", [&] { return VisiblePopups().empty(); });
            user.Expect("the item still highlighted", [&] { return looks.Of(0) == kHotLook; });
            user.Press(VK_ESCAPE);
            user.Expect("keyboard mode left", [&] { return looks.Of(0) == kNormalLook; });
            // A click in the client area ends whatever is still open.
            testing::MouseButton(true);
            testing::MouseButton(false);
            user.done = true;
        });
        testing::PumpUntil([&] { return user.done.load() && !Bar().Tracking(); }, 20000);
        user.thread.join();
        testing::PumpMessages();
        EXPECT_TRUE(user.missed.empty()) << c.name << ":" << user.Missed();
        EXPECT_FALSE(Bar().Tracking()) << c.name;
    }
    EXPECT_TRUE(HotKeyFree(VK_ESCAPE));
}

// Tools is disabled: the arrows pass over it, on the bar and from a popup,
// and a command item reached by an arrow is highlighted, not given.
TEST_F(MenuBarTest, ArrowKeysSkipADisabledItemAndKeepTheMenuOpen) {
    const BarLooks looks(*skinner, window);
    for (int i : {0, 1, 3}) ASSERT_TRUE(looks.Distinct(i)) << i;
    std::vector<UINT> commands;
    const auto record = [](HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) -> LRESULT {
        if (m == WM_COMMAND) reinterpret_cast<std::vector<UINT>*>(data)->push_back(LOWORD(wp));
        return DefSubclassProc(w, m, wp, lp);
    };
    SetWindowSubclass(window, record, 1, reinterpret_cast<DWORD_PTR>(&commands));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const LONG fileLeft = Bar().Items()[0].rect.left + origin.x, viewLeft = Bar().Items()[1].rect.left + origin.x;
    MoveTo(POINT{origin.x + 200, origin.y + 150});
    testing::PumpMessages();
    KeyboardUser user;
    user.thread = std::thread([&] {
        user.Press(VK_F10);
        user.Expect("File highlighted", [&] { return looks.Of(0) == kHotLook; });
        user.Press(VK_RIGHT);
        user.Expect("View highlighted", [&] { return looks.Of(1) == kHotLook && looks.Of(0) == kNormalLook; });
        user.Press(VK_RIGHT);
        user.Expect("Help highlighted past Tools", [&] { return looks.Of(3) == kHotLook; });
        user.Press(VK_LEFT);
        user.Expect("View highlighted again", [&] { return looks.Of(1) == kHotLook; });
        user.Press(VK_DOWN);
        user.Expect("View's popup open", [&] { return PopupLeft(std::nullopt, 1) == viewLeft; });
        user.Press(VK_RIGHT);
        user.Expect("from the popup, Help highlighted past Tools",
                    [&] { return VisiblePopups().empty() && looks.Of(3) == kHotLook; });
        user.Press(VK_RIGHT);
        user.Expect("File's popup open", [&] { return PopupLeft(std::nullopt, 1) == fileLeft; });
        user.Press(VK_ESCAPE);
        user.Expect("File highlighted on the bar", [&] { return VisiblePopups().empty() && looks.Of(0) == kHotLook; });
        user.Press(VK_ESCAPE);
        user.Expect("keyboard mode left", [&] { return looks.Of(0) == kNormalLook; });
        testing::MouseButton(true);
        testing::MouseButton(false);
        user.done = true;
    });
    testing::PumpUntil([&] { return user.done.load() && !Bar().Tracking(); }, 30000);
    user.thread.join();
    testing::PumpMessages();
    RemoveWindowSubclass(window, record, 1);
    EXPECT_TRUE(user.missed.empty()) << user.Missed();
    EXPECT_TRUE(commands.empty()) << "a command was given: " << commands.front();
    EXPECT_FALSE(Bar().Tracking());
}

TEST(MenuBarMdiTest, AMaximizedChildShowsItsIconAndButtonsOnTheBar) {
    testing::MessageBoxRecorder boxes;
    ClsSkinner skinner;
    ASSERT_TRUE(skinner.LoadSkinFromFile(testing::DeluxeSkinPath()));
    HWND frame = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 500, 300, L"MDI");
    SetMenu(frame, TestMenu());
    CLIENTCREATESTRUCT create{};
    create.idFirstChild = 1000;
    HWND client = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 500, 300,
                                  frame, nullptr, GetModuleHandleW(nullptr), &create);
    ASSERT_TRUE(client);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefMDIChildProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
    wc.lpszClassName = L"QuorvaneMdiChildTest";
    RegisterClassW(&wc);
    MDICREATESTRUCTW child{};
    child.szClass = wc.lpszClassName;
    child.szTitle = L"Child";
    child.hOwner = wc.hInstance;
    child.x = child.y = child.cx = child.cy = CW_USEDEFAULT;
    HWND made = reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&child)));
    ASSERT_TRUE(made);
    SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(made), 0);
    ASSERT_TRUE(skinner.HookForm(frame));
    SendMessageW(frame, WM_GETICON, ICON_SMALL, 0);  // lays the bar out again
    testing::PumpMessages();

    const SkinMenuBar& bar = skinner.MenuBar();
    ASSERT_TRUE(bar.MdiMaximized());
    const auto& items = bar.Items();
    ASSERT_GE(items.size(), 5u);  // the system adds the child's system menu and its buttons
    const int height = skinner.LoadedSkin().record.menuBar.middle.height;
    EXPECT_EQ(items[0].rect.right - items[0].rect.left, 20);  // the child's icon
    for (std::size_t k = items.size() - 3; k < items.size(); ++k) {
        EXPECT_EQ(items[k].rect.right - items[k].rect.left, height) << k;  // squares
        if (k > items.size() - 3) {
            EXPECT_EQ(items[k].rect.left, items[k - 1].rect.right) << k;
        }
    }
    RECT outer{};
    GetWindowRect(frame, &outer);
    Canvas canvas(1, 1);
    skinner.MenuBar().PaintBar(canvas, -1, false, outer.right - outer.left);
    const SkinRecord& r = skinner.LoadedSkin().record;
    auto count = [&](const RECT& area, auto predicate) {
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = area.left; x < area.right; ++x) n += predicate(canvas.Pixel(x, y));
        return n;
    };
    // The icon: colours the bar and its text never have (the information icon's blue).
    EXPECT_GT(count(items[0].rect, [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 120; }), 10);
    // The three glyphs, drawn in the menu text colour.
    for (std::size_t k = items.size() - 3; k < items.size() - 1; ++k)
        EXPECT_GT(count(items[k].rect, [&](COLORREF c) { return c == r.menuTextColour; }), 2) << k;
    skinner.UnHookForm(frame);
    DestroyWindow(frame);
}

// ---- Keys, hiding, hooking again, menu colours -----------------------------

constexpr UINT kSave = 300, kHelpCommand = 301;

// Save (a command), View and Edit (popups), Help (a command): the letters
// that VK_F4 (0x73 "s"), VK_F7 (0x76 "v"), VK_NUMPAD5 (0x65 "e") and
// VK_NUMPAD8 (0x68 "h") would be if a key code were read as a character.
HMENU KeysMenu() {
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, 310, L"&Zoom");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 311, L"&Copy");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, kSave, L"&Save");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    AppendMenuW(bar, MF_STRING, kHelpCommand, L"&Help");
    return bar;
}

// What reaches the window's own procedure (beneath the skin's hook). The
// system's keyboard menu (SC_KEYMENU) is noted and not opened, so that no
// modal loop starts inside a test.
struct OwnProcedure {
    std::vector<UINT> commands;                       // WM_COMMAND identifiers
    std::vector<std::pair<WPARAM, LPARAM>> sysCommands;  // WM_SYSCOMMAND
    std::vector<WPARAM> sysKeys;                      // WM_SYSKEYDOWN key codes

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<OwnProcedure*>(data);
        if (m == WM_COMMAND) self->commands.push_back(LOWORD(wp));
        if (m == WM_SYSKEYDOWN) self->sysKeys.push_back(wp);
        if (m == WM_SYSCOMMAND) {
            self->sysCommands.emplace_back(wp & 0xFFF0, lp);
            if ((wp & 0xFFF0) == SC_KEYMENU) return 0;
        }
        return DefSubclassProc(w, m, wp, lp);
    }
};

// lParam of a key message with Alt held: the context bit, a scan code, one
// repeat; `repeat` marks an auto-repeat of a key already down.
LPARAM AltKey(WPARAM key, bool repeat = false) {
    const LPARAM scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    return 0x20000000 | (scan << 16) | 1 | (repeat ? LPARAM(1) << 30 : 0);
}

// The items the engine has asked to open (its own WM_MENUSELECT), taken off
// the queue unopened.
std::vector<LPARAM> TakeOpenRequests(HWND window) {
    std::vector<LPARAM> items;
    MSG msg;
    while (PeekMessageW(&msg, window, WM_MENUSELECT, WM_MENUSELECT, PM_REMOVE))
        if (msg.wParam == kMenuSelectOpen) items.push_back(msg.lParam);
    return items;
}

class MenuKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(skinner->LoadSkinFromFile(testing::DeluxeSkinPath()));
        window = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 400, 200, L"Keys");
        SetMenu(window, KeysMenu());
        SetWindowSubclass(window, OwnProcedure::Proc, 1, reinterpret_cast<DWORD_PTR>(&own));
        ASSERT_TRUE(skinner->HookForm(window));
        SetForegroundWindow(window);
        testing::PumpMessages();
        TakeOpenRequests(window);
    }
    void TearDown() override {
        skinner.reset();
        if (IsWindow(window)) {
            RemoveWindowSubclass(window, OwnProcedure::Proc, 1);
            DestroyWindow(window);
        }
    }
    // A key pressed with Alt as the keyboard delivers it: the key-down and,
    // for a key that types, the character made from it.
    void Press(WPARAM key, std::optional<wchar_t> typed = std::nullopt, bool repeat = false) {
        SendMessageW(window, WM_SYSKEYDOWN, key, AltKey(key, repeat));
        if (typed) SendMessageW(window, WM_SYSCHAR, *typed, AltKey(key, repeat));
    }

    testing::MessageBoxRecorder boxes;
    OwnProcedure own;
    std::optional<ClsSkinner> skinner{std::in_place};
    HWND window = nullptr;
};

// Keys that are no mnemonic go on to the window (and so to the system);
// only the characters of a bar item's "&" open it.
TEST_F(MenuKeysTest, OnlyTypedCharactersAreMnemonics) {
    struct Case {
        const char* name;
        WPARAM key;
        std::optional<wchar_t> typed;
        std::vector<LPARAM> opened;
        bool reachesWindow;  // the key-down goes on to the window's own procedure
    };
    const Case cases[] = {
        {"Alt+F7", VK_F7, std::nullopt, {}, true},
        {"Alt+Numpad5", VK_NUMPAD5, std::nullopt, {}, true},
        {"Alt+Numpad8", VK_NUMPAD8, std::nullopt, {}, true},
        {"Alt+Numpad1", VK_NUMPAD1, std::nullopt, {}, true},
        {"Alt+S", 'S', L's', {0}, false},
        {"Alt+V", 'V', L'v', {1}, false},
        {"Alt+E", 'E', L'e', {2}, false},
    };
    for (const Case& c : cases) {
        own.sysKeys.clear();
        Press(c.key, c.typed);
        EXPECT_EQ(TakeOpenRequests(window), c.opened) << c.name;
        EXPECT_EQ(!own.sysKeys.empty() && own.sysKeys.back() == c.key, c.reachesWindow) << c.name;
        EXPECT_FALSE(skinner->MenuBar().Tracking()) << c.name;
    }
}

TEST_F(MenuKeysTest, AltSpaceOpensTheSystemMenu) {
    Press(VK_SPACE, L' ');
    EXPECT_TRUE(TakeOpenRequests(window).empty());
    ASSERT_FALSE(own.sysCommands.empty());
    EXPECT_EQ(own.sysCommands.back().first, WPARAM(SC_KEYMENU));
    EXPECT_EQ(own.sysCommands.back().second, LPARAM(' '));
}

TEST_F(MenuKeysTest, AltF4ClosesTheWindowWhateverItsItems) {
    Press(VK_F4);
    EXPECT_TRUE(TakeOpenRequests(window).empty()) << "Alt+F4 read as Alt+S";
    EXPECT_TRUE(testing::PumpUntil([&] { return !IsWindow(window); })) << "the window is still open";
}

// A command item opens no popup, so no tracking ends to clear what the
// previous press opened: each press must still give its command.
TEST_F(MenuKeysTest, EachAltLetterOnACommandItemGivesItsCommand) {
    for (int press = 0; press < 3; ++press) {
        Press('H', L'h');
        if (press == 2) Press('H', L'h', /*repeat=*/true);  // the key held down: no new press
        testing::PumpMessages();
    }
    EXPECT_EQ(own.commands, (std::vector<UINT>{kHelpCommand, kHelpCommand, kHelpCommand}));
}

// Hiding and showing the window asks the skin for its menu again; the skin
// has taken it off the window and must still give it back.
TEST(MenuBarLifetimeTest, TheMenuComesBackAfterHideAndShowAndDiesWithItsWindow) {
    for (const bool unhookFirst : {true, false}) {
        testing::MessageBoxRecorder boxes;
        ClsSkinner skinner;
        ASSERT_TRUE(skinner.LoadSkinFromFile(testing::DeluxeSkinPath()));
        HWND window = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 400, 200, L"Hide and show");
        HMENU menu = KeysMenu();
        SetMenu(window, menu);
        ShowWindow(window, SW_HIDE);
        ASSERT_TRUE(skinner.HookForm(window));  // as the program does: hooked before it is shown
        ShowWindow(window, SW_SHOW);
        ShowWindow(window, SW_HIDE);
        ShowWindow(window, SW_SHOW);
        testing::PumpMessages();
        EXPECT_TRUE(skinner.MenuBarPresent()) << unhookFirst;
        EXPECT_EQ(skinner.MenuBar().Items().size(), 4u) << unhookFirst;
        if (unhookFirst) {
            skinner.UnHookForm(window);
            EXPECT_EQ(GetMenu(window), menu) << "the menu was not given back";
        }
        DestroyWindow(window);
        EXPECT_FALSE(IsMenu(menu)) << "the menu outlived its window (unhooked first: " << unhookFirst << ")";
    }
}

TEST_F(MenuBarTest, HookingAgainLeavesNothingHotTrackedOrRemembered) {
    MoveTo(ItemCentre(1));
    ASSERT_TRUE(testing::PumpUntil([&] { return Bar().Hot() == 1; }));
    SendMessageW(window, WM_SYSKEYDOWN, 'V', AltKey('V'));  // the press's character never comes
    EXPECT_EQ(TakeOpenRequests(window), std::vector<LPARAM>{1});

    ASSERT_TRUE(skinner->HookForm(window));
    EXPECT_EQ(Bar().Hot(), -1);
    EXPECT_FALSE(Bar().Tracking());
    EXPECT_EQ(Bar().TrackedItem(), -1);
    // A character on its own is a new press.
    SendMessageW(window, WM_SYSCHAR, 'v', AltKey('V'));
    EXPECT_EQ(TakeOpenRequests(window), std::vector<LPARAM>{1});
    MoveTo(POINT{0, 0});
}

// A skin file like Deluxe with another popup-menu colour.
std::filesystem::path SkinWithMenuColour(const testing::TempFolder& folder, COLORREF colour) {
    SkinParseResult parsed = ParseSkinFile(testing::ReadBytes(testing::DeluxeSkinPath()));
    EXPECT_EQ(parsed.error, SkinLoadError::None);
    parsed.skin.record.menuBackColour = static_cast<std::int32_t>(colour);
    const std::filesystem::path path = folder / "other-menu-colour.tkw";
    testing::WriteBytes(path, WriteSkinFile(parsed.skin));
    return path;
}

HBRUSH MenuBackground(HMENU menu) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND;
    GetMenuInfo(menu, &info);
    return info.hbrBack;
}

// One engine hooks one window after another: only the menus of the window
// it holds now carry its brush; a window it let go keeps nothing of it,
// neither a later colour nor, once the engine is gone, a deleted brush.
TEST(MenuColourTest, OnlyTheHookedWindowsMenusCarryTheSkinsBrush) {
    testing::MessageBoxRecorder boxes;
    testing::TempFolder folder;
    std::optional<ClsSkinner> skinner{std::in_place};
    ASSERT_TRUE(skinner->LoadSkinFromFile(testing::DeluxeSkinPath()));
    HWND first = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 300, 150, L"First");
    HMENU firstMenu = KeysMenu();
    SetMenu(first, firstMenu);
    ASSERT_TRUE(skinner->HookForm(first));
    const HBRUSH skinBrush = MenuBackground(firstMenu);
    EXPECT_NE(skinBrush, GetSysColorBrush(COLOR_MENU));
    skinner->UnHookForm(first);
    EXPECT_EQ(GetMenu(first), firstMenu);
    EXPECT_EQ(MenuBackground(firstMenu), GetSysColorBrush(COLOR_MENU));

    // Many windows hooked and destroyed in turn: the list stays as short as one window's menus.
    for (int i = 0; i < 20; ++i) {
        HWND passing = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 200, 100, L"Passing");
        SetMenu(passing, KeysMenu());
        ASSERT_TRUE(skinner->HookForm(passing));
        DestroyWindow(passing);
    }
    EXPECT_FALSE(skinner->HasHookedWindow());
    EXPECT_EQ(skinner->ColouredMenuCount(), 0u);

    HWND second = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 300, 150, L"Second");
    HMENU secondMenu = KeysMenu();
    SetMenu(second, secondMenu);
    ASSERT_TRUE(skinner->HookForm(second));
    EXPECT_LE(skinner->ColouredMenuCount(), 2u);  // its menu and its system menu
    ASSERT_TRUE(skinner->LoadSkinFromFile(SkinWithMenuColour(folder, RGB(10, 120, 30))));
    const HBRUSH newBrush = MenuBackground(secondMenu);
    EXPECT_NE(newBrush, skinBrush);
    EXPECT_NE(MenuBackground(firstMenu), newBrush) << "a window let go got the new colour";

    skinner.reset();
    EXPECT_EQ(MenuBackground(firstMenu), GetSysColorBrush(COLOR_MENU));
    EXPECT_NE(GetObjectType(MenuBackground(secondMenu)), 0u) << "a menu kept a deleted brush";
    DestroyWindow(first);
    DestroyWindow(second);
}

}  // namespace
}  // namespace quorvane
