#include "skin/MenuBar.h"

#include "platform/win32/MessagePump.h"
#include "skin/SkinDrawing.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>

namespace quorvane {
namespace {

// Disabled or greyed (MF_DISABLED 2, MF_GRAYED 1; the system's own menus use both).
bool IsDisabled(UINT state) { return (state & (MF_DISABLED | MF_GRAYED)) != 0; }

// Dispatches what is queued now; the quit message stays for the loop that owns it.
void ProcessPendingMessages() {
    PumpUntil([] {
        MSG msg;
        return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    });
}

// The menu under `menu` that holds `popup` as one of its items' popups.
HMENU ParentMenuOf(HMENU menu, HMENU popup) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (!sub) continue;
        if (sub == popup) return menu;
        if (HMENU found = ParentMenuOf(sub, popup)) return found;
    }
    return nullptr;
}

}  // namespace

bool SkinMenuBar::Layout(int width) {
    const SkinRecord& r = host_.BarSkin();
    items_.clear();
    mdiMaximized_ = false;
    if (HWND mdi = host_.BarMdiClient()) {
        HWND active = reinterpret_cast<HWND>(SendMessageW(mdi, WM_MDIGETACTIVE, 0, 0));
        mdiMaximized_ = active && IsZoomed(active);
    }
    const int count = menu_ ? GetMenuItemCount(menu_) : 0;
    if (count <= 0) return false;
    const gdi::MemoryDc dc(nullptr);
    const gdi::Selection font(dc.get(), host_.BarFont());
    int x = r.menuBar.first.width;
    const int y = r.frameActive.top.middle.height, height = r.menuBar.middle.height;
    const int limit = width - r.menuBar.last.width - r.frameActive.right.last.width - r.frameActive.left.first.width;
    for (int i = 0; i < count; ++i) {
        Item item;
        int itemWidth = 20;  // the maximized child's icon
        if (!(mdiMaximized_ && i == 0)) {
            wchar_t text[256] = {};
            GetMenuStringW(menu_, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
            item.text = text;
            RECT measured{0, 0, 0, 0};
            DrawTextW(dc.get(), item.text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
            itemWidth = std::max<int>(measured.right - measured.left + r.menuItemHot.first.width + r.menuItemHot.last.width, 10);
        }
        item.rect = RECT{x, y, x + itemWidth, y + height};
        x += itemWidth;
        items_.push_back(std::move(item));
    }
    bar_ = RECT{0, y, limit, y + height};
    // The maximized child's minimize, restore and close buttons: squares at the right end.
    if (mdiMaximized_ && count > 2)
        for (int k = 0; k < 3; ++k) {
            const int right = limit - k * height;
            items_[count - 1 - k].rect = RECT{right - height, y, right, y + height};
        }
    Paint(-1, false);
    return true;
}

// The item highlight: the pressed or hot pieces, vertically centred, the
// middle one stretched between the ends.
void SkinMenuBar::Highlight(HDC dc, const RECT& item, bool pressed, int barHeight) {
    const SkinRecord& r = host_.BarSkin();
    const FrameGroup& g = pressed ? r.menuItemPressed : r.menuItemHot;
    HDC skin = host_.BarPicture();
    auto blit = [&](int x, int width, const SkinRect& piece) {
        if (width <= 0 || piece.width <= 0 || piece.height <= 0) return;
        const int y = static_cast<int>(std::nearbyint((barHeight - piece.height) / 2.0));
        GdiTransparentBlt(dc, x, y, width, piece.height, skin, piece.x, piece.y, piece.width, piece.height, kSkinKey);
    };
    blit(item.left + g.first.width, item.right - g.last.width - item.left - g.first.width, g.middle);
    blit(item.left, g.first.width, g.first);
    blit(item.right - g.last.width, g.last.width, g.last);
}

void SkinMenuBar::PaintBar(Canvas& canvas, int hot, bool pressed, int windowWidth) {
    const SkinRecord& r = host_.BarSkin();
    const int width = windowWidth - r.frameActive.left.first.width - r.frameActive.right.first.width;
    const int height = r.menuBar.first.height;
    canvas.Resize(width, height);
    HDC dc = canvas.dc();
    HDC skin = host_.BarPicture();
    SetBkMode(dc, TRANSPARENT);
    FillWithPiece(dc, host_.BarTileBrush(), r.menuBar.first.width, 0,
                  width - r.menuBar.first.width - r.menuBar.last.width, r.menuBar.middle.height);
    const gdi::Font webdings(CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, L"Webdings"));
    const int count = static_cast<int>(items_.size());
    for (int i = 0; i < count; ++i) {
        const Item& item = items_[i];
        RECT text{item.rect.left, 0, item.rect.right, height};
        COLORREF colour = r.menuTextColour;
        if (i == hot) {
            colour = pressed ? r.menuPressedTextColour : r.menuHotTextColour;
            Highlight(dc, item.rect, pressed, height);
        }
        if (!host_.BarWindowActive() || IsDisabled(ItemState(i))) colour = r.menuDisabledTextColour;
        SetTextColor(dc, colour);
        if (mdiMaximized_ && i == 0) {
            HWND child = reinterpret_cast<HWND>(SendMessageW(host_.BarMdiClient(), WM_MDIGETACTIVE, 0, 0));
            HICON icon = child ? reinterpret_cast<HICON>(SendMessageW(child, WM_GETICON, ICON_SMALL, 0)) : nullptr;
            if (!icon && child) icon = reinterpret_cast<HICON>(GetClassLongPtrW(child, GCLP_HICONSM));
            if (icon) {
                childIcon_.Reset(static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE)));
                if (childIcon_)
                    DrawIconEx(dc, item.rect.left + 2, r.menuBar.middle.height / 2 - 8, childIcon_.get(), 16, 16, 0,
                               nullptr, DI_NORMAL);
            }
            continue;
        }
        if (mdiMaximized_ && count > 2 && i >= count - 3) {
            static const wchar_t* glyphs[] = {L"0", L"2", L"r"};  // minimize, restore, close
            const gdi::Selection font(dc, webdings.get());
            DrawTextW(dc, glyphs[i - (count - 3)], -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
            continue;
        }
        const gdi::Selection font(dc, host_.BarFont());
        DrawTextW(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    PlacePiece(dc, skin, 0, 0, r.menuBar.first);
    PlacePiece(dc, skin, width - r.menuBar.last.width, 0, r.menuBar.last);
    canvas.Flush();
}

void SkinMenuBar::Paint(int hot, bool pressed) {
    HWND window = host_.BarWindow();
    if (!window || items_.empty()) return;
    RECT outer{};
    GetWindowRect(window, &outer);
    Canvas bar(1, 1);
    PaintBar(bar, hot, pressed, outer.right - outer.left);
    const gdi::WindowDc dc(window, gdi::WindowDc::Whole);
    if (!dc) return;
    const SkinRecord& r = host_.BarSkin();
    bar.PresentTo(dc.get(), r.frameActive.left.first.width, r.frameActive.top.middle.height);
}

int SkinMenuBar::ItemAt(POINT screen) const {
    HWND window = host_.BarWindow();
    if (!window) return -1;
    RECT outer{};
    GetWindowRect(window, &outer);
    const POINT p{screen.x - outer.left - host_.BarSkin().frameActive.left.middle.width, screen.y - outer.top};
    if (!PtInRect(&bar_, p)) return -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (PtInRect(&items_[i].rect, p)) return static_cast<int>(i);
    return -1;
}

UINT SkinMenuBar::ItemState(int item) const {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (!menu_ || !GetMenuItemInfoW(menu_, static_cast<UINT>(item), TRUE, &info)) return 0;
    return info.fState;
}

bool SkinMenuBar::HasOpenablePopup(int item) const {
    return menu_ && item >= 0 && GetSubMenu(menu_, item) != nullptr;
}

// The tracking loop: the item pressed, its popup open (the system's modal
// menu loop), until the cursor leaves the bar or a command is chosen. From
// the keyboard the bar keeps the keys between popups: an item with no popup
// to open stays highlighted on the bar, and Escape in a popup comes back to
// its item there.
void SkinMenuBar::Track(int start, TrackFrom from) {
    HWND window = host_.BarWindow();
    host_.StopBarHover();
    const bool keyboard = from != TrackFrom::Mouse;
    RegisterHotKey(window, kHotKeyLeft, 0, VK_LEFT);
    RegisterHotKey(window, kHotKeyRight, 0, VK_RIGHT);
    if (keyboard) RegisterHotKey(window, kHotKeyEscape, 0, VK_ESCAPE);
    tracking_ = true;
    keyboardSession_ = keyboard;
    onBar_ = from == TrackFrom::KeysOnBar;
    escaped_ = mouseSwitch_ = false;
    // Arrows on the bar open the popups they reach once one has been open,
    // until Escape closes it.
    bool dropped = !onBar_;
    WPARAM endsOnRelease = 0;
    POINT cursor{};
    GetCursorPos(&cursor);
    int s = start >= 0 ? start : ItemAt(cursor);
    while (tracking_ && IsWindow(window)) {
        if (onBar_) {
            if (s < 0 || s >= static_cast<int>(items_.size())) break;
            if (hot_ != s) {
                hot_ = s;
                Paint(s, false);
            }
            const BarKey key = TakeBarKey(s, endsOnRelease);
            const bool opens = key == BarKey::Open || (key == BarKey::Moved && dropped && HasOpenablePopup(s) &&
                                                       !IsDisabled(ItemState(s)));
            if (key == BarKey::Leave) {
                tracking_ = false;
                if (IsWindow(window)) Paint(-1, false);
            } else if (opens) {
                onBar_ = false;
                dropped = true;
                keyboardOpen_ = true;  // the popup opens on its first item
            }
            continue;
        }
        ProcessPendingMessages();
        if (!tracking_ || !IsWindow(window) || s < 0 || s >= static_cast<int>(items_.size())) break;
        Paint(s, true);
        tracked_ = s;
        HMENU popup = GetSubMenu(menu_, s);
        GetCursorPos(&cursor);
        if (popup && !IsDisabled(ItemState(s))) {
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            RECT outer{};
            GetWindowRect(window, &outer);
            underAtOpen_ = ItemAt(cursor);
            lastPopup_ = popup;  // until the system reports another one (a nested popup)
            SetTimer(window, kMenuTrackTimer, 50, nullptr);
            TrackPopupMenuEx(popup, TPM_VERTICAL, items_[s].rect.left + origin.x, items_[s].rect.bottom + outer.top,
                             window, nullptr);
            KillTimer(window, kMenuTrackTimer);
        } else if (keyboard) {
            tracked_ = -1;
            hot_ = -1;  // painted highlighted, not pressed, on the next round
            onBar_ = true;
            continue;
        } else {
            // Pressed on an item without a popup: held until the mouse leaves
            // it (or the program ends).
            const bool going = PumpUntil([&] {
                GetCursorPos(&cursor);
                return !tracking_ || !IsWindow(window) || ItemAt(cursor) != s;
            });
            if (!going) tracking_ = false;
        }
        if (!IsWindow(window)) break;
        if (tracking_ && escaped_) {
            escaped_ = false;
            tracked_ = -1;
            hot_ = -1;
            onBar_ = true;
            dropped = false;
            continue;
        }
        // From the keyboard, a popup closed by a command or a click elsewhere
        // ends keyboard mode; only the mouse moving on to another item goes on.
        if (tracking_ && keyboard && !mouseSwitch_) {
            tracking_ = false;
            Paint(-1, false);
            break;
        }
        mouseSwitch_ = false;
        GetCursorPos(&cursor);
        const int under = ItemAt(cursor);
        // A popup closed while the cursor stays on its own item was dismissed
        // (Escape, a click on the item or elsewhere): opening it again would
        // never let it close. Only a move to another item goes on.
        if (under < 0 || (under == s && popup)) {
            tracking_ = false;
            Paint(-1, false);
        }
        s = under;
    }
    tracking_ = keyboardSession_ = onBar_ = false;
    tracked_ = -1;
    lastMnemonic_ = -1;  // the next Alt+letter opens its item again
    if (IsWindow(window)) {
        UnregisterHotKey(window, kHotKeyLeft);
        UnregisterHotKey(window, kHotKeyRight);
        if (keyboard) UnregisterHotKey(window, kHotKeyEscape);
    }
    hot_ = -1;
}

namespace {

bool IsButtonPress(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: case WM_NCXBUTTONDOWN: case WM_NCXBUTTONDBLCLK: return true;
    default: return false;
    }
}

}  // namespace

// One message while the bar has the keys and no popup is open (the thread's
// focus stays where it was, so the keys are taken off the queue here). A
// click anywhere, Alt+F4 and the quit message end keyboard mode and stay
// queued for the loop that handles them; everything else is dispatched.
SkinMenuBar::BarKey SkinMenuBar::TakeBarKey(int& item, WPARAM& endsOnRelease) {
    HWND window = host_.BarWindow();
    if (GetActiveWindow() != window) return BarKey::Leave;
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        WaitMessage();
        return BarKey::None;
    }
    if (msg.message == WM_QUIT || IsButtonPress(msg.message) || (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4))
        return BarKey::Leave;
    const HWND addressee = msg.hwnd ? msg.hwnd : reinterpret_cast<HWND>(-1);  // -1: messages to the thread
    if (!PeekMessageW(&msg, addressee, msg.message, msg.message, PM_REMOVE)) return BarKey::None;
    WPARAM key = 0;
    switch (msg.message) {
    case WM_HOTKEY:  // while tracking, the arrows and Escape come as the bar's hot keys
        if (msg.hwnd == window && msg.wParam == kHotKeyLeft) key = VK_LEFT;
        else if (msg.hwnd == window && msg.wParam == kHotKeyRight) key = VK_RIGHT;
        else if (msg.hwnd == window && msg.wParam == kHotKeyEscape) key = VK_ESCAPE;
        else DispatchMessageW(&msg);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: key = msg.wParam; break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released again, alone, leaves as it came.
        return endsOnRelease != 0 && msg.wParam == endsOnRelease ? BarKey::Leave : BarKey::None;
    case WM_CHAR:
    case WM_SYSCHAR: {
        const int found = ItemWithMnemonic(static_cast<wchar_t>(msg.wParam));
        if (found < 0) return BarKey::None;
        item = found;
        return Choose(item);
    }
    default: DispatchMessageW(&msg); break;
    }
    if (key == 0) return BarKey::None;
    endsOnRelease = key == VK_MENU || key == VK_F10 ? key : 0;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        const int next = NeighbourOf(item, key == VK_LEFT ? -1 : +1);
        if (next < 0 || next == item) return BarKey::None;
        item = next;
        return BarKey::Moved;
    }
    case VK_UP:
    case VK_DOWN: return HasOpenablePopup(item) && !IsDisabled(ItemState(item)) ? BarKey::Open : BarKey::None;
    case VK_RETURN: return Choose(item);
    case VK_ESCAPE: return BarKey::Leave;
    case VK_MENU:
    case VK_F10: return BarKey::None;
    default:
        TranslateMessage(&msg);  // a character comes of it: a mnemonic
        return BarKey::None;
    }
}

// Enter or a mnemonic on the bar: a popup opens, a command is given.
SkinMenuBar::BarKey SkinMenuBar::Choose(int item) {
    if (IsDisabled(ItemState(item))) return BarKey::None;
    if (HasOpenablePopup(item)) return BarKey::Open;
    PostMessageW(host_.BarWindow(), WM_COMMAND, GetMenuItemID(menu_, item), 0);
    return BarKey::Leave;
}

void SkinMenuBar::OnKeyMenu() {
    if (tracking_ || items_.empty()) return;
    const int first = NeighbourOf(-1, +1);
    Track(first >= 0 ? first : 0, TrackFrom::KeysOnBar);
}

void SkinMenuBar::PaintCurrent() {
    if (onBar_ || !tracking_) Paint(hot_, false);
    else Paint(tracked_, true);
}

void SkinMenuBar::PostOpen(int item, bool giveCommand) {
    keyboardOpen_ = true;
    pendingOpen_ = {item, giveCommand};
    PostMessageW(host_.BarWindow(), WM_MENUSELECT, kMenuSelectOpen, item);
}

void SkinMenuBar::Reset() {
    hot_ = tracked_ = lastMnemonic_ = underAtOpen_ = -1;
    tracking_ = keyboardOpen_ = keyboardSession_ = onBar_ = escaped_ = mouseSwitch_ = false;
    pendingOpen_ = {};
    lastPopup_ = nullptr;
    lastIdleWindow_ = nullptr;
}

void SkinMenuBar::ClearHot() {
    if (hot_ < 0 || onBar_) return;  // the keyboard's highlight is not the mouse's to take
    Paint(-1, false);
    hot_ = -1;
}

void SkinMenuBar::OnNcMouseMove() {
    if (tracking_ || items_.empty()) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    const int i = ItemAt(cursor);
    if (i < 0 && hot_ >= 0) {
        Paint(-1, false);
        hot_ = -1;
        host_.StopBarHover();
    }
    if (i >= 0 && i != hot_) {
        Paint(i, false);
        hot_ = i;
        host_.StopBarHover();
        host_.StartBarHover();
    }
}

bool SkinMenuBar::OnNcLButtonDown() {
    if (items_.empty()) return false;
    POINT cursor{};
    GetCursorPos(&cursor);
    const int i = ItemAt(cursor);
    if (i < 0) return false;
    if (tracking_) {
        if (HasOpenablePopup(i)) tracking_ = false;
        else Paint(i, true);
    } else {
        Track(i, TrackFrom::Mouse);
    }
    return true;
}

bool SkinMenuBar::OnNcLButtonUp() {
    if (items_.empty()) return false;
    POINT cursor{};
    GetCursorPos(&cursor);
    const int i = ItemAt(cursor);
    if (i < 0) return false;
    if (tracking_ && !HasOpenablePopup(i)) {
        Paint(i, false);
        PostMessageW(host_.BarWindow(), WM_COMMAND, GetMenuItemID(menu_, i), 0);
        tracking_ = false;
    }
    return true;
}

namespace {

// The character a menu key message carries, if any. WM_SYSCHAR and
// WM_MENUCHAR carry one. WM_SYSKEYDOWN carries a virtual-key code, which is
// a character only for the letters and digits of the main keyboard (their
// codes are their upper-case characters): VK_F4 (0x73) is not an "s", nor
// VK_NUMPAD5 (0x65) an "e", and Alt with the keypad types a character code.
std::optional<wchar_t> MenuKeyCharacter(UINT message, WPARAM wParam) {
    if (message != WM_SYSKEYDOWN) return static_cast<wchar_t>(LOWORD(wParam));
    if ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9')) return static_cast<wchar_t>(wParam);
    return std::nullopt;
}

// Bit 30 of a key message's lParam: the key was already down (auto-repeat).
constexpr LPARAM kKeyWasDown = LPARAM(1) << 30;

}  // namespace

int SkinMenuBar::ItemWithMnemonic(wchar_t character) const {
    // Alt+Space stays the system menu's, whatever the items say.
    if (std::iswspace(static_cast<wint_t>(character)) || character == L'\0') return -1;
    const auto key = std::towlower(static_cast<wint_t>(character));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::wstring& text = items_[i].text;
        for (std::size_t k = 0; k + 1 < text.size(); ++k) {
            if (text[k] != L'&') continue;
            if (text[k + 1] == L'&') {  // "&&" is a plain ampersand
                ++k;
                continue;
            }
            if (std::towlower(static_cast<wint_t>(text[k + 1])) == key) return static_cast<int>(i);
            break;
        }
    }
    return -1;
}

// One key press comes as WM_SYSKEYDOWN and, for a key that types, the
// WM_SYSCHAR made from it: the item opens once per press. A new press (not
// an auto-repeat) forgets what the previous one opened, so the same item
// opens again, whether it has a popup or is a plain command.
bool SkinMenuBar::OnMenuKey(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = host_.BarWindow();
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_MDICHILD) {
        if (message == WM_SYSKEYDOWN && wParam == VK_F4) PostMessageW(window, WM_CLOSE, 0, 0);
        else PostMessageW(GetAncestor(window, GA_ROOT), message, wParam, 0);
        host_.RepaintFrame();
        return true;
    }
    if (message == WM_SYSKEYDOWN && !(lParam & kKeyWasDown)) lastMnemonic_ = -1;
    const std::optional<wchar_t> character = MenuKeyCharacter(message, wParam);
    const int found = character ? ItemWithMnemonic(*character) : -1;
    if (found < 0) return false;
    if (found != lastMnemonic_) {
        lastMnemonic_ = found;
        EndMenu();
        if (!tracking_) PostOpen(found, true);
    }
    return true;
}

void SkinMenuBar::OnMenuSelect(WPARAM wParam, LPARAM lParam) {
    if (wParam == kMenuSelectOpen) {
        const int item = static_cast<int>(lParam);
        if (item < 0 || item >= static_cast<int>(items_.size())) return;
        // Only the bar's own request says the keyboard reached the item.
        const bool fromKeys = item == pendingOpen_.item;
        const bool giveCommand = !fromKeys || pendingOpen_.giveCommand;
        pendingOpen_ = {};
        keyboardOpen_ = fromKeys;
        if (HasOpenablePopup(item)) {
            host_.RepaintFrame();
            Track(item, fromKeys ? TrackFrom::Keys : TrackFrom::Mouse);
        } else if (!giveCommand) {
            Track(item, TrackFrom::Keys);  // an arrow's way to a command: highlighted on the bar
        } else {
            PostMessageW(host_.BarWindow(), WM_COMMAND, GetMenuItemID(menu_, item), 0);
        }
        return;
    }
    lastPopup_ = reinterpret_cast<HMENU>(lParam);
    int highlighted = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const UINT state = ItemState(static_cast<int>(i));
        if ((state & MFS_HILITE) && (state & ~(MFS_HILITE | MF_DISABLED | MF_GRAYED)) == 0) {
            highlighted = static_cast<int>(i);
            break;
        }
    }
    if (highlighted != hot_) {
        hot_ = highlighted;
        if (highlighted >= 0) PostMessageW(host_.BarWindow(), kMenuBarReopen, 0, highlighted);
    }
}

void SkinMenuBar::OnReopen(LPARAM item) {
    EndMenu();
    host_.RepaintFrame();
    PostOpen(static_cast<int>(item), false);
}

void SkinMenuBar::SendKey(HWND window, WPARAM key) const {
    PostMessageW(window, WM_KEYDOWN, key, 0);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void SkinMenuBar::OnEnterIdle(LPARAM lParam) {
    if (!tracking_) return;
    HWND menuWindow = reinterpret_cast<HWND>(lParam);
    if (keyboardOpen_ && menuWindow != lastIdleWindow_) {
        SendKey(menuWindow, VK_DOWN);  // opens the popup on its first item
        keyboardOpen_ = false;
    }
    lastIdleWindow_ = menuWindow;
    OnTrackTimer();
}

// The cursor moved on to another item of the bar: that item's popup takes
// over. An item the cursor merely rests on since the popup opened (the
// arrow keys moved on from it) does not.
void SkinMenuBar::OnTrackTimer() {
    if (!tracking_) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    const int i = ItemAt(cursor);
    if (i != underAtOpen_) underAtOpen_ = -1;
    if (i >= 0 && i != tracked_ && underAtOpen_ < 0) {
        mouseSwitch_ = true;
        EndMenu();
    }
}

// The item `step` places away, wrapping round and skipping disabled items
// (nothing to open or give there) and the maximized child's three buttons;
// −1 when every item is disabled.
int SkinMenuBar::NeighbourOf(int item, int step) const {
    const int count = static_cast<int>(items_.size());
    const int usable = mdiMaximized_ && count > 2 ? count - 3 : count;
    int next = item;
    for (int tried = 0; tried < usable; ++tried) {
        next += step;
        if (next < 0) next = usable - 1;
        if (next >= usable) next = 0;
        if (!IsDisabled(ItemState(next))) return next;
    }
    return -1;
}

void SkinMenuBar::OnHotKey(WPARAM id) {
    if (!tracking_ || tracked_ < 0) return;
    if (id == kHotKeyEscape) {
        HMENU own = GetSubMenu(menu_, tracked_);
        if (!lastPopup_ || lastPopup_ == own) {
            escaped_ = true;  // the item's own popup closes; the item stays highlighted on the bar
            EndMenu();
        } else {
            SendKey(lastIdleWindow_, VK_ESCAPE);  // a nested popup closes alone
            HMENU parent = ParentMenuOf(own, lastPopup_);
            lastPopup_ = parent ? parent : own;
        }
        return;
    }
    if (id == kHotKeyLeft) {
        if (lastPopup_ == GetSubMenu(menu_, tracked_)) {
            const int next = NeighbourOf(tracked_, -1);
            tracking_ = false;
            EndMenu();
            if (next >= 0) PostOpen(next, false);
        } else {
            SendKey(lastIdleWindow_, VK_LEFT);
        }
        return;
    }
    if (id != kHotKeyRight) return;
    bool submenu = false;
    if (lastPopup_ && IsMenu(lastPopup_)) {
        const int count = GetMenuItemCount(lastPopup_);
        for (int i = 0; i < count; ++i)
            if ((GetMenuState(lastPopup_, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) &&
                GetSubMenu(lastPopup_, i)) {
                submenu = true;
                break;
            }
    }
    if (submenu) {
        SendKey(lastIdleWindow_, VK_RIGHT);
        return;
    }
    const int next = NeighbourOf(tracked_, +1);
    tracking_ = false;
    EndMenu();
    if (next >= 0) PostOpen(next, false);
}

}  // namespace quorvane
