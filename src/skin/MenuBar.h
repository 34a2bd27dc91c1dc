// The skinned menu bar: a window's menu drawn below the caption bar from the
// skin's bar, hot and pressed pieces, its popups opened by the engine itself,
// followed by the mouse and the keyboard (Alt mnemonics, left and right
// arrows between popups). For an MDI frame with a maximized child the bar
// also shows the child's icon and its three buttons.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"
#include "skin/SkinFile.h"

namespace quorvane {

// What the bar needs of the engine that owns it.
class MenuBarHost {
public:
    virtual ~MenuBarHost() = default;
    virtual HWND BarWindow() const = 0;
    virtual HWND BarMdiClient() const = 0;
    virtual const SkinRecord& BarSkin() const = 0;
    virtual HDC BarPicture() const = 0;  // the skin picture
    virtual HBRUSH BarTileBrush() const = 0;  // the bar's middle piece as a pattern
    virtual HFONT BarFont() const = 0;
    virtual bool BarWindowActive() const = 0;
    virtual void StartBarHover() = 0;
    virtual void StopBarHover() = 0;
    virtual void RepaintFrame() = 0;
};

// The engine's own messages: 1365 asks to reopen an item, and a
// WM_MENUSELECT with this wParam carries a top-level item index to open.
inline constexpr UINT kMenuBarReopen = 0x555;
inline constexpr WPARAM kMenuSelectOpen = 0x1111;
inline constexpr int kHotKeyLeft = 0, kHotKeyRight = 1, kHotKeyEscape = 2;
// A timer on the window while a popup is open: it notices the cursor moving
// on to another item even where the system sends WM_ENTERIDLE only once.
inline constexpr UINT_PTR kMenuTrackTimer = 0x5B4D;

class SkinMenuBar {
public:
    struct Item {
        RECT rect{};
        std::wstring text;
    };

    explicit SkinMenuBar(MenuBarHost& host) : host_(host) {}

    void SetMenu(HMENU menu) { menu_ = menu; }
    HMENU Menu() const { return menu_; }
    // Lays the items out for a window `width` pixels wide; false when the
    // menu has no items.
    bool Layout(int width);
    const std::vector<Item>& Items() const { return items_; }
    bool MdiMaximized() const { return mdiMaximized_; }
    int Hot() const { return hot_; }
    bool Tracking() const { return tracking_; }
    int TrackedItem() const { return tracked_; }

    // The bar as it looks with item `hot` highlighted (−1: none), drawn into
    // `canvas` at its size (window width less the side pieces, bar height).
    void PaintBar(Canvas& canvas, int hot, bool pressed, int windowWidth);
    // The same, onto the window below its caption bar.
    void Paint(int hot, bool pressed);
    // The bar as it stands: the item the keyboard highlights, the tracked
    // item pressed, or the hot one.
    void PaintCurrent();

    // The top-level item under the screen point, or −1.
    int ItemAt(POINT screen) const;

    // Message handling; each returns true when the message was handled and
    // the window's own processing is not wanted (OnMenuKey: an item's
    // mnemonic was pressed).
    void OnNcMouseMove();
    bool OnNcLButtonDown();
    bool OnNcLButtonUp();
    bool OnMenuKey(UINT message, WPARAM wParam, LPARAM lParam);
    void OnMenuSelect(WPARAM wParam, LPARAM lParam);
    void OnReopen(LPARAM item);
    void OnEnterIdle(LPARAM window);
    void OnHotKey(WPARAM id);
    void OnTrackTimer();
    // F10, or Alt pressed and released alone: keyboard mode on the first item.
    void OnKeyMenu();
    // The cursor left every item: nothing hot.
    void ClearHot();
    // Nothing hot, tracked or remembered: the bar as a newly hooked window has it.
    void Reset();

private:
    enum class TrackFrom { Mouse, Keys, KeysOnBar };
    // What one message does to keyboard mode on the bar.
    enum class BarKey { None, Moved, Open, Leave };
    void Track(int start, TrackFrom from);
    BarKey TakeBarKey(int& item, WPARAM& endsOnRelease);
    BarKey Choose(int item);
    // `giveCommand`: a command item reached this way gives its command (a
    // mnemonic), rather than staying highlighted on the bar (an arrow).
    void PostOpen(int item, bool giveCommand);
    bool HasOpenablePopup(int item) const;
    UINT ItemState(int item) const;
    void Highlight(HDC dc, const RECT& item, bool pressed, int barHeight);
    int NeighbourOf(int item, int step) const;
    int ItemWithMnemonic(wchar_t character) const;
    void SendKey(HWND window, WPARAM key) const;

    MenuBarHost& host_;
    HMENU menu_ = nullptr;
    std::vector<Item> items_;
    RECT bar_{};
    bool mdiMaximized_ = false;
    int hot_ = -1, tracked_ = -1;
    int lastMnemonic_ = -1;  // the item the key press now held down has opened
    int underAtOpen_ = -1;  // the item under the cursor when the popup opened
    bool tracking_ = false, keyboardOpen_ = false;
    bool keyboardSession_ = false;  // this tracking started from the keyboard
    bool onBar_ = false;            // keyboard mode with no popup open
    bool escaped_ = false;          // Escape closed the tracked item's popup
    bool mouseSwitch_ = false;      // the cursor moved on to another item
    // The open request the bar posted last: only its own requests come from
    // the keyboard.
    struct OpenRequest {
        int item = -1;
        bool giveCommand = false;
    } pendingOpen_;
    HMENU lastPopup_ = nullptr;
    HWND lastIdleWindow_ = nullptr;
    gdi::Icon childIcon_;
};

}  // namespace quorvane
