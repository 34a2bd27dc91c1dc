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
#include "skin/MessageHooks.h"
#include "skin/SkinResources.h"
#include "skin/SkinFile.h"

namespace quorvane {

class ClsSkinner : public HookOwner, private MenuBarHost {
public:
    static constexpr int kMinimize = kMinimizeButton, kMaximize = kMaximizeButton, kRestore = kRestoreButton,
                         kClose = kCloseButton;
    static constexpr int kNormal = kButtonNormal, kHot = kButtonHot, kPressed = kButtonPressed,
                         kInactive = kButtonInactive;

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
    std::size_t ColouredMenuCount() const { return colouredMenus_.size(); }
    const SkinMenuBar& MenuBar() const { return menuBar_; }
    SkinMenuBar& MenuBar() { return menuBar_; }
    const Skin& LoadedSkin() const { return skin_; }
    int ButtonState(int button) const { return buttonState_.at(static_cast<std::size_t>(button)); }
    HRGN ButtonRegion(int button) const { return buttonRegion_.at(static_cast<std::size_t>(button)).get(); }

    // HookOwner.
    const char* ClassName() const override { return "ClsSkinner"; }
    bool HasWindowHandler(int ordinal) const override { return ordinal == 1 || ordinal == 3; }
    void WindowHandler(int ordinal, bool before, bool& handled, LRESULT& result, HWND window, UINT message,
                       WPARAM wParam, LPARAM lParam, LONG_PTR& userValue) override;
    bool HasCallbackHandler(int ordinal) const override { return ordinal == 2; }
    void CallbackHandler(int ordinal, std::span<const std::uintptr_t> parameters, LRESULT& result) override;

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
        bool before;
        bool& handled;
        LRESULT& result;
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    void OnCreate(HookCall& c);
    void OnDestroy(HookCall& c);
    void OnSize(HookCall& c);
    void OnActivation(HookCall& c);
    void OnClientPaint(HookCall& c);
    void OnShowWindow(HookCall& c);
    void OnGetMinMaxInfo(HookCall& c);
    void OnStyleChanged(HookCall& c);
    void OnGetIcon(HookCall& c);
    void OnSetIcon(HookCall& c);
    void OnNcCalcSize(HookCall& c);
    void OnNcHitTest(HookCall& c);
    void OnNcPaint(HookCall& c);
    void OnNcMouseMove(HookCall& c);
    void OnNcLButtonDown(HookCall& c);
    void OnNcLButtonUp(HookCall& c);
    void OnMenuKey(HookCall& c);
    void OnMenuSelect(HookCall& c);
    void OnEnterIdle(HookCall& c);
    void OnHotKey(HookCall& c);
    void OnMenuReopen(HookCall& c);
    void OnTimer(HookCall& c);
    void OnSysCommand(HookCall& c);
    void FrameWindowProc(bool before, bool& handled, LRESULT& result, HWND window, UINT message, WPARAM wParam,
                         LPARAM lParam);
    void MdiClientProc(bool before, bool& handled, LRESULT& result, HWND window, UINT message, WPARAM wParam,
                       LPARAM lParam);
    void HoverTimerProc();

    void BuildFrameResources();
    void FreeFrameResources();
    void ApplyMenuColours();
    void RestoreWindow(HWND hWnd);
    HBRUSH MenuBrush();
    void ColourMenu(HMENU menu, HBRUSH brush);
    void ForgetDeadMenus();
    void AdoptMenu(HMENU menu);
    void ReleaseMenuColours();
    void ReadCaption();
    void CopyWindowIcon();
    void HookMdiClient();
    void MeasureWindow();
    void BuildWindowRegion();
    void PaintFrame();
    void CalcClientRect(LPARAM lParam) const;
    int HitTestFrame(POINT p, int defaultCode) const;
    int HitButton(POINT p) const;  // −1 when none
    void ResetButtonStates();
    bool PaintClient(HWND window);
    void StartHoverTimer();
    void StopHoverTimer();
    POINT CursorInWindow(LPARAM lParam) const;

    bool HasStyle(LONG bits) const { return (style_ & bits) != 0; }
    const FrameSet& FrameInUse() const { return active_ ? skin_.record.frameActive : skin_.record.frameInactive; }

    MessageHooks hooks_;
    Skin skin_;
    std::unique_ptr<SkinResources> resources_;
    gdi::Brush menuBrush_;
    COLORREF menuBrushColour_ = 0;
    std::vector<HMENU> colouredMenus_;
    std::string loadError_;

    HWND window_ = nullptr, mdiClient_ = nullptr;
    LONG style_ = 0, exStyle_ = 0;
    HMENU menu_ = nullptr;
    bool menuBarPresent_ = false, menuTaken_ = false, mdiClientHooked_ = false, windowHooked_ = false;
    bool paintClientArea_ = false, hoverTimerRunning_ = false, active_ = true;
    int width_ = 0, height_ = 0;
    std::wstring caption_;
    gdi::Icon icon_;
    std::optional<ULONG_PTR> savedClassStyle_;
    std::array<gdi::Region, 4> buttonRegion_;  // the caption buttons where the window has them
    std::array<int, 4> buttonState_{};
    SkinMenuBar menuBar_{*this};
    WPARAM lastHitCode_ = 0;
    UINT_PTR timerId_;
};

}  // namespace quorvane
