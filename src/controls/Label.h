// Label: a line or two of text drawn over whatever its parent shows behind
// it (the parent's WM_CTLCOLORSTATIC brush, so a frame panel's face or a
// window's plain background shows through), in its own font and colour. It
// sizes itself to its text unless given a size, and a clickable label shows
// the given cursor and raises Click.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "controls/FontDescription.h"
#include "platform/win32/Gdi.h"
#include "controls/ClickTarget.h"
#include "platform/win32/Window.h"

namespace quorvane {

class Canvas;

class Label : public Window {
public:
    // `width` and `height` 0: the size of the text.
    Label(HWND parent, std::string name, int x, int y, const std::wstring& caption, const FontDescription& font,
          COLORREF foreColor, int width = 0, int height = 0);
    ~Label() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& value);
    COLORREF ForeColor() const { return foreColor_; }
    void SetForeColor(COLORREF value);
    const std::string& Name() const { return name_; }
    // A dotted frame around the label, for a control without a face of its
    // own that shows the keyboard focus here (an option button without text).
    bool FocusCue() const { return focusCue_; }
    void SetFocusCue(bool shown);
    // The cursor over the label; null leaves the arrow.
    void SetMouseCursor(HCURSOR cursor) { clicks_.SetCursor(cursor); }
    // A clickable label that takes the focus, as a link does: in its
    // window's Tab order (`tabStop`) or reached by the arrow keys within its
    // group. The focus shows as its dotted frame, and Enter or Space gives
    // its Click.
    void SetTakesFocus(bool tabStop = true);

    std::function<void()> Click;

private:
    void Fit();
    RECT AreaInParent() const;
    void RepaintArea(const RECT& area) const;
    void DrawCaption(HDC dc, int x, int y) const;
    void DrawFocusCue(Canvas& canvas, const RECT& area) const;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "Label"; }
    LRESULT OnPaint();

    std::string name_;
    std::wstring caption_;
    gdi::Font font_;
    COLORREF foreColor_;
    bool autoSize_;
    bool focusCue_ = false;
    ClickTarget clicks_;
};

}  // namespace quorvane
