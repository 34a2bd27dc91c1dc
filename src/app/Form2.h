// Form2, the About window: the product's credits and its links to the
// maker's site, the sponsor and the donation page. Modal over the main
// window, its frame skinned, its client plain white.
#pragma once

#include <windows.h>

#include <array>
#include <filesystem>
#include <memory>

#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "platform/win32/Window.h"
#include "skin/ClsSkinner.h"

namespace quorvane {

class Form2 : public Window {
public:
    Form2(const std::filesystem::path& programFolder, HWND owner);
    ~Form2() override;

    // Shows the window centred on its owner and returns when it has closed;
    // the owner takes no input meanwhile.
    void ShowModal();
    // Closes the window (its close icon does this).
    void Close();

    // The window's controls, owned here and handed out for tests and tools.
    struct Parts {
        std::array<std::unique_ptr<Label>, 15> labels;  // Label1 to Label14 by number; [0] unused
        std::unique_ptr<PictureBox> image1, image3, image4, image5;
    };
    const Parts& Controls() const { return controls_; }
    const ClsSkinner* Skin() const { return skin_.get(); }
    // The About window open at this moment, if any.
    static Form2* Current();

private:
    void CreateControls();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "Form2"; }
    void OnDestroy();

    HWND owner_;
    std::unique_ptr<ClsSkinner> skin_, releasedSkin_;
    Parts controls_;
};

}  // namespace quorvane
