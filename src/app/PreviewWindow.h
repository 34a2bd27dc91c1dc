// The preview window: the chosen picture as the game client will show it,
// made by the pipeline of a run (the tiles encoded as they will be written,
// then put back together as the client lays them out), either the selected
// kind's canvas or the whole title screen. It chooses how the picture fits
// and the players' screen it is made for (both hold for every later run of
// the program), lets the user drag
// a cropped picture to choose the part kept, creates what it shows and
// restores backups. Owned by the main window, which takes no input while it
// is open; its frame skinned like the About window's.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/PlayersScreen.h"
#include "app/WindowBuilderServices.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "controls/ShapeButton.h"
#include "generate/InterfaceBuilder.h"
#include "imaging/Dib.h"
#include "platform/win32/Window.h"
#include "skin/ClsSkinner.h"

namespace quorvane {

class PreviewPicture;

class PreviewWindow : public Window {
public:
    struct Context {
        std::filesystem::path programFolder;
        HWND owner = nullptr;
        InterfaceBuilder* builder = nullptr;
        WindowBuilderServices* services = nullptr;
        int language = 1;
        int kind = 0;  // the main window's selected kind, an index of InterfaceKinds()
        int screen = 0;   // the players' screen, an index of PlayersScreens()
        std::function<void()> fitChanged;                // the builder's fit was changed here
        std::function<void(int screen)> screenChanged;   // another players' screen was chosen here
        std::function<void(HWND owner)> restore;         // the restore button
        std::function<void(const RunReport&)> ran;       // a run from this window ended
    };
    enum class View { Kind, Screen };

    // Builds the window and its first preview, then shows it centred on the
    // owner and disables the owner. Throws std::runtime_error with the
    // message to show when the preview cannot be made (no window is left).
    explicit PreviewWindow(Context context);
    ~PreviewWindow() override;

    void Close();

    // What the option buttons do.
    void SetView(View view);
    void SetFitMode(FitMode mode);
    // An index of PlayersScreens().
    void SetScreen(int screen);
    View Shown() const { return view_; }
    int Screen() const { return context_.screen; }

    // The window's controls, owned here and handed out for tests and tools.
    // The option buttons and the list are plain windows, destroyed with it.
    struct Parts {
        std::unique_ptr<Label> showHeading, fitHeading, note, command, screenHeading;
        HWND onlyKind = nullptr, wholeScreen = nullptr, stretch = nullptr, crop = nullptr, inside = nullptr;
        HWND screen = nullptr;  // the drop-down list of the players' screens
        std::unique_ptr<ShapeButton> create, restore;
        std::unique_ptr<PictureBox> close;
        std::unique_ptr<PreviewPicture> picture;
    };
    const Parts& Controls() const { return controls_; }
    // The picture area's window.
    HWND PictureWindow() const;
    const ClsSkinner* Skin() const { return skin_.get(); }
    // The preview as last built, at its own size, and where it shows in the
    // picture area: for the client's own basis the kind's canvas, or the
    // title screen at 1280 × 1024; for a players' screen of W × H the kind
    // as the client stretches it there (W wide), or the title screen at W × H.
    const DibBitmap& Preview() const { return preview_; }
    RECT ShownArea() const { return shownArea_; }
    // How long the last full build took, in seconds.
    double LastBuildSeconds() const { return lastBuildSeconds_; }
    // The preview window open at this moment, if any.
    static PreviewWindow* Current();

private:
    void CreateControls();
    void ApplyLanguage();
    // Builds the preview by the run's pipeline and shows it; throws on failure.
    void Build();
    // Builds, and tells the user when it fails.
    void Rebuild();
    void ShowScaled(const DibBitmap& picture);
    void OnDrag(int dx, int dy, bool released);
    void OnCreateClick();
    void UpdateFitControls();
    PictureFit DraggedFit(int dx, int dy) const;
    // A drag's quick canvas, of the shown area's size, from the reduced picture.
    DibBitmap QuickCanvas(const PictureFit& fit) const;
    const PlayersScreen& ChosenScreen() const;
    // The canvas the fit is made onto: the players' screen when one is
    // chosen, else the kind's canvas or the title screen.
    SIZE FitCanvas() const;
    // The shape the preview shows.
    SIZE ShownShape() const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "PreviewWindow"; }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose();
    void OnDestroy();
    void OnWindowGone() override;

    Context context_;
    View view_ = View::Kind;
    std::unique_ptr<ClsSkinner> skin_, releasedSkin_;
    Parts controls_;
    DibBitmap preview_;
    // The working picture reduced once to about the picture area's size, so
    // that a drag redraws at once.
    DibBitmap reduced_;
    std::size_t reducedFrom_ = 0;  // the full picture's width × height it was made from
    RECT shownArea_{};
    PictureFit dragStart_;
    double lastBuildSeconds_ = 0;
};

}  // namespace quorvane
