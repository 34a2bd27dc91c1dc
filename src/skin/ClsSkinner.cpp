#include "skin/ClsSkinner.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/NumberedError.h"
#include "platform/ProgramIdentity.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/Text.h"
#include "skin/FramePainter.h"
#include "skin/SkinDrawing.h"

namespace quorvane {
namespace {

constexpr UINT kFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
constexpr UINT kCaptionDrawMessage = 0xAE;  // undocumented: the system draws caption parts
constexpr std::size_t kMaximumShapeRects = 20000;  // below what X11's shape requests hold

// What the cursor over a caption button is to the system.
LRESULT HitCode(CaptionButton button) {
    switch (button) {
    case CaptionButton::kMinimize: return HTREDUCE;
    case CaptionButton::kMaximize:
    case CaptionButton::kRestore: return HTZOOM;
    case CaptionButton::kClose: return HTCLOSE;
    }
    return HTNOWHERE;
}

// Whether the button that pressed is still down now, as the mouse is, not
// as the queue has delivered it so far (GetKeyState). A tap (a touchpad's,
// a quick click) is released before its press is handled: a move started
// then waits for a release that has already come, and under a window
// manager the window follows the pointer until the next click. The async
// state reads the physical button, so a swapped mouse presses with its right.
bool PressStillHeld() {
    const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return GetAsyncKeyState(primary) < 0;
}

// The hit codes whose press moves the window: the caption, and the caption
// parts the skin draws itself, passed on as the caption.
bool MovesWindow(WPARAM hit) {
    return hit == HTCAPTION || hit == HTSYSMENU || hit == HTREDUCE || hit == HTZOOM || hit == HTCLOSE || hit == HTHELP;
}

}  // namespace

ClsSkinner::ClsSkinner() : hooks_(*this), timerId_(reinterpret_cast<UINT_PTR>(this)) {}

ClsSkinner::~ClsSkinner() {
    if (window_) UnHookForm(window_);
}

// ---- Loading --------------------------------------------------------------

// The new skin is read and built aside; only a complete one replaces the
// skin in use, so a failed load leaves a hooked window as it was.
bool ClsSkinner::LoadSkinFromFile(const std::filesystem::path& path) {
    const std::string name = Utf8FromWide(path.wstring());
    loadError_.clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        loadError_ = name + ": no such file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kMaximumSkinFileSize) {
        loadError_ = name + ": the file is " + std::to_string(size) + " bytes long; a skin is at most " +
                     std::to_string(kMaximumSkinFileSize);
        return false;
    }
    std::vector<std::uint8_t> file;
    try {
        file = ReadWholeFile(path);
    } catch (const FileError& failure) {
        loadError_ = failure.what();
        return false;
    }
    SkinParseResult parsed = ParseSkinFile(file);
    if (parsed.error == SkinLoadError::BadSignature)
        // Kept: spelt ("arhivo") as users know the message.
        ShowMessageBox(window_, "Error: El arhivo no es válido o puede estar dañado", MB_ICONSTOP, kProgramTitle);
    if (parsed.error != SkinLoadError::None) {
        loadError_ = name + ": " + parsed.reason;
        return false;
    }
    std::unique_ptr<SkinResources> resources;
    try {
        resources = SkinResources::Build(parsed.skin);
    } catch (const std::runtime_error& failure) {
        loadError_ = name + ": " + failure.what();
        return false;
    }
    if (window_) FreeFrameResources();
    resources_ = std::move(resources);
    skin_ = std::move(parsed.skin);

    if (window_) {
        ApplyMenuColours();
        BuildFrameResources();
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0, kFrameChanged);
        if (HasStyle(WS_DLGFRAME)) {
            MeasureWindow();
            BuildWindowRegion();
        }
    }
    return true;
}

bool ClsSkinner::LoadSkinFromResource(const wchar_t* id, const wchar_t* type) {
    const std::filesystem::path temporary = ProgramFolder() / L"TempResourceSkin.skin";
    HRSRC resource = FindResourceW(nullptr, id, type);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return false;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), SizeofResource(nullptr, resource));
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    bool result = false;
    try {
        WriteFileReplacing(temporary, bytes);
        result = LoadSkinFromFile(temporary);
    } catch (const FileError&) {
        result = false;
    }
    std::filesystem::remove(temporary, ignored);
    return result;
}

// ---- Hooking --------------------------------------------------------------

bool ClsSkinner::HookForm(HWND hWnd) {
    if (window_) UnHookForm(window_);
    if (!resources_) return false;
    mdiClient_ = FindWindowExW(hWnd, nullptr, L"MDIClient", nullptr);
    window_ = hWnd;
    style_ = GetWindowLongW(hWnd, GWL_STYLE);
    exStyle_ = GetWindowLongW(hWnd, GWL_EXSTYLE);
    menu_ = GetMenu(hWnd);
    menuBar_.Reset();
    ApplyMenuColours();
    BuildFrameResources();
    if (mdiClient_) HookMdiClient();

    bool result = false;
    if (hooks_.ssc_Subclass(hWnd, 0, kFrameWindowProcOrdinal)) {
        for (int message : {WM_CREATE, WM_DESTROY, WM_SHOWWINDOW, WM_STYLECHANGED, WM_GETICON, WM_SETICON,
                            WM_SETTEXT, int(kMenuBarReopen)})
            hooks_.ssc_HookMessage(hWnd, message, WHEN_AFTER);
        for (int message : {WM_SIZE, WM_PAINT, WM_ERASEBKGND, WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT,
                            WM_NCMOUSEMOVE, WM_NCLBUTTONUP, int(kCaptionDrawMessage), WM_SYSKEYDOWN, WM_SYSCHAR,
                            WM_MENUCHAR, WM_SYSCOMMAND, WM_MENUSELECT, WM_ENTERIDLE, WM_HOTKEY, WM_TIMER})
            hooks_.ssc_HookMessage(hWnd, message, WHEN_BEFORE);
        for (int message : {WM_ACTIVATE, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_GETMINMAXINFO, WM_NCLBUTTONDOWN})
            hooks_.ssc_HookMessage(hWnd, message, WHEN_BOTH);
        windowHooked_ = true;
        result = true;
    }
    if (!(exStyle_ & WS_EX_MDICHILD)) {
        // Keep the client size and put the frame around it.
        const FrameSet& frame = skin_.record.frameActive;
        RECT client{};
        GetClientRect(hWnd, &client);
        POINT origin{0, 0};
        ClientToScreen(hWnd, &origin);
        SetWindowPos(hWnd, nullptr, origin.x, origin.y, frame.left.middle.width + client.right + frame.right.middle.width,
                     frame.top.middle.height + client.bottom + frame.bottom.middle.height, 0);
    }
    // The client size is kept, so no WM_SIZE follows the resize: shape the
    // window for its new outer size here.
    if (HasStyle(WS_DLGFRAME)) {
        MeasureWindow();
        BuildWindowRegion();
    }
    return result;
}

void ClsSkinner::UnHookForm(HWND hWnd) {
    StopHoverTimer();
    // A destroyed window's hook has already released itself.
    if (mdiClientHooked_ && hooks_.IsSubclassed(mdiClient_)) hooks_.ssc_Unhook(mdiClient_);
    mdiClientHooked_ = false;
    if (windowHooked_ && hooks_.IsSubclassed(hWnd)) hooks_.ssc_Unhook(hWnd);
    windowHooked_ = false;
    hooks_.ssc_UnhookAll();
    hooks_.scb_ReleaseAll();
    FreeFrameResources();
    menuColours_.ReleaseAll();
    RestoreWindow(hWnd);
    window_ = nullptr;
    mdiClient_ = nullptr;
}

// The window as the skin found it: its menu back, no shape, its own frame
// metrics; and nothing of this window's state left for the next one.
void ClsSkinner::RestoreWindow(HWND hWnd) {
    if (IsWindow(hWnd)) {
        if (menuTaken_ && menu_ && IsMenu(menu_) && !GetMenu(hWnd)) SetMenu(hWnd, menu_);
        SetWindowRgn(hWnd, nullptr, TRUE);
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, kFrameChanged);
    }
    menuTaken_ = false;
    menu_ = nullptr;
    menuBarPresent_ = false;
    menuBar_.SetMenu(nullptr);
    menuBar_.Layout(0);
    menuBar_.Reset();
    buttonState_.Fill(CaptionButtonState::kNormal);
    width_ = height_ = 0;
    style_ = exStyle_ = 0;
    active_ = true;
    lastHitCode_ = 0;
    caption_.clear();
}

void ClsSkinner::SetPaintClientArea(bool value) {
    paintClientArea_ = value;
    if (window_) {
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0, kFrameChanged);
    }
}

// The hooked window's menus take the skin's colour; the skin draws the
// window's menu bar itself, so the menu comes off the window.
void ClsSkinner::ApplyMenuColours() {
    if (!window_) return;
    const std::int32_t colour = skin_.record.menuBackColour;
    menuColours_.Colour(menu_, colour);
    if (menu_ && colour != -1) {
        if (GetMenu(window_) == menu_) {
            SetMenu(window_, nullptr);
            menuTaken_ = true;
        }
        menuBarPresent_ = GetMenuItemCount(menu_) > 0;
    }
    menuColours_.Colour(GetSystemMenu(window_, FALSE), colour);
}

// The window's menu is replaced (a new one set, the MDI frame's menu
// switched): the old one gets the system's colour back.
void ClsSkinner::AdoptMenu(HMENU menu) {
    if (menu_ && menu_ != menu) {
        menuColours_.Forget(menu_);
        menuTaken_ = false;
    }
    menu_ = menu;
}

// What the skin needs of this window: the caption buttons' places, the
// caption text and icon, the drop shadow.
void ClsSkinner::BuildFrameResources() {
    for (gdi::Region& region : buttonRegion_) region.Reset(CreateRectRgn(0, 0, 0, 0));
    LayOutMenuBar();
    ReadCaption();
    CopyWindowIcon();
    if (!(exStyle_ & WS_EX_MDICHILD) && skin_.record.dropShadow != 0) {
        savedClassStyle_ = GetClassLongPtrW(window_, GCL_STYLE);
        SetClassLongPtrW(window_, GCL_STYLE, static_cast<LONG_PTR>(*savedClassStyle_ | CS_DROPSHADOW));
    }
}

void ClsSkinner::FreeFrameResources() {
    for (gdi::Region& region : buttonRegion_) region.Reset();
    icon_.Reset();
    if (savedClassStyle_ && window_) SetClassLongPtrW(window_, GCL_STYLE, static_cast<LONG_PTR>(*savedClassStyle_));
    savedClassStyle_.reset();
}

void ClsSkinner::LayOutMenuBar() {
    menuBar_.SetMenu(menuBarPresent_ ? menu_ : nullptr);
    if (!menuBarPresent_ || !window_) return;
    MeasureWindow();
    menuBar_.Layout(width_);
}

void ClsSkinner::ReadCaption() {
    wchar_t text[256] = {};
    if (window_) GetWindowTextW(window_, text, 255);
    caption_ = text;
}

// The icon of the box's size first, then the other one. WM_GETICON answers
// only icons set with WM_SETICON: a window that never set one shows its
// class's icon, as the system's own caption does.
void ClsSkinner::CopyWindowIcon() {
    icon_.Reset();
    const int size = skin_.record.iconBox.width;
    if (!window_ || size <= 0) return;
    const bool big = size > 20;
    const auto setIcon = [this](bool bigOne) {
        return reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, bigOne ? ICON_BIG : ICON_SMALL, 0));
    };
    const auto classIcon = [this](bool bigOne) {
        return reinterpret_cast<HICON>(GetClassLongPtrW(window_, bigOne ? GCLP_HICON : GCLP_HICONSM));
    };
    HICON source = setIcon(big);
    if (!source) source = setIcon(!big);
    if (!source) source = classIcon(big);
    if (!source) source = classIcon(!big);
    if (source) icon_.Reset(static_cast<HICON>(CopyImage(source, IMAGE_ICON, size, size, LR_COPYFROMRESOURCE)));
}

void ClsSkinner::HookMdiClient() {
    SetWindowLongW(mdiClient_, GWL_EXSTYLE, GetWindowLongW(mdiClient_, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
    if (hooks_.ssc_Subclass(mdiClient_, 0, kMdiClientProcOrdinal)) {
        for (int message : {WM_ERASEBKGND, WM_PAINT, WM_MDISETMENU}) hooks_.ssc_HookMessage(mdiClient_, message, WHEN_BEFORE);
        mdiClientHooked_ = true;
    }
}

// ---- Geometry -------------------------------------------------------------

void ClsSkinner::MeasureWindow() {
    RECT r{};
    GetWindowRect(window_, &r);
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

// The window's shape: the inside of the frame and the opaque pixels of
// every piece where the frame places it, made into one region at once.
void ClsSkinner::BuildWindowRegion() {
    const int W = width_, H = height_;
    const FrameSet& frame = skin_.record.frameActive;
    try {
        // Tiled pieces multiply with the window's size: a shape the system
        // cannot hand on whole gives way to the plain window, and is never
        // made (half a million rectangles take seconds).
        gdi::Region shape = WindowShapeSize(frame, resources_->pieceRuns, W, H) > kMaximumShapeRects
                                ? gdi::Region(CreateRectRgn(0, 0, W, H))
                                : RegionFromRects(WindowShape(frame, resources_->pieceRuns, W, H));
        if (SetWindowRgn(window_, shape.get(), TRUE)) shape.Release();  // the window owns the region now
    } catch (const std::runtime_error&) {
        // The window keeps the shape it had.
    }

    for (std::size_t b = 0; b < kCaptionButtonCount; ++b) {
        CombineRgn(buttonRegion_[b].get(), resources_->buttonShapes[b].get(), nullptr, RGN_COPY);
        OffsetRgn(buttonRegion_[b].get(), W - skin_.record.buttons[b].offsetX, skin_.record.buttons[b].offsetY);
    }
}

void ClsSkinner::CalcClientRect(LPARAM lParam) const {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    const WINDOWPOS* pos = params->lppos;
    const FrameRect area = ClientArea(skin_.record.frameActive, pos->cx, pos->cy,
                                      menuBarPresent_ ? skin_.record.menuBar.first.height : 0);
    const RECT client{pos->x + area.left, pos->y + area.top, pos->x + area.right, pos->y + area.bottom};
    params->rgrc[0] = client;
    params->rgrc[1] = client;
}

int ClsSkinner::HitTestFrame(POINT p, int defaultCode) const {
    return quorvane::HitTestFrame(skin_.record, p.x, p.y, width_, height_, HasStyle(WS_DLGFRAME), HasStyle(WS_THICKFRAME),
                                  defaultCode);
}

// A window with neither box has the close button alone.
std::optional<CaptionButton> ClsSkinner::HitButton(POINT p) const {
    if (!HasStyle(WS_SYSMENU)) return std::nullopt;
    const bool boxes = HasStyle(WS_MINIMIZEBOX) || HasStyle(WS_MAXIMIZEBOX);
    for (CaptionButton button : kCaptionButtons) {
        if (!boxes && button != CaptionButton::kClose) continue;
        const gdi::Region& region = buttonRegion_[SkinIndex(button)];
        if (region && PtInRegion(region.get(), p.x, p.y)) return button;
    }
    return std::nullopt;
}

void ClsSkinner::ResetButtonStates() {
    buttonState_.Fill(active_ ? CaptionButtonState::kNormal : CaptionButtonState::kInactive);
}

POINT ClsSkinner::CursorInWindow(LPARAM lParam) const {
    RECT r{};
    GetWindowRect(window_, &r);
    return {GET_X_LPARAM(lParam) - r.left, GET_Y_LPARAM(lParam) - r.top};
}

// ---- Painting -------------------------------------------------------------

void ClsSkinner::PaintFrame() {
    if (!window_ || !resources_ || !HasStyle(WS_DLGFRAME)) return;
    if ((exStyle_ & WS_EX_MDICHILD) && IsZoomed(window_)) return;
    MeasureWindow();
    FrameLook look;
    look.width = width_, look.height = height_;
    look.active = active_;
    look.maximized = IsZoomed(window_) != 0;
    look.minimized = IsIconic(window_) != 0;
    look.sysMenu = HasStyle(WS_SYSMENU);
    look.minimizeBox = HasStyle(WS_MINIMIZEBOX);
    look.maximizeBox = HasStyle(WS_MAXIMIZEBOX);
    look.caption = caption_;
    look.icon = icon_.get();
    look.iconSelected = iconSelected_;
    look.buttonState = buttonState_;
    {
        const gdi::WindowDc windowDc(window_, gdi::WindowDc::Whole);
        if (!windowDc) return;
        PaintSkinFrame(windowDc.get(), skin_.record, *resources_, look);
    }
    const bool minimized = look.minimized;
    // The menu bar below the caption, as it stands.
    if (menuBarPresent_ && !minimized) menuBar_.PaintCurrent();
}

bool ClsSkinner::PaintClient(HWND window) {
    const SkinRecord& r = skin_.record;
    if (r.clientTile.empty() && r.clientBackColour == -1) return false;
    const gdi::PaintDc paint(window);
    PaintClientBackground(paint.get(), paint.Area());
    return true;
}

bool ClsSkinner::PaintClientBackground(HDC dc, const RECT& area) const {
    if (!resources_) return false;
    const SkinRecord& r = skin_.record;
    if (r.clientTile.empty()) {
        if (r.clientBackColour == -1) return false;
        const gdi::Brush brush(CreateSolidBrush(static_cast<COLORREF>(r.clientBackColour)));
        FillRect(dc, &area, brush.get());
        return true;
    }
    // Tiles start at the client origin, whatever part is asked for: the
    // brush is anchored where the DC puts the point (0, 0), and the area is
    // filled in place (no copy of it is made on the way).
    POINT origin{0, 0};
    LPtoDP(dc, &origin, 1);
    POINT previous{};
    SetBrushOrgEx(dc, origin.x, origin.y, &previous);
    FillRect(dc, &area, resources_->TileBrush(r.clientTile));
    SetBrushOrgEx(dc, previous.x, previous.y, nullptr);
    return true;
}

// ---- Hover timer ----------------------------------------------------------

void ClsSkinner::StartHoverTimer() {
    if (hoverTimerRunning_ || !window_) return;
    void* callback = hooks_.scb_SetCallbackAddr(4, kHoverTimerProcOrdinal);
    if (callback && SetTimer(window_, timerId_, 1, reinterpret_cast<TIMERPROC>(callback))) hoverTimerRunning_ = true;
}

void ClsSkinner::StopHoverTimer() {
    if (!hoverTimerRunning_) return;
    KillTimer(window_, timerId_);
    hoverTimerRunning_ = false;
}

// Kept: a failure on a timer tick is shown by its number alone, not a text:
// users report these numbers, and the numbers are what they find answered.
LRESULT ClsSkinner::CallbackHandler(int, std::span<const std::uintptr_t>) {
    int number = 0;
    try {
        HoverTimerProc();
        return 0;
    } catch (const NumberedError& error) {
        number = error.number();
    } catch (const std::bad_alloc&) {
        number = 7;  // out of memory
    } catch (const std::exception&) {
        number = 5;  // invalid procedure call
    }
    ShowMessageBox(window_, std::to_string(number), MB_ICONEXCLAMATION, kProgramTitle);
    return 0;
}

void ClsSkinner::HoverTimerProc() {
    if (!window_) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT r{};
    GetWindowRect(window_, &r);
    const POINT p{cursor.x - r.left, cursor.y - r.top};
    for (const gdi::Region& region : buttonRegion_)
        if (region && PtInRegion(region.get(), p.x, p.y)) return;
    if (menuBarPresent_ && menuBar_.ItemAt(cursor) >= 0) return;
    menuBar_.ClearHot();
    ResetButtonStates();
    PaintFrame();
    StopHoverTimer();
}

// ---- Messages -------------------------------------------------------------

// Each hooked message to the procedure of the window it came to.
std::optional<LRESULT> ClsSkinner::WindowHandler(int ordinal, bool before, LRESULT, HWND window, UINT message,
                                                 WPARAM wParam, LPARAM lParam, LONG_PTR&) {
    const HookCall call{before, window, message, wParam, lParam};
    return ordinal == kMdiClientProcOrdinal ? MdiClientProc(call) : FrameWindowProc(call);
}

// Each message of the hooked window to its handler.
std::optional<LRESULT> ClsSkinner::FrameWindowProc(const HookCall& call) {
    switch (call.message) {
    case WM_CREATE: return OnCreate(call);
    case WM_DESTROY: return OnDestroy(call);
    case WM_SIZE: return OnSize(call);
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE: return OnActivation(call);
    case WM_PAINT:
    case WM_ERASEBKGND: return OnClientPaint(call);
    case WM_SHOWWINDOW: return OnShowWindow(call);
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(call);
    case WM_STYLECHANGED: return OnStyleChanged(call);
    case WM_GETICON: return OnGetIcon(call);
    case WM_SETICON: return OnSetIcon(call);
    case WM_SETTEXT: return OnSetText(call);
    case WM_NCCALCSIZE: return OnNcCalcSize(call);
    case WM_NCHITTEST: return OnNcHitTest(call);
    case WM_NCPAINT:
    case kCaptionDrawMessage: return OnNcPaint(call);
    case WM_NCMOUSEMOVE: return OnNcMouseMove(call);
    case WM_NCLBUTTONDOWN: return OnNcLButtonDown(call);
    case WM_NCLBUTTONUP: return OnNcLButtonUp(call);
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
    case WM_MENUCHAR: return OnMenuKey(call);
    case WM_MENUSELECT: return OnMenuSelect(call);
    case WM_ENTERIDLE: return OnEnterIdle(call);
    case WM_HOTKEY: return OnHotKey(call);
    case kMenuBarReopen: return OnMenuReopen(call);
    case WM_TIMER: return OnTimer(call);
    case WM_SYSCOMMAND: return OnSysCommand(call);
    default: return std::nullopt;
    }
}

std::optional<LRESULT> ClsSkinner::OnCreate(const HookCall& c) {
    if (!mdiClient_) {
        mdiClient_ = FindWindowExW(c.window, nullptr, L"MDIClient", nullptr);
        if (mdiClient_) HookMdiClient();
    }
    return std::nullopt;
}

// After the window's own handling, while it still exists: give back what the skin took.
std::optional<LRESULT> ClsSkinner::OnDestroy(const HookCall& c) {
    UnHookForm(c.window);
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnSize(const HookCall&) {
    if (HasStyle(WS_DLGFRAME)) {
        buttonState_.Fill(CaptionButtonState::kNormal);
        MeasureWindow();
        if (menuBarPresent_) menuBar_.Layout(width_);
        BuildWindowRegion();
    }
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnActivation(const HookCall& c) {
    active_ = c.wParam != 0;
    ResetButtonStates();
    if (c.before) InvalidateRect(c.window, nullptr, TRUE);
    SendMessageW(c.window, WM_NCPAINT, 0, 0);
    // Before: the window's own procedure answers; after: the frame has been
    // drawn, and the message is answered as processed.
    if (c.before) return std::nullopt;
    return 1;
}

std::optional<LRESULT> ClsSkinner::OnClientPaint(const HookCall& c) {
    if (!paintClientArea_ || mdiClient_ || !PaintClient(c.window)) return std::nullopt;
    return 0;
}

// The skin has taken the window's menu off it: a window without a menu
// still has the one the skin holds. Only a menu set since is a new one.
std::optional<LRESULT> ClsSkinner::OnShowWindow(const HookCall& c) {
    HMENU current = GetMenu(c.window);
    if (current && current != menu_) {
        AdoptMenu(current);
        ApplyMenuColours();
        LayOutMenuBar();
        SetWindowPos(c.window, nullptr, 0, 0, 0, 0, kFrameChanged);
    } else {
        ApplyMenuColours();
    }
    return std::nullopt;
}

// The system fills in its own minimum before asking: the skin's replaces it
// whenever the skin gives one.
std::optional<LRESULT> ClsSkinner::OnGetMinMaxInfo(const HookCall& c) {
    auto* info = reinterpret_cast<MINMAXINFO*>(c.lParam);
    if (c.before && (skin_.record.minTrackWidth > 0 || skin_.record.minTrackHeight > 0))
        info->ptMinTrackSize = {skin_.record.minTrackWidth, skin_.record.minTrackHeight};
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnStyleChanged(const HookCall& c) {
    if (static_cast<int>(c.wParam) == GWL_STYLE) style_ = GetWindowLongW(c.window, GWL_STYLE);
    if (static_cast<int>(c.wParam) == GWL_EXSTYLE) exStyle_ = GetWindowLongW(c.window, GWL_EXSTYLE);
    ReadCaption();
    if (!menu_ && !mdiClient_ && GetMenu(c.window)) {
        menu_ = GetMenu(c.window);
        ApplyMenuColours();
        LayOutMenuBar();
    }
    PaintFrame();
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnGetIcon(const HookCall& c) {
    if (menu_ && skin_.record.menuBackColour != -1) {
        const bool items = GetMenuItemCount(menu_) > 0;
        if (items != menuBarPresent_) {
            menuBarPresent_ = items;
            SetWindowPos(c.window, nullptr, 0, 0, 0, 0, kFrameChanged);
        }
        if (items) LayOutMenuBar();
    }
    ReadCaption();
    PaintFrame();
    return std::nullopt;
}

// After the window has taken its new title: the skinned caption shows it at
// once, as a frame the system draws would.
std::optional<LRESULT> ClsSkinner::OnSetText(const HookCall&) {
    ReadCaption();
    PaintFrame();
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnSetIcon(const HookCall&) {
    CopyWindowIcon();
    PaintFrame();
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnNcCalcSize(const HookCall& c) {
    if ((exStyle_ & WS_EX_MDICHILD) && IsZoomed(c.window)) return std::nullopt;
    if (HasStyle(WS_DLGFRAME)) {
        if (c.wParam) {
            CalcClientRect(c.lParam);
        } else {  // a plain window rectangle: take the frame off it
            auto* r = reinterpret_cast<RECT*>(c.lParam);
            const FrameRect area = ClientArea(skin_.record.frameActive, r->right - r->left, r->bottom - r->top,
                                              menuBarPresent_ ? skin_.record.menuBar.first.height : 0);
            *r = RECT{r->left + area.left, r->top + area.top, r->left + area.right, r->top + area.bottom};
        }
    }
    return 0;
}

std::optional<LRESULT> ClsSkinner::OnNcHitTest(const HookCall& c) {
    const POINT p = CursorInWindow(c.lParam);
    ResetButtonStates();
    if (const auto button = HitButton(p)) {
        buttonState_[*button] = GetKeyState(VK_LBUTTON) < 0 ? CaptionButtonState::kPressed : CaptionButtonState::kHot;
        if (*button == CaptionButton::kMaximize) buttonState_[CaptionButton::kRestore] = buttonState_[*button];
        StopHoverTimer();
        StartHoverTimer();
        PaintFrame();
        return HitCode(*button);
    }
    // The skinned bar is where the system's menu bar would be: answer
    // HTMENU, so that the mouse over it comes as non-client messages.
    const int barTop = skin_.record.frameActive.top.middle.height;
    if (menuBarPresent_ && p.y >= barTop && p.y < barTop + skin_.record.menuBar.first.height &&
        p.x >= skin_.record.frameActive.left.middle.width && p.x < width_ - skin_.record.frameActive.right.middle.width) {
        return HTMENU;
    }
    const int code = HitTestFrame(p, static_cast<int>(c.wParam));
    if (code == static_cast<int>(c.wParam)) return std::nullopt;  // the window's own answer
    return code;
}

std::optional<LRESULT> ClsSkinner::OnNcPaint(const HookCall&) {
    PaintFrame();
    return 0;
}

std::optional<LRESULT> ClsSkinner::OnNcMouseMove(const HookCall& c) {
    if (c.wParam != lastHitCode_) {
        PaintFrame();
        lastHitCode_ = c.wParam;
    }
    if (menuBarPresent_) menuBar_.OnNcMouseMove();
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnNcLButtonDown(const HookCall& c) {
    if (!c.before) {
        PaintFrame();
        return std::nullopt;
    }
    if (menuBarPresent_ && menuBar_.OnNcLButtonDown()) return 0;
    const POINT p = CursorInWindow(c.lParam);
    // A press released already starts no move (see PressStillHeld); the
    // release still comes, as a click on the caption that does nothing.
    if (MovesWindow(c.wParam) && !HitButton(p) && !InIconBox(p) && !PressStillHeld()) return 0;
    if (HasStyle(WS_SYSMENU)) {
        ResetButtonStates();
        if (const auto button = HitButton(p)) {
            buttonState_[*button] = CaptionButtonState::kPressed;
            if (*button == CaptionButton::kMaximize) buttonState_[CaptionButton::kRestore] = CaptionButtonState::kPressed;
            PaintFrame();
            return 0;
        }
    }
    if (InIconBox(p)) {
        // The icon box is the window menu's, as the system's own icon is: a
        // click opens the menu, a drag moves the window, and nothing else
        // follows. A move loop started once the button is up would follow
        // the mouse until the next click, and would take for itself the quit
        // message of a Close chosen from the menu.
        const POINT pressed{GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)};
        if (GetKeyState(VK_LBUTTON) < 0 && DragDetect(c.window, pressed) && PressStillHeld())
            return DefWindowProcW(c.window, c.message, HTCAPTION, c.lParam);
        ShowWindowMenu(c.window);
        return 0;
    }
    // Kept: a press on a caption part the skin draws itself (the system's
    // buttons, its menu box) is passed on as a caption hit, which moves the
    // window, as users know the skinned frame to do.
    const WPARAM hit = c.wParam;
    if (hit != HTCAPTION && MovesWindow(hit)) return DefWindowProcW(c.window, c.message, HTCAPTION, c.lParam);
    return std::nullopt;
}

bool ClsSkinner::InIconBox(POINT p) const {
    const SkinRect& icon = skin_.record.iconBox;
    return p.x >= icon.x && p.x < icon.x + icon.width && p.y >= icon.y && p.y < icon.y + icon.height;
}

// Below the icon box; the chosen command is posted, so that it runs from
// the thread's own message loop once the menu is gone. Opened from the
// keyboard, its first item is selected, as the system's keyboard menus do.
void ClsSkinner::ShowWindowMenu(HWND window, bool fromKeyboard) {
    const SkinRect& icon = skin_.record.iconBox;
    RECT r{};
    GetWindowRect(window, &r);
    if (fromKeyboard) PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    const UINT command = TrackPopupMenuEx(GetSystemMenu(window, FALSE), TPM_RETURNCMD, r.left + icon.x,
                                          r.top + icon.y + icon.height, window, nullptr);
    if (command) PostMessageW(window, WM_SYSCOMMAND, command, 0);
}

std::optional<LRESULT> ClsSkinner::OnNcLButtonUp(const HookCall& c) {
    if (menuBarPresent_) menuBar_.OnNcLButtonUp();
    if (!HasStyle(WS_SYSMENU)) return 0;
    const auto button = HitButton(CursorInWindow(c.lParam));
    if (!button) return 0;
    switch (*button) {
    case CaptionButton::kMinimize:
        if (HasStyle(WS_MINIMIZEBOX))
            SendMessageW(c.window, WM_SYSCOMMAND, IsIconic(c.window) ? SC_RESTORE : SC_MINIMIZE, 0);
        break;
    case CaptionButton::kMaximize:
    case CaptionButton::kRestore:
        if (HasStyle(WS_MAXIMIZEBOX))
            SendMessageW(c.window, WM_SYSCOMMAND, IsZoomed(c.window) ? SC_RESTORE : SC_MAXIMIZE, 0);
        break;
    case CaptionButton::kClose: SendMessageW(c.window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    return 0;
}

// An Alt key that opens no item of the skinned bar keeps its usual meaning
// (Alt+F4, Alt+Space).
std::optional<LRESULT> ClsSkinner::OnMenuKey(const HookCall& c) {
    if (menuBarPresent_ && menuBar_.OnMenuKey(c.message, c.wParam, c.lParam)) return 0;
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnMenuSelect(const HookCall& c) {
    if (menuBarPresent_) menuBar_.OnMenuSelect(c.wParam, c.lParam);
    if (c.wParam == kMenuSelectOpen) return 0;  // the engine's own request, answered
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnEnterIdle(const HookCall& c) {
    if (menuBarPresent_) menuBar_.OnEnterIdle(c.lParam);
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnHotKey(const HookCall& c) {
    if (!menuBarPresent_ || !menuBar_.Tracking()) return std::nullopt;
    menuBar_.OnHotKey(c.wParam);
    return 0;
}

std::optional<LRESULT> ClsSkinner::OnMenuReopen(const HookCall& c) {
    if (menuBarPresent_) menuBar_.OnReopen(c.lParam);
    return std::nullopt;
}

std::optional<LRESULT> ClsSkinner::OnTimer(const HookCall& c) {
    if (c.wParam != kMenuTrackTimer) return std::nullopt;
    menuBar_.OnTrackTimer();
    return 0;
}

// F10, or Alt pressed and released alone, comes as SC_KEYMENU with no
// character: the skinned bar takes the keyboard, as the system's menu bar
// would (the window has no menu of the system's own to go to). Without a
// bar the icon box stands for the window menu, as the system's icon does on
// a window without a menu bar: F10 or Alt marks it, and Down or Enter opens
// the menu; Alt+Space (the character ' ') opens it at once. The system's own
// keyboard menu would draw its icon and menu where its frame would be, not
// where the skin's is.
std::optional<LRESULT> ClsSkinner::OnSysCommand(const HookCall& c) {
    if ((c.wParam & 0xFFF0) == SC_KEYMENU && !(exStyle_ & WS_EX_MDICHILD)) {
        if (c.lParam == 0 && menuBarPresent_) {
            menuBar_.OnKeyMenu();
            return 0;
        }
        if (!menuBarPresent_ && HasStyle(WS_SYSMENU) && HasStyle(WS_DLGFRAME) && !IsIconic(c.window) &&
            (c.lParam == 0 || c.lParam == ' ')) {
            if (c.lParam == 0 && !AwaitWindowMenuKey(c.window)) return 0;
            ShowWindowMenu(c.window, true);
            return 0;
        }
    }
    PaintFrame();
    return std::nullopt;
}

// With the icon box marked, the keys of the thread go here first: Down, Up,
// Enter or Space open the window menu (true); Esc, Alt or F10 again leave
// it, and so does any other key, a click or the window losing the
// activation (false). Only the keys that open or leave are taken; the rest
// go on to where they were going.
bool ClsSkinner::AwaitWindowMenuKey(HWND window) {
    iconSelected_ = true;
    PaintFrame();
    bool open = false;
    MSG msg{};
    while (IsWindow(window) && GetActiveWindow() == window) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {  // the quit is the program's loop's to see
            PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 0);
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            const WPARAM key = msg.wParam;
            open = key == VK_DOWN || key == VK_UP || key == VK_RETURN || key == VK_SPACE;
            if (open || key == VK_ESCAPE || key == VK_MENU || key == VK_F10) break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            break;
        }
        const bool press = (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK) ||
                           (msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCMBUTTONDBLCLK);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (press) break;
    }
    iconSelected_ = false;
    PaintFrame();
    return open && IsWindow(window);
}

// The MDI client paints the skin's background and reports its frame's new
// menu; everything else is its own.
std::optional<LRESULT> ClsSkinner::MdiClientProc(const HookCall& c) {
    if (c.message == WM_PAINT || c.message == WM_ERASEBKGND) {
        if (paintClientArea_ && PaintClient(c.window)) return 0;
    } else if (c.message == WM_MDISETMENU) {
        HMENU menu = reinterpret_cast<HMENU>(c.wParam);
        if (menu && GetMenuItemCount(menu) > 0) {
            if (skin_.record.menuBackColour != -1) menuColours_.Colour(menu, skin_.record.menuBackColour);
            AdoptMenu(menu);
            menuBarPresent_ = true;
            SetWindowPos(window_, nullptr, 0, 0, 0, 0, kFrameChanged);
            LayOutMenuBar();
        } else {
            menuBarPresent_ = false;
            LayOutMenuBar();
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
