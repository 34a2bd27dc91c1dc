// ClsSkinner: draws a top-level window's frame, caption buttons and client
// background from a skin file, and gives the window the skin's shape. It
// hooks the window's messages (MessageHooks) and does its work in
// FrameWindowProc, HoverTimerProc and MdiClientProc.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"
#include "skin/FramePainter.h"
#include "skin/MenuBar.h"
#include "skin/MenuColours.h"
#include "skin/MessageHooks.h"
#include "skin/SkinResources.h"
#include "skin/SkinFile.h"

namespace quorvane {

class ClsSkinner : public HookOwner, private MenuBarHost {
public:
    ClsSkinner();
    ClsSkinner(const ClsSkinner&) = delete;
    ClsSkinner& operator=(const ClsSkinner&) = delete;
    ~ClsSkinner() override;

    bool LoadSkinFromFile(const std::filesystem::path& path);
    // Why the last load returned false ("" after a successful one): the
    // file, and what in it the engine cannot use. Loading itself shows a
    // message only for a file that is no skin at all.
    const std::string& LoadError() const { return loadError_; }
    // A skin stored among the program's resources, by way of a temporary file
    // "TempResourceSkin.skin" in the program folder that is always removed.
    bool LoadSkinFromResource(const wchar_t* id, const wchar_t* type);

    bool HookForm(HWND hWnd);
    void UnHookForm(HWND hWnd);
    bool PaintClientArea() const { return paintClientArea_; }
    void SetPaintClientArea(bool value);
    // Paints the skin's client background over `area` (client coordinates)
    // into `dc`, as the window's own background would be painted there: for
    // windows placed on it that show it through. False when the skin has no
    // client background (or none is loaded) and nothing was painted.
    bool PaintClientBackground(HDC dc, const RECT& area) const;

    // Inspection, for tests and tools.
    bool HasSkin() const { return resources_ != nullptr; }
    const std::wstring& CaptionText() const { return caption_; }
    bool HasHookedWindow() const { return window_ != nullptr; }
    bool MenuBarPresent() const { return menuBarPresent_; }
    // The menus given the skin's popup colour: those of the hooked window.
    std::size_t ColouredMenuCount() const { return menuColours_.Count(); }
    const SkinMenuBar& MenuBar() const { return menuBar_; }
    SkinMenuBar& MenuBar() { return menuBar_; }
    const Skin& LoadedSkin() const { return skin_; }
    CaptionButtonState ButtonState(CaptionButton button) const { return buttonState_[button]; }

    // HookOwner.
    const char* ClassName() const override { return "ClsSkinner"; }
    // The handlers, by the ordinals the hooks know them by.
    static constexpr int kFrameWindowProcOrdinal = 1, kHoverTimerProcOrdinal = 2, kMdiClientProcOrdinal = 3;
    bool HasWindowHandler(int ordinal) const override {
        return ordinal == kFrameWindowProcOrdinal || ordinal == kMdiClientProcOrdinal;
    }
    std::optional<LRESULT> WindowHandler(int ordinal, bool before, LRESULT result, HWND window, UINT message,
                                         WPARAM wParam, LPARAM lParam, LONG_PTR& userValue) override;
    bool HasCallbackHandler(int ordinal) const override { return ordinal == kHoverTimerProcOrdinal; }
    LRESULT CallbackHandler(int ordinal, std::span<const std::uintptr_t> parameters) override;

private:
    // MenuBarHost.
    HWND BarWindow() const override { return window_; }
    HWND BarMdiClient() const override { return mdiClient_; }
    const SkinRecord& BarSkin() const override { return skin_.record; }
    HDC BarPicture() const override { return resources_->picture.dc(); }
    HBRUSH BarTileBrush() const override { return resources_->TileBrush(skin_.record.menuBar.middle); }
    HFONT BarFont() const override { return resources_->menuFont.get(); }
    bool BarWindowActive() const override { return active_; }
    void StartBarHover() override { StartHoverTimer(); }
    void StopBarHover() override { StopHoverTimer(); }
    void RepaintFrame() override { PaintFrame(); }

    void LayOutMenuBar();

    // One hooked message, as the hook hands it over.
    struct HookCall {
        bool before;  // before the window's own procedure, or after it
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Each handler returns its answer to the message, or nothing to let the
    // window's own procedure run (before it) or keep its result (after it).
    using Answer = std::optional<LRESULT>;
    Answer OnCreate(const HookCall& c);
    Answer OnDestroy(const HookCall& c);
    Answer OnSize(const HookCall& c);
    Answer OnActivation(const HookCall& c);
    Answer OnClientPaint(const HookCall& c);
    Answer OnShowWindow(const HookCall& c);
    Answer OnGetMinMaxInfo(const HookCall& c);
    Answer OnStyleChanged(const HookCall& c);
    Answer OnGetIcon(const HookCall& c);
    Answer OnSetIcon(const HookCall& c);
    Answer OnSetText(const HookCall& c);
    Answer OnNcCalcSize(const HookCall& c);
    Answer OnNcHitTest(const HookCall& c);
    Answer OnNcPaint(const HookCall& c);
    Answer OnNcMouseMove(const HookCall& c);
    Answer OnNcLButtonDown(const HookCall& c);
    Answer OnNcLButtonUp(const HookCall& c);
    void ShowWindowMenu(HWND window, bool fromKeyboard = false);
    bool AwaitWindowMenuKey(HWND window);
    Answer OnMenuKey(const HookCall& c);
    Answer OnMenuSelect(const HookCall& c);
    Answer OnEnterIdle(const HookCall& c);
    Answer OnHotKey(const HookCall& c);
    Answer OnMenuReopen(const HookCall& c);
    Answer OnTimer(const HookCall& c);
    Answer OnSysCommand(const HookCall& c);
    Answer FrameWindowProc(const HookCall& c);
    Answer MdiClientProc(const HookCall& c);
    void HoverTimerProc();

    void BuildFrameResources();
    void FreeFrameResources();
    void ApplyMenuColours();
    void RestoreWindow(HWND hWnd);
    void AdoptMenu(HMENU menu);
    void ReadCaption();
    void CopyWindowIcon();
    void HookMdiClient();
    void MeasureWindow();
    void BuildWindowRegion();
    void PaintFrame();
    void CalcClientRect(LPARAM lParam) const;
    int HitTestFrame(POINT p, int defaultCode) const;
    std::optional<CaptionButton> HitButton(POINT p) const;
    bool InIconBox(POINT p) const;
    void ResetButtonStates();
    bool PaintClient(HWND window);
    void StartHoverTimer();
    void StopHoverTimer();
    POINT CursorInWindow(LPARAM lParam) const;

    bool HasStyle(LONG bits) const { return (style_ & bits) != 0; }

    MessageHooks hooks_;
    Skin skin_;
    std::unique_ptr<SkinResources> resources_;
    MenuColours menuColours_;
    std::string loadError_;

    HWND window_ = nullptr, mdiClient_ = nullptr;
    LONG style_ = 0, exStyle_ = 0;
    HMENU menu_ = nullptr;
    bool menuBarPresent_ = false, menuTaken_ = false, mdiClientHooked_ = false, windowHooked_ = false;
    bool paintClientArea_ = false, hoverTimerRunning_ = false, active_ = true;
    bool iconSelected_ = false;  // F10 or a lone Alt: the window menu waits for its key
    int width_ = 0, height_ = 0;
    std::wstring caption_;
    gdi::Icon icon_;
    std::optional<ULONG_PTR> savedClassStyle_;
    std::array<gdi::Region, kCaptionButtonCount> buttonRegion_;  // the caption buttons where the window has them
    CaptionButtonStates buttonState_;
    SkinMenuBar menuBar_{*this};
    WPARAM lastHitCode_ = 0;
    UINT_PTR timerId_;
};

}  // namespace quorvane
