// PictureBox: a picture stretched over the whole window, its transparent
// parts showing what lies behind it. What lies behind comes from a
// background painter when one is given (a skinned window's client tile),
// else from the parent's WM_CTLCOLORSTATIC brush. A clickable picture shows
// the given cursor and raises Click; MouseMove is raised for every move. One
// that takes the focus shows it as a dotted frame and clicks on Enter or Space.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "controls/PictureObject.h"
#include "controls/ClickTarget.h"
#include "platform/win32/Window.h"

namespace quorvane {

class PictureBox : public Window {
public:
    // Paints the parent's background over `area` (parent coordinates) into a
    // DC whose origin is the parent's.
    using BackgroundPainter = std::function<void(HDC dc, const RECT& area)>;

    PictureBox(HWND parent, std::string name, int x, int y, int width, int height,
               std::shared_ptr<const PictureObject> picture, BackgroundPainter background = {},
               bool visible = true);
    ~PictureBox() override;

    const std::shared_ptr<const PictureObject>& Picture() const { return picture_; }
    void SetPicture(std::shared_ptr<const PictureObject> picture);
    const std::string& Name() const { return name_; }
    void SetMouseCursor(HCURSOR cursor) { clicks_.SetCursor(cursor); }
    // In its window's Tab order (`tabStop`) or reached by the arrow keys
    // within its group, as a button is.
    void SetTakesFocus(bool tabStop = true) { clicks_.TakeFocus(hwnd(), tabStop); }
    // Whether the dotted frame of the keyboard focus shows.
    bool FocusCue() const { return focusCue_; }

    std::function<void()> Click;
    std::function<void()> MouseMove;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "PictureBox"; }
    LRESULT OnPaint();
    void SetFocusCue(bool shown);

    std::string name_;
    std::shared_ptr<const PictureObject> picture_;
    BackgroundPainter background_;
    ClickTarget clicks_;
    bool focusCue_ = false;
};

}  // namespace quorvane
