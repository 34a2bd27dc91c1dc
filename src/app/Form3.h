// Form3, the Examples window: a finished example of one interface kind,
// borderless and modeless. There is one; asking for another example updates
// it in place and brings it forward. It keeps the program running after the
// main window has closed, until it is closed too.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "platform/win32/Window.h"

namespace quorvane {

class Form3 : public Window {
public:
    Form3() = default;
    ~Form3() override;

    // 0 Headboard, 1 Loading 1, 2 Loading 2, 3 Footer, 4 Load; the caption
    // in Spanish for language 0, else English. Opens the window if needed.
    void ShowExample(int example, int language);
    void Close();

    // For tests and tools: the pictures in the order of the examples
    // (ImgCabecera, ImgLoading1, ImgLoading2, ImgPie, Image1), the caption
    // and the close icon; null while the window is closed.
    std::array<PictureBox*, 5> Pictures() const;
    const Label* Caption() const { return label1_.get(); }
    const PictureBox* CloseIcon() const { return image3_.get(); }

private:
    void Open();
    void BuildControls(const std::array<std::shared_ptr<const PictureObject>, 5>& shown,
                       const std::shared_ptr<const PictureObject>& closeIcon);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "Form3"; }
    void OnWindowGone() override;

    std::array<std::unique_ptr<PictureBox>, 5> pictures_;
    std::unique_ptr<Label> label1_;
    std::unique_ptr<PictureBox> image3_;
    bool counted_ = false;  // counted among the program's open windows
};

}  // namespace quorvane
