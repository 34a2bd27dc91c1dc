// FramePanel: a self-drawn container, a frame with a caption and a decorated
// header in nine styles and six colour themes. Windows placed inside it draw
// over its face: labels and option buttons get the face as their
// background, and their commands go on to the panel's parent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/ControlHost.h"
#include "controls/FontDescription.h"
#include "controls/FramePanelLook.h"
#include "platform/PropertyBag.h"
#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

namespace quorvane {

class FramePanel : public Window {
public:
    // A new instance, as placed in a designer: the new-control settings, the
    // caption the host's display name for it.
    FramePanel(HWND parent, int id, std::string name, const std::wstring& displayName, int x, int y, int width,
               int height, ControlHost* host = nullptr);
    // A loaded instance: the settings read from the bag (the caption's
    // default is the control's name).
    FramePanel(HWND parent, int id, std::string name, const PropertyBag& settings, int x, int y, int width,
               int height, ControlHost* host = nullptr);
    ~FramePanel() override;

    void WriteProperties(PropertyBag& bag) const;

    // Raised for every mouse move over the face: button, shift, x, y.
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> MouseMove;

    PanelColour FrameColor() const { return props_.frameColor; }
    void SetFrameColor(ColourValue value);
    PanelColour BackColor() const { return props_.backColor; }
    void SetBackColor(ColourValue value);
    PanelColour FillColor() const { return props_.fillColor; }
    void SetFillColor(ColourValue value);
    PanelColour TextBoxColor() const { return props_.textBoxColor; }
    void SetTextBoxColor(ColourValue value);
    std::int32_t TxtBoxShadow() const { return props_.txtBoxShadow; }
    void SetTxtBoxShadow(std::int32_t value);
    frame_panel::Style Style() const { return props_.style; }
    void SetStyle(frame_panel::Style value);  // applies the style's preset
    bool RoundedCorner() const { return props_.roundedCorner; }
    void SetRoundedCorner(bool value);
    bool Enabled() const { return props_.enabled; }
    void SetEnabled(bool value);  // and every control inside
    bool RoundedCornerTxtBox() const { return props_.roundedCornerTxtBox; }
    void SetRoundedCornerTxtBox(bool value);
    const std::wstring& Caption() const { return props_.caption; }
    void SetCaption(const std::wstring& value);
    std::int32_t TextBoxHeight() const { return props_.textBoxHeight; }
    void SetTextBoxHeight(std::int32_t value);
    PanelColour TextColor() const { return props_.textColor; }
    void SetTextColor(ColourValue value);
    frame_panel::Alignment Alignment() const { return props_.alignment; }
    void SetAlignment(frame_panel::Alignment value);
    frame_panel::Alignment IconAlignment() const { return props_.iconAlignment; }
    void SetIconAlignment(frame_panel::Alignment value);
    const FontDescription& Font() const { return font_; }
    void SetFont(const FontDescription& value);  // takes its bold, italic, name and size
    std::shared_ptr<const PictureObject> Picture() const { return props_.picture; }
    void SetPicture(std::shared_ptr<const PictureObject> value);
    std::int16_t IconSize() const { return props_.iconSize; }
    void SetIconSize(std::int16_t value);
    frame_panel::ThemeColor ThemeColor() const { return props_.themeColor; }
    void SetThemeColor(frame_panel::ThemeColor value);
    PanelColour ColorFrom() const { return props_.colorFrom; }
    void SetColorFrom(ColourValue value);
    PanelColour ColorTo() const { return props_.colorTo; }
    void SetColorTo(ColourValue value);
    frame_panel::HeaderStyle HeaderStyle() const { return props_.headerStyle; }
    void SetHeaderStyle(frame_panel::HeaderStyle value);
    frame_panel::GradientHeaderStyle GradientHeaderStyle() const { return props_.gradientHeaderStyle; }
    void SetGradientHeaderStyle(frame_panel::GradientHeaderStyle value);
    const std::string& Name() const { return name_; }

    // For tests and tools: the face as last drawn, the theme colours in
    // effect, and how many redraws there were.
    const Canvas& Face() const { return canvas_; }
    const FramePanelWorking& Working() const { return working_; }
    int Redraws() const { return redraws_; }

private:
    FramePanel(HWND parent, int id, std::string name, int x, int y, int width, int height, ControlHost* host);
    FramePanelProperties StoredDefaults() const;
    void ReadProperties(const PropertyBag& bag);
    void ComputeDisabledSet();
    void Redraw();
    void Notify(const char* key);
    template <class T>
    void Change(T FramePanelProperties::*member, const T& value);
    void SetColour(PanelColour FramePanelProperties::*member, ColourValue value);
    void EnableContents(bool value);
    ColourValue HostBackColor() const;
    FontDescription AmbientFont() const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "FramePanel"; }
    LRESULT OnPaint();
    LRESULT OnSize();
    LRESULT OnEnable(bool enabled);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnChildBackground(HDC dc, HWND child);

    std::string name_;
    ControlHost* host_;
    FramePanelProperties props_;
    FramePanelWorking working_;
    FontDescription font_;
    gdi::Font gdiFont_;
    Canvas canvas_{1, 1};
    gdi::Brush faceBrush_;  // the face as a pattern, for what is placed on it
    int redraws_ = 0;
    bool roundedRegion_ = false;
    SIZE regionSize_{-1, -1};
};

}  // namespace quorvane
