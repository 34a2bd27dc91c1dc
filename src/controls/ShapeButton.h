// ShapeButton: a self-drawn push or toggle button in one of eleven shapes,
// eight styles and eight colour themes, with a picture, a caption with
// effects, hover, pressed and focus feedback and an optional drop-down
// marker. The face is drawn by PaintShapeButton into the control's canvas;
// this class holds the settings, handles input, raises the events and
// keeps the settings in a property bag.
#pragma once

#include <windows.h>
#include <oleidl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/ControlHost.h"
#include "controls/FontDescription.h"
#include "controls/ShapeButtonLook.h"
#include "platform/PropertyBag.h"
#include "platform/win32/Canvas.h"
#include "platform/win32/Window.h"

namespace quorvane {

class ButtonDropTarget;

// Mouse buttons (1 left, 2 right, 4 middle) and shift states (1 Shift,
// 2 Ctrl, 4 Alt) as the events report them; X and Y in pixels.
struct ShapeButtonEvents {
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(std::int16_t& keyCode, std::int16_t shift)> KeyDown;
    std::function<void(std::int16_t& keyAscii)> KeyPress;
    std::function<void(std::int16_t& keyCode, std::int16_t shift)> KeyUp;
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> MouseDown;
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> MouseMove;
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> MouseUp;
    // Drag and drop, while the control is a drop target (SetDropTarget).
    // OLEDragOver's state: 0 entering, 1 leaving, 2 moving over.
    std::function<void(IDataObject* data, std::int32_t& effect, std::int16_t button, std::int16_t shift, float x,
                       float y)>
        OLEDragDrop;
    std::function<void(IDataObject* data, std::int32_t& effect, std::int16_t button, std::int16_t shift, float x,
                       float y, std::int16_t state)>
        OLEDragOver;
    // Raised only while the control itself is the source of a drag, which it
    // never starts on its own.
    std::function<void(std::int32_t effect)> OLECompleteDrag;
    std::function<void(std::int32_t effect, bool& defaultCursors)> OLEGiveFeedback;
    std::function<void(IDataObject* data, std::int16_t& dataFormat)> OLESetData;
    std::function<void(IDataObject* data, std::int32_t& allowedEffects)> OLEStartDrag;
};

class ShapeButton : public Window {
public:
    // A new instance, as placed in a designer: 80 x 33 pixels, every setting
    // at its default, the font "Tahoma" and the caption the host's display
    // name for it.
    ShapeButton(HWND parent, int id, std::string name, const std::wstring& displayName, int x, int y,
                ControlHost* host = nullptr);
    // A loaded instance: the settings read from the bag (absent keys take
    // their defaults; the caption's default is the control's name).
    ShapeButton(HWND parent, int id, std::string name, const PropertyBag& settings, int x, int y, int width,
                int height, ControlHost* host = nullptr);
    ~ShapeButton() override;

    // Writes every setting that differs from its default.
    void WriteProperties(PropertyBag& bag) const;

    ShapeButtonEvents events;

    shape_button::ButtonShape ButtonShape() const { return props_.buttonShape; }
    void SetButtonShape(shape_button::ButtonShape value);
    shape_button::ButtonStyle ButtonStyle() const { return props_.buttonStyle; }
    void SetButtonStyle(shape_button::ButtonStyle value);  // applies the style's colour preset
    shape_button::ButtonStyleColors ButtonStyleColors() const { return props_.buttonStyleColors; }
    void SetButtonStyleColors(shape_button::ButtonStyleColors value);
    shape_button::ButtonTheme ButtonTheme() const { return props_.buttonTheme; }
    void SetButtonTheme(shape_button::ButtonTheme value);  // applies the theme's colour preset
    shape_button::ButtonType ButtonType() const { return props_.buttonType; }
    void SetButtonType(shape_button::ButtonType value);
    shape_button::Alignment CaptionAlignment() const { return props_.captionAlignment; }
    void SetCaptionAlignment(shape_button::Alignment value);
    shape_button::CaptionEffect CaptionEffect() const { return props_.captionEffect; }
    void SetCaptionEffect(shape_button::CaptionEffect value);
    shape_button::CaptionStyle CaptionStyle() const { return props_.captionStyle; }
    void SetCaptionStyle(shape_button::CaptionStyle value);
    shape_button::DropDown DropDown() const { return props_.dropDown; }
    void SetDropDown(shape_button::DropDown value);
    shape_button::Alignment PictureAlignment() const { return props_.pictureAlignment; }
    void SetPictureAlignment(shape_button::Alignment value);
    ColourValue BackColor() const { return props_.backColor; }
    void SetBackColor(ColourValue value);
    ColourValue BackColorPressed() const { return props_.backColorPressed; }
    void SetBackColorPressed(ColourValue value);
    ColourValue BackColorHover() const { return props_.backColorHover; }
    void SetBackColorHover(ColourValue value);
    ColourValue BorderColor() const { return props_.borderColor; }
    void SetBorderColor(ColourValue value);
    ColourValue BorderColorPressed() const { return props_.borderColorPressed; }
    void SetBorderColorPressed(ColourValue value);
    ColourValue BorderColorHover() const { return props_.borderColorHover; }
    void SetBorderColorHover(ColourValue value);
    ColourValue ForeColor() const { return props_.foreColor; }
    void SetForeColor(ColourValue value);
    ColourValue ForeColorPressed() const { return props_.foreColorPressed; }
    void SetForeColorPressed(ColourValue value);
    ColourValue ForeColorHover() const { return props_.foreColorHover; }
    void SetForeColorHover(ColourValue value);
    ColourValue EffectColor() const { return props_.effectColor; }
    void SetEffectColor(ColourValue value);
    const std::wstring& Caption() const { return props_.caption; }
    void SetCaption(const std::wstring& value);
    bool FocusRect() const { return props_.focusRect; }
    void SetFocusRect(bool value);
    bool Value() const { return props_.value; }
    void SetValue(bool value);
    bool HandPointer() const { return props_.handPointer; }
    void SetHandPointer(bool value);
    std::shared_ptr<const PictureObject> Picture() const { return props_.picture; }
    void SetPicture(std::shared_ptr<const PictureObject> value);
    bool PictureGray() const { return props_.pictureGray; }
    void SetPictureGray(bool value);
    bool Enabled() const { return surface_.enabled; }
    void SetEnabled(bool value);
    const FontDescription& Font() const { return font_; }
    void SetFont(const FontDescription& value);
    std::shared_ptr<const PictureObject> MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(std::shared_ptr<const PictureObject> value);
    std::int16_t MousePointer() const { return mousePointer_; }
    void SetMousePointer(std::int16_t value);
    HDC hDC() const { return canvas_.dc(); }
    HWND hWnd() const { return hwnd(); }
    const std::string& Name() const { return name_; }

    // Presents the face again without redrawing it.
    void Refresh();
    // Accepts drops (the OLEDrag... events) or stops accepting them.
    bool SetDropTarget(bool accept);

    // For tests and tools: the input state and the face as last drawn.
    const ShapeButtonState& State() const { return state_; }
    const Canvas& Face() const { return canvas_; }
    IDropTarget* DropTarget() const;  // null unless accepting drops

private:
    friend class ButtonDropTarget;

    ShapeButton(HWND parent, int id, std::string name, int x, int y, int width, int height, ControlHost* host);
    ShapeButtonProperties StoredDefaults() const;
    void ReadProperties(const PropertyBag& bag);
    template <class T>
    void Change(T ShapeButtonProperties::*member, const T& value);
    void Repaint();
    void PaintBackdrop();

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "ShapeButton"; }
    LRESULT OnPaint();
    LRESULT OnMouseDown(std::int16_t button, WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseUp(std::int16_t button, WPARAM wParam, LPARAM lParam);
    LRESULT OnDoubleClick();
    bool OnFace(POINT at) const;
    LRESULT OnFocus(bool gained);
    LRESULT OnGetDlgCode(const MSG* message);
    LRESULT OnKeyDown(WPARAM key, bool pressesFace);
    LRESULT OnChar(WPARAM character);
    LRESULT OnKeyUp(WPARAM key);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureChanged();

    std::string name_;
    ControlHost* host_;
    ShapeButtonProperties props_;
    ShapeButtonState state_;
    ShapeButtonSurface surface_;
    FontDescription font_;
    gdi::Font gdiFont_;
    std::shared_ptr<const PictureObject> mouseIcon_;
    std::int16_t mousePointer_ = 0;
    Canvas canvas_{1, 1};
    std::optional<Canvas> backdrop_;
    std::int16_t buttonsDown_ = 0;  // pressed on this control, for Click
    struct RegionKey {
        shape_button::ButtonShape shape{-1};
        int width = 0, height = 0;
        bool operator==(const RegionKey&) const = default;
    } regionKey_;  // what the window's region was last made for
    bool repainting_ = false;
    ButtonDropTarget* dropTarget_ = nullptr;
};

}  // namespace quorvane
