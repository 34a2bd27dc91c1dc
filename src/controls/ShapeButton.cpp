/*
 * Implements the shape button's window: its class and creation, its stored settings, its drawing
 * and its mouse and keyboard handling. Settings pass through the kProperties table, then Enabled,
 * Font, MouseIcon and MousePointer are handled by hand in the same order for reading and writing.
 * Every setter stores its value, tells the host the key and calls Repaint. Repaint sizes the
 * window to the shape, draws the face into canvas_, sets the window region and redraws. WM_PAINT
 * only copies canvas_ to the screen. Messages update state_ and buttonsDown_, fire the events, and
 * a left release on the face makes a Click.
 */
#include "controls/ShapeButton.h"

#include <windowsx.h>

#include <stdexcept>

#include "controls/ButtonDropTarget.h"
#include "controls/MouseState.h"
#include "controls/ShapeButtonPainter.h"
#include "controls/PropertyTable.h"
#include "platform/win32/Text.h"

namespace quorvane {
using namespace shape_button;
namespace {

constexpr wchar_t kClassName[] = L"QuorvaneShapeButton";
constexpr int kNewWidth = 80, kNewHeight = 33;  // 1200 x 500 twips

// The back, pressed and hover colours that SetButtonStyle copies into the properties.
struct ColourPreset {
    ColourValue back, pressed, hover;
};

// The colours that setting ButtonStyle brings with it.
std::optional<ColourPreset> StylePreset(ButtonStyle style) {
    // Each listed style returns a preset. A value not listed falls out of the switch.
    switch (style) {
    case ButtonStyle::kRaised3D:
    case ButtonStyle::kFlatHighlight:
    case ButtonStyle::kHoverEdge: return ColourPreset{kSystemButtonFace, kSystemButtonFace, kSystemButtonFace};
    case ButtonStyle::kEtched: return ColourPreset{kSystemButtonFace, 0x999999, kSystemButtonFace};
    case ButtonStyle::kHoverGradient: return ColourPreset{kSystemButtonFace, 0xAF8C80, 0xB6A59F};
    case ButtonStyle::kWarmEdge: return ColourPreset{0xD2DEDD, 0xFFFFFF, 0xFFFFFF};
    case ButtonStyle::kGlass: return ColourPreset{0xD8D8D8, 0xEFCE92, 0xF7DBA5};
    case ButtonStyle::kWhiteFade: return ColourPreset{kSystemDesktop, kSystemDesktop, kSystemDesktop};
    }
    return std::nullopt;  // a stored value out of range brings no colours
}

// The colours SetButtonTheme copies in. The single border colour goes to the normal, pressed and
// hover borders alike.
struct ThemePreset {
    ColourValue back, pressed, hover, border;
};

// kNone breaks out to nullopt like an unlisted value, so choosing no theme leaves the current
// colours as they are.
std::optional<ThemePreset> ThemeColours(ButtonTheme theme) {
    switch (theme) {
    case ButtonTheme::kBlue: return ThemePreset{0xF1B39A, 0xFAE6DD, 0xFDF7F4, 0xF1B39A};
    case ButtonTheme::kOlive: return ThemePreset{0x3DB4A2, 0xB8E7E0, 0xDFF4F2, 0x3DB4A2};
    case ButtonTheme::kSlate: return ThemePreset{0xB5A09D, 0xECE7E6, 0xF7F5F4, 0xB5A09D};
    case ButtonTheme::kKhaki: return ThemePreset{0xABC2C2, 0xE6EDEE, 0xF2F8F8, 0xABC2C2};
    case ButtonTheme::kAmber: return ThemePreset{0x02C5F5, 0xAFEFFE, 0xE2F9FF, 0x02C5F5};
    case ButtonTheme::kRed: return ThemePreset{0x26368B, 0x425CEE, 0x4763FF, 0x0000FF};
    case ButtonTheme::kGreen: return ThemePreset{0x578B2E, 0x80CD43, 0x9FFF54, 0x00FF00};
    case ButtonTheme::kNavy: return ThemePreset{0x8B4027, 0xCD5F3A, 0xFF7648, 0xFF0000};
    case ButtonTheme::kNone: break;
    }
    return std::nullopt;  // none, or a stored value out of range
}

// The system cursors behind the MousePointer values 1 to 15.
HCURSOR StandardCursor(std::int16_t pointer) {
    // Sixteen entries indexed directly by the pointer value, so 0 and 1 both give the arrow and 15
    // is the last valid index.
    static const LPCWSTR ids[] = {IDC_ARROW,  IDC_ARROW,    IDC_CROSS,  IDC_IBEAM,  IDC_ICON,
                                  IDC_SIZE,   IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE,
                                  IDC_UPARROW, IDC_WAIT,    IDC_NO,     IDC_APPSTARTING, IDC_HELP, IDC_SIZEALL};
    // Keeps the index inside the table: -1 or 99, for example, gets the arrow.
    if (pointer < 0 || pointer > 15) return LoadCursorW(nullptr, IDC_ARROW);
    return LoadCursorW(nullptr, ids[pointer]);
}

}  // namespace

// ---- Life ----------------------------------------------------------------

ShapeButton::ShapeButton(HWND parent, int id, std::string name, int x, int y, int width, int height,
                         ControlHost* host)
    : name_(std::move(name)), host_(host) {
    // CS_DBLCLKS makes the system send the WM_xBUTTONDBLCLK messages that HandleMessage routes.
    RegisterWindowClass(kClassName, CS_DBLCLKS, nullptr);
    // A child window carries its control ID in the HMENU argument.
    Create(kClassName, 0, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, x, y, width, height, parent,
           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

// A new control: default size, the display name as caption, and a default FontDescription rather
// than the host's ambient font.
ShapeButton::ShapeButton(HWND parent, int id, std::string name, const std::wstring& displayName, int x, int y,
                         ControlHost* host)
    : ShapeButton(parent, id, std::move(name), x, y, kNewWidth, kNewHeight, host) {
    props_.caption = displayName;
    font_ = FontDescription{};  // "Tahoma"
    // Set directly rather than through SetFont, so the host is not told and a failed font is not
    // checked here. surface_.font borrows the handle that gdiFont_ owns.
    gdiFont_ = font_.Create();
    surface_.font = gdiFont_.get();
    // The first paint, once the caption and font are in place.
    Repaint();
}

// The window is created first by the delegated constructor, because ReadProperties enables the
// window and repaints it.
ShapeButton::ShapeButton(HWND parent, int id, std::string name, const PropertyBag& settings, int x, int y,
                         int width, int height, ControlHost* host)
    : ShapeButton(parent, id, std::move(name), x, y, width, height, host) {
    ReadProperties(settings);
}

// Revokes the drop target while the window still exists. WM_DESTROY does the same, and the second
// call returns early because dropTarget_ is then null.
ShapeButton::~ShapeButton() {
    SetDropTarget(false);
    Destroy();
}

// ---- Settings --------------------------------------------------------------

namespace {

using P = ShapeButtonProperties;
// The stored properties kept in the property struct, in the stored order;
// Enabled, Font, MouseIcon and MousePointer follow them.
const PropertyRow<P> kProperties[] = {
    {"ButtonShape", Stored::Enumeration, Enumeration<&P::buttonShape>()},
    {"ButtonStyle", Stored::Enumeration, Enumeration<&P::buttonStyle>()},
    {"ButtonStyleColors", Stored::Enumeration, Enumeration<&P::buttonStyleColors>()},
    {"ButtonTheme", Stored::Enumeration, Enumeration<&P::buttonTheme>()},
    {"ButtonType", Stored::Enumeration, Enumeration<&P::buttonType>()},
    {"CaptionAlignment", Stored::Enumeration, Enumeration<&P::captionAlignment>()},
    {"CaptionEffect", Stored::Enumeration, Enumeration<&P::captionEffect>()},
    {"CaptionStyle", Stored::Enumeration, Enumeration<&P::captionStyle>()},
    {"DropDown", Stored::Enumeration, Enumeration<&P::dropDown>()},
    {"PictureAlignment", Stored::Enumeration, Enumeration<&P::pictureAlignment>()},
    {"BackColor", Stored::Colour, &P::backColor},
    {"BackColorPressed", Stored::Colour, &P::backColorPressed},
    {"BackColorHover", Stored::Colour, &P::backColorHover},
    {"BorderColor", Stored::Colour, &P::borderColor},
    {"BorderColorPressed", Stored::Colour, &P::borderColorPressed},
    {"BorderColorHover", Stored::Colour, &P::borderColorHover},
    {"ForeColor", Stored::Colour, &P::foreColor},
    {"ForeColorPressed", Stored::Colour, &P::foreColorPressed},
    {"ForeColorHover", Stored::Colour, &P::foreColorHover},
    {"EffectColor", Stored::Colour, &P::effectColor},
    {"Caption", Stored::Text, &P::caption},
    {"FocusRect", Stored::Boolean, &P::focusRect},
    {"Value", Stored::Boolean, &P::value},
    {"HandPointer", Stored::Boolean, &P::handPointer},
    {"Picture", Stored::Picture, &P::picture},
    {"PictureGray", Stored::Boolean, &P::pictureGray},
};

// The table has no rows of kind Own, so this callback never runs. The four properties outside the
// table are read and written by hand.
void NoOwnRows(const PropertyRow<P>&) {}

}  // namespace

// The struct's defaults, with the control's name as the caption.
ShapeButtonProperties ShapeButton::StoredDefaults() const {
    // The caption's default is the control's name. A caption equal to the name is not written, and
    // a bag without Caption reads back the name.
    ShapeButtonProperties defaults;
    defaults.caption = WideFromUtf8(name_);
    return defaults;
}

void ShapeButton::ReadProperties(const PropertyBag& bag) {
    // Table rows first, then the hand-read properties in the same order WriteProperties uses.
    ReadPropertyTable<P>(kProperties, bag, StoredDefaults(), props_, NoOwnRows);
    surface_.enabled = bag.ReadBoolean("Enabled", true);
    EnableWindow(hwnd(), surface_.enabled);
    // With no host, a default ControlHost supplies the ambient font.
    const FontDescription ambient = host_ ? host_->AmbientFont() : ControlHost{}.AmbientFont();
    std::optional<FontDescription> font;
    // WriteProperties leaves out a font equal to the ambient one, so a missing Font key means the
    // ambient font.
    if (auto record = bag.ReadFont("Font")) font = FontDescription::FromRecord(*record);
    // SetFont throws when the font cannot be created. It also notifies the host and repaints while
    // reading.
    SetFont(font.value_or(ambient));
    // FromFile throws PictureError on bytes that are no picture, and the throw leaves
    // ReadProperties. Without a stored icon, the current icon stays.
    if (auto icon = bag.ReadPicture("MouseIcon")) SetMouseIcon(PictureObject::FromFile(*icon));
    // The stored integer is truncated to 16 bits.
    mousePointer_ = static_cast<std::int16_t>(bag.ReadInteger("MousePointer", 0));
}

// Writes only values that differ from their defaults: Enabled only when false, Font only when not
// the ambient font, MouseIcon only when set, MousePointer only when not 0.
void ShapeButton::WriteProperties(PropertyBag& bag) const {
    WritePropertyTable<P>(kProperties, bag, StoredDefaults(), props_, NoOwnRows);
    if (!surface_.enabled) bag.WriteBoolean("Enabled", false);
    const FontDescription ambient = host_ ? host_->AmbientFont() : ControlHost{}.AmbientFont();
    if (!(font_ == ambient)) bag.WriteFont("Font", font_.ToRecord());
    if (mouseIcon_) bag.WritePicture("MouseIcon", mouseIcon_->FileBytes());
    if (mousePointer_ != 0) bag.WriteInteger("MousePointer", mousePointer_);
}

// A plain setter: store, tell the host, repaint.
template <class T>
void ShapeButton::Change(T ShapeButtonProperties::*member, const T& value) {
    // KeyOf finds the key by the member pointer. For example, SetForeColor reports "ForeColor". A
    // member missing from the table asserts and reports "".
    props_.*member = value;
    if (host_) host_->PropertyChanged(KeyOf<P>(kProperties, member));
    Repaint();
}

void ShapeButton::SetButtonShape(shape_button::ButtonShape value) { Change(&P::buttonShape, value); }
// Not a plain Change, because the preset also overwrites the back colours. The host is told only
// of ButtonStyle, not of the colours replaced with it.
void ShapeButton::SetButtonStyle(shape_button::ButtonStyle value) {
    props_.buttonStyle = value;
    if (host_) host_->PropertyChanged(KeyOf<P>(kProperties, &P::buttonStyle));
    // A value with no preset is still stored, but the colours stay as they were.
    if (const auto preset = StylePreset(value)) {
        props_.backColor = preset->back;
        props_.backColorPressed = preset->pressed;
        props_.backColorHover = preset->hover;
        // Etched switches the colour mode to solid and WarmEdge to a vertical gradient, unless the
        // mode is transparent, which both keep.
        if (value == ButtonStyle::kEtched && props_.buttonStyleColors != ButtonStyleColors::kTransparent)
            props_.buttonStyleColors = ButtonStyleColors::kSolid;
        if (value == ButtonStyle::kWarmEdge && props_.buttonStyleColors != ButtonStyleColors::kTransparent)
            props_.buttonStyleColors = ButtonStyleColors::kVerticalGradient;
    }
    Repaint();
}
void ShapeButton::SetButtonStyleColors(shape_button::ButtonStyleColors value) { Change(&P::buttonStyleColors, value); }
// Like SetButtonStyle: only ButtonTheme is reported to the host, although the back and border
// colours change with it.
void ShapeButton::SetButtonTheme(shape_button::ButtonTheme value) {
    props_.buttonTheme = value;
    if (host_) host_->PropertyChanged(KeyOf<P>(kProperties, &P::buttonTheme));
    if (const auto preset = ThemeColours(value)) {
        props_.backColor = preset->back;
        props_.backColorPressed = preset->pressed;
        props_.backColorHover = preset->hover;
        props_.borderColor = props_.borderColorPressed = props_.borderColorHover = preset->border;
    }
    Repaint();
}
void ShapeButton::SetButtonType(shape_button::ButtonType value) { Change(&P::buttonType, value); }
void ShapeButton::SetCaptionAlignment(shape_button::Alignment value) { Change(&P::captionAlignment, value); }
void ShapeButton::SetCaptionEffect(shape_button::CaptionEffect value) { Change(&P::captionEffect, value); }
void ShapeButton::SetCaptionStyle(shape_button::CaptionStyle value) { Change(&P::captionStyle, value); }
void ShapeButton::SetDropDown(shape_button::DropDown value) { Change(&P::dropDown, value); }
void ShapeButton::SetPictureAlignment(shape_button::Alignment value) { Change(&P::pictureAlignment, value); }
void ShapeButton::SetBackColor(ColourValue value) { Change(&P::backColor, value); }
void ShapeButton::SetBackColorPressed(ColourValue value) { Change(&P::backColorPressed, value); }
void ShapeButton::SetBackColorHover(ColourValue value) { Change(&P::backColorHover, value); }
void ShapeButton::SetBorderColor(ColourValue value) { Change(&P::borderColor, value); }
void ShapeButton::SetBorderColorPressed(ColourValue value) { Change(&P::borderColorPressed, value); }
void ShapeButton::SetBorderColorHover(ColourValue value) { Change(&P::borderColorHover, value); }
void ShapeButton::SetForeColor(ColourValue value) { Change(&P::foreColor, value); }
void ShapeButton::SetForeColorPressed(ColourValue value) { Change(&P::foreColorPressed, value); }
void ShapeButton::SetForeColorHover(ColourValue value) { Change(&P::foreColorHover, value); }
void ShapeButton::SetEffectColor(ColourValue value) { Change(&P::effectColor, value); }
void ShapeButton::SetCaption(const std::wstring& value) { Change(&P::caption, value); }
void ShapeButton::SetFocusRect(bool value) { Change(&P::focusRect, value); }
void ShapeButton::SetValue(bool value) { Change(&P::value, value); }
void ShapeButton::SetHandPointer(bool value) { Change(&P::handPointer, value); }
void ShapeButton::SetPicture(std::shared_ptr<const PictureObject> value) { Change(&P::picture, value); }
void ShapeButton::SetPictureGray(bool value) { Change(&P::pictureGray, value); }

void ShapeButton::SetEnabled(bool value) {
    surface_.enabled = value;
    EnableWindow(hwnd(), value);
    if (host_) host_->PropertyChanged("Enabled");
    Repaint();
}

// The GDI font is created before anything is assigned, so a failure throws with font_, gdiFont_
// and surface_.font unchanged.
void ShapeButton::SetFont(const FontDescription& value) {
    gdi::Font font = value.Create();
    // An empty handle from Create means the system refused the font.
    if (!font) throw std::runtime_error("the system could not create the font \"" + value.name + "\"");
    font_ = value;
    gdiFont_ = std::move(font);
    surface_.font = gdiFont_.get();
    if (host_) host_->PropertyChanged("Font");
    Repaint();
}

// Takes any picture, or null. OnSetCursor uses it only when the pointer is kCustomPointer and the
// picture has a cursor.
void ShapeButton::SetMouseIcon(std::shared_ptr<const PictureObject> value) {
    mouseIcon_ = std::move(value);
    if (host_) host_->PropertyChanged("MouseIcon");
    Repaint();
}

// Any 16-bit value is kept. StandardCursor gives the arrow for values outside 0 to 15.
void ShapeButton::SetMousePointer(std::int16_t value) {
    mousePointer_ = value;
    if (host_) host_->PropertyChanged("MousePointer");
    Repaint();
}

// ---- Drawing ---------------------------------------------------------------

void ShapeButton::Repaint() {
    // Does nothing before the window exists, or when called again while a paint is under way.
    if (!hwnd() || repainting_) return;
    RECT client{};
    GetClientRect(hwnd(), &client);
    // The shape may require a different size from the client area. If so, the window is resized
    // before anything is drawn.
    const SIZE face = ShapeButtonFaceSize(props_.buttonShape, client.right, client.bottom);
    if (face.cx != client.right || face.cy != client.bottom) {
        // WM_SIZE repaints at the new size.
        SetWindowPos(hwnd(), nullptr, 0, 0, face.cx, face.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(hwnd(), &client);
        // If the resize succeeded, the WM_SIZE it sent has already painted at the new size. If the
        // system kept another size, painting goes on at that size.
        if (client.right == face.cx && client.bottom == face.cy) return;
    }
    repainting_ = true;
    // Clears repainting_ on every exit, exceptions included.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{repainting_};

    if (ShapeButtonWantsHand(props_, state_)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    canvas_.Resize(client.right, client.bottom);
    // A transparent face is drawn over the parent's background. PaintBackdrop creates backdrop_,
    // so it exists whenever it is dereferenced in the next step.
    const bool transparent = props_.buttonStyleColors == ButtonStyleColors::kTransparent;
    if (transparent) PaintBackdrop();
    ShapeButtonPaint painted = PaintShapeButton(canvas_, props_, state_, surface_, transparent ? &*backdrop_ : nullptr);
    // The paint result says whether the window region is to be removed, set or left alone.
    FaceRegion region = ApplyShapeButtonPaint(std::move(painted), props_, state_, surface_);
    // The same shape at the same size gives the same region: giving it again
    // would only make the system recompute the window's shape.
    const RegionKey key{props_.buttonShape, client.right, client.bottom};
    if (region.change == FaceRegion::Remove) {
        // Clears the region only when the shape or size differs from the last one recorded.
        // Recording the key makes repeated removals skip the call.
        if (regionKey_ != key) SetWindowRgn(hwnd(), nullptr, FALSE);
        regionKey_ = key;
    } else if (region.change == FaceRegion::Set && regionKey_ != key) {
        // Once SetWindowRgn succeeds, the system owns the region. On failure the region stays with
        // `region` and the key is not recorded, so the next Repaint tries again.
        if (SetWindowRgn(hwnd(), region.region.get(), TRUE)) {
            region.region.Release();  // the window owns it now
            regionKey_ = key;
        }
    }
    // RDW_UPDATENOW sends WM_PAINT at once, which copies the new canvas_ to the screen.
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// What shows through a transparent face: the parent's background under the
// control, as the parent paints it.
void ShapeButton::PaintBackdrop() {
    // The backdrop always matches the canvas size.
    const int W = canvas_.width(), H = canvas_.height();
    if (!backdrop_) backdrop_.emplace(W, H);
    backdrop_->Resize(W, H);
    HWND parent = GetParent(hwnd());
    // The parent's class background brush. Without a parent or a brush, the button-face system
    // brush is used.
    auto brush = reinterpret_cast<HBRUSH>(parent ? GetClassLongPtrW(parent, GCLP_HBRBACKGROUND) : 0);
    const RECT all{0, 0, W, H};
    // Fill first, so anything the parent does not paint keeps the brush colour.
    FillRect(backdrop_->dc(), &all, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    if (!parent) return;
    POINT origin{0, 0};
    // The control's client origin in parent coordinates. For example, a control at (30, 12) gives
    // a viewport origin of (-30, -12), so the parent's pixel at (30, 12) lands at (0, 0) of the
    // backdrop.
    MapWindowPoints(hwnd(), parent, &origin, 1);
    POINT previous{};
    SetViewportOrgEx(backdrop_->dc(), -origin.x, -origin.y, &previous);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(backdrop_->dc()), PRF_CLIENT | PRF_ERASEBKGND);
    // Restores the origin, so later drawing into the backdrop is not shifted.
    SetViewportOrgEx(backdrop_->dc(), previous.x, previous.y, nullptr);
}

// Shows canvas_ again as it is, without drawing the face anew as Repaint does.
void ShapeButton::Refresh() {
    if (hwnd()) RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

IDropTarget* ShapeButton::DropTarget() const { return dropTarget_; }

// Calling either way twice is harmless: accepting with a target present, or refusing without one,
// just returns true.
bool ShapeButton::SetDropTarget(bool accept) {
    if (!accept) {
        if (!dropTarget_) return true;
        if (hwnd()) RevokeDragDrop(hwnd());  // also on WM_DESTROY, while the window still exists
        // The target is detached from this control, then this control's reference is released.
        dropTarget_->Detach();
        dropTarget_->Release();
        dropTarget_ = nullptr;
        return true;
    }
    if (dropTarget_) return true;
    auto* target = new ButtonDropTarget(this);
    // On failure the new target's reference is dropped, dropTarget_ stays null, and false is
    // returned.
    if (FAILED(RegisterDragDrop(hwnd(), target))) {  // OLE must be initialised on this thread
        target->Release();
        return false;
    }
    dropTarget_ = target;
    return true;
}

// ---- Messages --------------------------------------------------------------

LRESULT ShapeButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: return OnPaint();
    case WM_ERASEBKGND: return 1;  // the face covers everything
    // Copies the ready face into a given DC, as PaintBackdrop asks of the parent.
    case WM_PRINTCLIENT: canvas_.PresentTo(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SIZE: Repaint(); return 0;
    case WM_SHOWWINDOW: Repaint(); return Default(message, wParam, lParam);
    case WM_ENABLE:  // also when a container enables or disables what it holds
        surface_.enabled = wParam != 0;
        Repaint();
        return 0;
    // The button codes 1, 2 and 4 are the bits kept in buttonsDown_.
    case WM_LBUTTONDOWN: return OnMouseDown(1, wParam, lParam);
    case WM_RBUTTONDOWN: return OnMouseDown(2, wParam, lParam);
    case WM_MBUTTONDOWN: return OnMouseDown(4, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(wParam, lParam);
    case WM_LBUTTONUP: return OnMouseUp(1, wParam, lParam);
    case WM_RBUTTONUP: return OnMouseUp(2, wParam, lParam);
    case WM_MBUTTONUP: return OnMouseUp(4, wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnDoubleClick();
    case WM_RBUTTONDBLCLK: return OnMouseDown(2, wParam, lParam);  // only the left button double-clicks
    case WM_MBUTTONDBLCLK: return OnMouseDown(4, wParam, lParam);
    case WM_SETFOCUS: return OnFocus(true);
    case WM_KILLFOCUS: return OnFocus(false);
    // Only a plain key press may press the face. The WM_SYSKEYDOWN path below passes false.
    case WM_KEYDOWN: return OnKeyDown(wParam, true);
    case WM_CHAR: return OnChar(wParam);
    case WM_KEYUP: return OnKeyUp(wParam);
    // With Alt held: the events, then the system's own handling (menus,
    // Alt+F4). Alt+Space is the window menu's: the face is not pressed, or
    // it would stay pressed, its release taken by the menu.
    case WM_SYSKEYDOWN: OnKeyDown(wParam, false); return Default(message, wParam, lParam);
    case WM_SYSKEYUP: OnKeyUp(wParam); return Default(message, wParam, lParam);
    case WM_DESTROY: SetDropTarget(false); return 0;
    case WM_SETCURSOR: return OnSetCursor(wParam, lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged();
    // lParam may carry no message; OnGetDlgCode handles a null pointer.
    case WM_GETDLGCODE: return OnGetDlgCode(reinterpret_cast<const MSG*>(lParam));
    default: return Default(message, wParam, lParam);
    }
}

// No drawing happens here; Repaint has already drawn into canvas_.
LRESULT ShapeButton::OnPaint() {
    const gdi::PaintDc paint(hwnd());
    canvas_.PresentTo(paint.get());
    return 0;
}

// Takes the focus and captures the mouse, so the release arrives here even outside the control.
// The button's bit is recorded for OnMouseUp's click test.
LRESULT ShapeButton::OnMouseDown(std::int16_t button, WPARAM wParam, LPARAM lParam) {
    if (GetFocus() != hwnd()) SetFocus(hwnd());
    SetCapture(hwnd());
    buttonsDown_ |= button;
    state_.pressed = true;
    Repaint();
    if (events.MouseDown)
        events.MouseDown(button, ShiftState(), static_cast<float>(GET_X_LPARAM(lParam)),
                         static_cast<float>(GET_Y_LPARAM(lParam)));
    (void)wParam;
    return 0;
}

LRESULT ShapeButton::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    // In a designer the hover state, capture and MouseMove event are all left alone.
    if (host_ && !host_->UserMode()) return 0;  // a designer: nothing happens
    // The cursor's own position, not the message's: the message may be late.
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(hwnd(), &cursor);
    RECT client{};
    GetClientRect(hwnd(), &client);
    const bool inside = cursor.x >= 0 && cursor.x <= client.right && cursor.y >= 0 && cursor.y <= client.bottom;
    if (inside) {
        // Capture held while inside makes leaving arrive as a move outside. Releasing it outside
        // lets other windows have the mouse.
        if (GetCapture() != hwnd()) SetCapture(hwnd());
        // A button released elsewhere meanwhile makes no click here later.
        buttonsDown_ &= ButtonsHeld(wParam);
    } else if (GetCapture() == hwnd()) {
        ReleaseCapture();
    }
    // Crossing the edge either way also ends the pressed look.
    if (inside != state_.hovered) {
        state_.hovered = inside;
        state_.pressed = false;
        Repaint();
    }
    if (events.MouseMove)
        events.MouseMove(ButtonsHeld(wParam), ShiftState(), static_cast<float>(GET_X_LPARAM(lParam)),
                         static_cast<float>(GET_Y_LPARAM(lParam)));
    return 0;
}

// A right or middle release never clicks, and neither does a left release after OnDoubleClick has
// cleared the bits.
LRESULT ShapeButton::OnMouseUp(std::int16_t button, WPARAM, LPARAM lParam) {
    if (GetCapture() != hwnd()) SetCapture(hwnd());
    // A click: pressed and released on the control with the left button.
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client{};
    GetClientRect(hwnd(), &client);
    const bool click = button == 1 && (buttonsDown_ & 1) && OnFace(at);
    // Only the released button's bit is cleared. Another button still held keeps its own bit.
    buttonsDown_ &= static_cast<std::int16_t>(~button);
    state_.pressed = false;
    Repaint();
    if (events.MouseUp) events.MouseUp(button, ShiftState(), static_cast<float>(at.x), static_cast<float>(at.y));
    if (click && hwnd()) {
        if (props_.buttonType == ButtonType::kToggleButton) props_.value = !state_.pressed;
        Repaint();
        if (events.Click) events.Click();
    }
    return 0;
}

// Over the visible face: inside the client area and the window's shape.
bool ShapeButton::OnFace(POINT at) const {
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (at.x < 0 || at.y < 0 || at.x > client.right || at.y > client.bottom) return false;
    const gdi::Region shape(CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn returns ERROR when the window has no region, and then the whole client area
    // counts as face.
    return GetWindowRgn(hwnd(), shape.get()) == ERROR || PtInRegion(shape.get(), at.x, at.y);
}

// The second press arrives as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN. With the bits cleared
// and no capture taken, the release that follows makes no Click.
LRESULT ShapeButton::OnDoubleClick() {
    buttonsDown_ = 0;  // the second press of a double click makes no Click
    state_.pressed = true;
    Repaint();
    if (events.DblClick) events.DblClick();
    return 0;
}

LRESULT ShapeButton::OnFocus(bool gained) {
    state_.hasFocus = gained;
    // A key that pressed the face is released elsewhere now.
    if (!gained && !buttonsDown_) state_.pressed = false;
    Repaint();
    return 0;
}

// Enter reaches the button as Space does: a window's dialog navigation
// would otherwise take it for a default button the window does not have.
LRESULT ShapeButton::OnGetDlgCode(const MSG* message) {
    const bool enter = message && (message->message == WM_KEYDOWN || message->message == WM_KEYUP ||
                                   message->message == WM_CHAR) && message->wParam == VK_RETURN;
    return DLGC_BUTTON | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
}

// Only Space and Enter press the face, and only when pressesFace is set. KeyDown fires for every
// key, its code truncated to 16 bits.
LRESULT ShapeButton::OnKeyDown(WPARAM key, bool pressesFace) {
    std::int16_t keyCode = static_cast<std::int16_t>(key);
    if (pressesFace && (keyCode == VK_SPACE || keyCode == VK_RETURN)) {
        state_.pressed = true;
        Repaint();
    }
    if (events.KeyDown) events.KeyDown(keyCode, ShiftState());
    return 0;
}

LRESULT ShapeButton::OnChar(WPARAM character) {
    std::int16_t keyAscii = static_cast<std::int16_t>(character);
    if (events.KeyPress) events.KeyPress(keyAscii);
    return 0;
}

// Any key release ends the pressed look, not only Space or Enter. No Click comes from the keyboard
// here.
LRESULT ShapeButton::OnKeyUp(WPARAM key) {
    std::int16_t keyCode = static_cast<std::int16_t>(key);
    if (state_.pressed) {
        state_.pressed = false;
        Repaint();
    }
    if (events.KeyUp) events.KeyUp(keyCode, ShiftState());
    return 0;
}

// Outside the client area the system sets the cursor. Inside, the hand comes first, then the
// custom cursor, then the standard one. Returning TRUE stops further cursor handling.
LRESULT ShapeButton::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != HTCLIENT) return Default(WM_SETCURSOR, wParam, lParam);
    if (ShapeButtonWantsHand(props_, state_)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    else if (mousePointer_ == kCustomPointer && mouseIcon_ && mouseIcon_->Cursor()) SetCursor(mouseIcon_->Cursor());
    else SetCursor(StandardCursor(mousePointer_));
    return TRUE;
}

// Also sent when this window releases capture itself, as OnMouseMove does. Hover is kept while the
// window under the cursor is still this one.
LRESULT ShapeButton::OnCaptureChanged() {
    // Capture taken away (another window, a menu, a message box): the
    // cursor is no longer known to be over the face.
    if (GetCapture() != hwnd() && state_.hovered) {
        POINT cursor{};
        GetCursorPos(&cursor);
        if (WindowFromPoint(cursor) != hwnd()) {
            state_.hovered = false;
            state_.pressed = false;
            Repaint();
        }
    }
    return 0;
}

}  // namespace quorvane
