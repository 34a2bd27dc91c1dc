// Form1, the main window: three numbered panels lead the user through the
// job (pick a picture, choose an interface kind, create the game files),
// with the language flags, the About and Exit icons and their tips, and the
// links to the examples. Its frame and background come from the skin.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Captions.h"
#include "app/WindowBuilderServices.h"
#include "controls/Class1.h"
#include "controls/FramePanel.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "controls/ShapeButton.h"
#include "generate/InterfaceBuilder.h"
#include "platform/win32/Window.h"
#include "skin/ClsSkinner.h"

namespace quorvane {

class Form3;
class PreviewWindow;
class TexturesWindow;

class Form1 : public Window {
public:
    // Opens the window hidden, runs its start-up and leaves it to Show.
    Form1(std::filesystem::path programFolder, Form3& examples);
    ~Form1() override;

    // Shows the window centred on the screen.
    void Show();

    std::int16_t Language() const { return language_; }
    // 0 Spanish, 1 English, then every caption anew.
    void SetLanguage(std::int16_t language);
    void ApplyLanguage();

    // The window's controls, owned here and handed out for tests and tools.
    // The file box and the option buttons are plain windows of the panels,
    // destroyed with them.
    struct Parts {
        std::array<std::unique_ptr<PictureBox>, 7> images;  // Image1 to Image6 by number; [0] and [2] unused
        std::array<std::unique_ptr<FramePanel>, 3> framePanels;  // FramePanel1 to FramePanel3
        std::unique_ptr<ShapeButton> btonBuscar, btonMake;
        HWND txtFile = nullptr;
        std::array<HWND, 5> options{};                   // Option1 to Option5
        std::array<std::unique_ptr<Label>, 14> labels;  // Label1 to Label13 by number; [0] unused
        std::unique_ptr<Label> fitStatus;  // the line under the panels
    };
    const Parts& Controls() const { return controls_; }
    // The text a caption of the program's table shows now.
    std::wstring CaptionOf(CaptionTarget target) const;
    const Class1& Tip() const { return *tip_; }
    bool TipShown() const { return tipShown_; }
    const std::filesystem::path& WorkImagePath() const { return workImagePath_; }
    const ClsSkinner* Skin() const { return skin_.get(); }
    std::wstring FileText() const;
    // The tips' titles and texts (CaptionOf reads them).
    struct TipTexts {
        std::wstring aboutTitle, aboutText, exitTitle, exitText;
    };
    // Whether the window shows the wait cursor (a picture being taken, a run
    // between its folder and its message).
    bool Working() const { return services_.Working(); }
    // The builder the window drives; tests make its steps fail through it.
    InterfaceBuilder& Builder() { return *builder_; }
    // The line under the panels that says how the next run fits the picture
    // and which players' screen it is made for.
    const Label* FitStatus() const { return controls_.fitStatus.get(); }
    // The players' screen the runs are made for, chosen in the preview
    // window: an index of PlayersScreens(), 0 (the client's own basis) at start.
    int Screen() const { return screen_; }
    // The preview window while it is open, else null.
    PreviewWindow* Preview() const;
    // The folder the last run wrote into or a restore put back, where the
    // next folder prompt opens.
    const std::filesystem::path& LastFolderWritten() const { return lastFolder_; }
    // The window menu's item that restores a backup (a WM_SYSCOMMAND value).
    static constexpr UINT kRestoreCommand = 0x0100;
    // The window menu's item that opens the Textures window (also Ctrl+T).
    static constexpr UINT kTexturesCommand = 0x0110;
    // The Textures window while it is open, else null.
    TexturesWindow* Textures() const;
    // The folder last opened in the Textures window, where its prompt opens.
    const std::filesystem::path& LastTexturesFolder() const { return lastTexturesFolder_; }
    // Opens the Textures window, on `folder` when one is given.
    void OpenTextures(const std::filesystem::path& folder = {});

private:
    void CreateControls();
    void StartUp();
    void SetCaptionOf(CaptionTarget target, const wchar_t* text);

    // Event handlers.
    void OnSearchClick();
    void OnMakeClick();
    // The picture the file box names, made the working image when it is
    // another; false (and the user told why) when there is none.
    bool TakePictureFromBox();
    void OnPreviewClick();
    void ShowFitStatus();
    void RunEnded(const RunReport& report);
    void SetLastFolder(const std::filesystem::path& folder);
    // Puts back the most recent backup of a folder the user picks, after
    // asking; `owner` owns the prompt and the messages.
    void RestoreBackup(HWND owner);
    void SelectOption(int index);
    void ShowExample(int example);
    void ShowAbout();
    void StartTip(bool about);
    void EndTip();
    // Returns whether the working image was made from `picture`;
    // `refusalChecked`: the file was looked at already (PictureRefusal).
    bool ChoosePicture(const std::filesystem::path& picture, bool refusalChecked = false);
    std::string WorkingFolderProblem() const;
    void ShowPath(const std::filesystem::path& picture);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "Form1"; }
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnDropFiles(HDROP drop);
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorStatic(HDC dc, HWND control);
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnNextDlgCtl(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    std::filesystem::path programFolder_;
    Form3& examples_;
    std::int16_t language_ = 1;
    std::filesystem::path workImagePath_;
    std::unique_ptr<ClsSkinner> skin_, releasedSkin_;
    std::unique_ptr<Class1> tip_;
    bool tipShown_ = false;
    TipTexts tipTexts_;

    WindowBuilderServices services_{nullptr};
    std::unique_ptr<InterfaceBuilder> builder_;

    Parts controls_;
    int screen_ = 0;
    // What the fit line sits on as a brush: the skin's client background, or
    // the window's plain one without a skin.
    gdi::Brush skinBrush_;
    std::unique_ptr<PreviewWindow> preview_;
    std::unique_ptr<TexturesWindow> textures_;
    std::filesystem::path lastFolder_, lastTexturesFolder_;
    HWND focusBeforeInactive_ = nullptr;
};

}  // namespace quorvane
