/*
 * A self-drawn container window. Its settings live in props_ and the colours derived from them in
 * working_. Changes end in Redraw, which paints the whole face off-screen through PaintFramePanel,
 * sets the window region, and keeps the face as a pattern brush that labels and buttons inside use
 * as their background. Settings are read from and written to a property bag through the
 * kProperties table, with the font handled by a callback. Most setters store the value, tell the
 * host and redraw. Style and Enabled also change other settings or the controls inside, and
 * messages from the controls inside are passed on to the parent window.
 */
#include "controls/FramePanel.h"

#include <windowsx.h>

#include <cmath>
#include <stdexcept>

#include "controls/FramePanelPainter.h"
#include "controls/MouseState.h"
#include "controls/PropertyTable.h"
#include "platform/win32/Text.h"

namespace quorvane {
using namespace frame_panel;
namespace {

constexpr wchar_t kClassName[] = L"QuorvaneFramePanel";
// The smallest panel: 700 x 400 twips at 15 twips a pixel.
constexpr int kMinimumWidth = 47, kMinimumHeight = 27;

// Every colour that is set or read passes through here, so props_ and the working colours only
// ever hold resolved values.
PanelColour Translate(ColourValue value) { return ResolvedColour(value); }

using P = FramePanelProperties;
// The stored settings, in the stored order. Colours are kept resolved.
const PropertyRow<P> kProperties[] = {
    {"FrameColor", Stored::Colour, &P::frameColor},
    {"BackColor", Stored::Colour, &P::backColor},
    {"FillColor", Stored::Colour, &P::fillColor},
    {"TextBoxColor", Stored::Colour, &P::textBoxColor},
    {"TxtBoxShadow", Stored::Integer, &P::txtBoxShadow},
    {"Style", Stored::Enumeration, Enumeration<&P::style>()},
    {"RoundedCorner", Stored::Boolean, &P::roundedCorner},
    {"Enabled", Stored::Boolean, &P::enabled},
    {"RoundedCornerTxtBox", Stored::Boolean, &P::roundedCornerTxtBox},
    {"Caption", Stored::Text, &P::caption},
    {"TextBoxHeight", Stored::Integer, &P::textBoxHeight},
    {"TextColor", Stored::Colour, &P::textColor},
    {"Alignment", Stored::Enumeration, Enumeration<&P::alignment>()},
    {"IconAlignment", Stored::Enumeration, Enumeration<&P::iconAlignment>()},
    {"Font", Stored::Own, {}},
    {"Picture", Stored::Picture, &P::picture},
    {"IconSize", Stored::Integer, &P::iconSize},
    {"ThemeColor", Stored::Enumeration, Enumeration<&P::themeColor>()},
    {"ColorFrom", Stored::Colour, &P::colorFrom},
    {"ColorTo", Stored::Colour, &P::colorTo},
    {"HeaderStyle", Stored::Enumeration, Enumeration<&P::headerStyle>()},
    {"GradientHeaderStyle", Stored::Enumeration, Enumeration<&P::gradientHeaderStyle>()},
};

// Only SetStyle reads this, to reset the text box height to the struct's default.
const FramePanelProperties kDefaults;

}  // namespace

// The font and theme colours are prepared before the window is created, so any redraw from then on
// has a font and theme colours to draw with.
FramePanel::FramePanel(HWND parent, int id, std::string name, int x, int y, int width, int height,
                       ControlHost* host)
    : name_(std::move(name)), host_(host) {
    // What every panel starts from, before its settings are made or read.
    font_ = FontDescription{"MS Sans Serif", 8.25};
    gdiFont_ = font_.Create();
    // The host's background colour is read once here. The defaults, the style presets and the
    // disabled colour set build on it.
    working_.hostBackColor = Translate(HostBackColor());
    ComputeThemeColours(props_, working_);
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
    Create(kClassName, WS_EX_CONTROLPARENT, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, x, y,
           width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

// The new-instance values differ from the struct defaults: the host colour is used behind and
// inside the frame, and the header is a gradient.
FramePanel::FramePanel(HWND parent, int id, std::string name, const std::wstring& displayName, int x, int y,
                       int width, int height, ControlHost* host)
    : FramePanel(parent, id, std::move(name), x, y, width, height, host) {
    props_.backColor = props_.fillColor = working_.hostBackColor;
    props_.caption = displayName;
    props_.headerStyle = HeaderStyle::kGradient;
    // The base constructor leaves textFormat zero, so it is worked out here from the style and
    // alignment.
    working_.textFormat = PanelTextFormat(props_.style, props_.alignment);
    // The disabled set depends on hostBackColor, which the base constructor has just set.
    ComputeDisabledSet();
    Redraw();
}

// All settings, the font and the derived colours come from ReadProperties. Any bag field that is
// missing falls back to StoredDefaults.
FramePanel::FramePanel(HWND parent, int id, std::string name, const PropertyBag& settings, int x, int y, int width,
                       int height, ControlHost* host)
    : FramePanel(parent, id, std::move(name), x, y, width, height, host) {
    ReadProperties(settings);
}

// The window is destroyed while the members its messages use are still alive.
FramePanel::~FramePanel() { Destroy(); }

// Without a host, a default-constructed ControlHost is asked instead. AmbientFont below does the
// same.
ColourValue FramePanel::HostBackColor() const {
    return host_ ? host_->AmbientBackColor() : ControlHost{}.AmbientBackColor();
}

FontDescription FramePanel::AmbientFont() const { return host_ ? host_->AmbientFont() : ControlHost{}.AmbientFont(); }

// ---- Settings --------------------------------------------------------------

// The struct's defaults, with the host's background colour behind and
// inside the frame and the control's name as the caption.
FramePanelProperties FramePanel::StoredDefaults() const {
    FramePanelProperties defaults;
    // Both the read and the write table calls receive these values as their defaults.
    defaults.backColor = defaults.fillColor = working_.hostBackColor;
    defaults.caption = WideFromUtf8(name_);
    return defaults;
}

void FramePanel::ReadProperties(const PropertyBag& bag) {
    std::optional<FontDescription> font;
    // The Font row is stored as Stored::Own, so the callback reads it. A record FromRecord
    // rejects, such as one of the wrong size, leaves font empty.
    ReadPropertyTable<P>(kProperties, bag, StoredDefaults(), props_, [&](const PropertyRow<P>& row) {
        if (auto record = bag.ReadFont(row.key)) font = FontDescription::FromRecord(*record);
    });

    // The panel's own state follows; the controls inside keep theirs.
    EnableWindow(hwnd(), props_.enabled);
    working_.textFormat = PanelTextFormat(props_.style, props_.alignment);
    // When no usable font is stored, the host's ambient font is used, which matches
    // WriteProperties leaving out a font equal to it.
    font_ = font.value_or(AmbientFont());
    gdi::Font created = font_.Create();
    // A font the system cannot create is reported to the caller. gdiFont_ keeps the font it had
    // before.
    if (!created) throw std::runtime_error("the system could not create the font \"" + font_.name + "\"");
    gdiFont_ = std::move(created);
    // Theme colours follow the themeColor, colorFrom and colorTo that were just read. A custom
    // theme takes its dark colour from the last redraw's frame colour.
    ComputeThemeColours(props_, working_);
    ComputeDisabledSet();
    Redraw();
}

void FramePanel::WriteProperties(PropertyBag& bag) const {
    WritePropertyTable<P>(kProperties, bag, StoredDefaults(), props_, [&](const PropertyRow<P>& row) {
        // The font is written only when it differs from the ambient one, so a form that follows
        // its host's font keeps following it.
        if (!(font_ == AmbientFont())) bag.WriteFont(row.key, font_.ToRecord());
    });
}

// The entries follow PanelColourSet's order: frame and dark take the inactive border colour, the
// text box the light 3D colour, the fill the host background, and both gradient ends the button
// face.
void FramePanel::ComputeDisabledSet() {
    const PanelColour inactiveBorder = Translate(kSystemInactiveBorder), light3D = Translate(kSystemLight3D);
    const PanelColour face = Translate(kSystemButtonFace);
    working_.disabled = {inactiveBorder, light3D, working_.hostBackColor, face, face, inactiveBorder};
}

// Without a host, changes are simply not reported.
void FramePanel::Notify(const char* key) {
    if (host_) host_->PropertyChanged(key);
}

// Most settings: store, a word to the host, a redraw.
template <class T>
void FramePanel::Change(T FramePanelProperties::*member, const T& value) {
    // Nothing is compared first: setting the same value still reports and redraws.
    props_.*member = value;
    // The host is told the stored key, found in kProperties by member pointer, so the key names
    // match what is read and written.
    Notify(KeyOf<P>(kProperties, member));
    Redraw();
}

void FramePanel::SetColour(PanelColour FramePanelProperties::*member, ColourValue value) {
    Change(member, Translate(value));
}

void FramePanel::SetFrameColor(ColourValue value) { SetColour(&P::frameColor, value); }
void FramePanel::SetBackColor(ColourValue value) { SetColour(&P::backColor, value); }
void FramePanel::SetFillColor(ColourValue value) { SetColour(&P::fillColor, value); }
void FramePanel::SetTextBoxColor(ColourValue value) { SetColour(&P::textBoxColor, value); }
void FramePanel::SetTextColor(ColourValue value) { SetColour(&P::textColor, value); }

// colorFrom is always stored, but the colour in effect only changes under the custom theme.
// Otherwise it takes effect once the theme is switched to kCustom.
void FramePanel::SetColorFrom(ColourValue value) {
    props_.colorFrom = Translate(value);
    if (props_.themeColor == ThemeColor::kCustom) working_.themeFrom = props_.colorFrom;
    Notify(KeyOf<P>(kProperties, &P::colorFrom));
    Redraw();
}

void FramePanel::SetColorTo(ColourValue value) {
    props_.colorTo = Translate(value);
    if (props_.themeColor == ThemeColor::kCustom) working_.themeTo = props_.colorTo;
    Notify(KeyOf<P>(kProperties, &P::colorTo));
    Redraw();
}

void FramePanel::SetTxtBoxShadow(std::int32_t value) { Change(&P::txtBoxShadow, value); }

// Only the Style key is reported. The other settings the preset changes are not reported to the
// host one by one.
void FramePanel::SetStyle(frame_panel::Style value) {
    props_.style = value;
    Notify(KeyOf<P>(kProperties, &P::style));
    struct Preset {
        PanelColour text, frame, textBox;
        frame_panel::Alignment alignment;
    };
    // One row per Style, indexed by the enum's value from kGroupBox to kRoundedPanel.
    static const Preset presets[] = {
        {0xCF3603, RGB(195, 195, 195), 0xFFFFFF, Alignment::kLeft},
        {0, 0, 0xFFFFFF, Alignment::kCenter},
        {0, 0x6A6A6A, 0xB0EFF0, Alignment::kCenter},
        {0, 0, 0xB0EFF0, Alignment::kCenter},
        {0, 0, 0xFFFFFF, Alignment::kCenter},
        {0xFFFFFF, 0x0000C0, 0x0000C0, Alignment::kLeft},
        {0xFFFFFF, 0xA60000, 0xA60000, Alignment::kLeft},
        {0xCF3603, RGB(195, 195, 195), 0xFFFFFF, Alignment::kLeft},
        {0, 0, 0xFFFFFF, Alignment::kCenter},
    };
    // A stored value outside the enum keeps the current colours and skips the table, which would
    // otherwise be indexed out of range.
    if (value >= Style::kGroupBox && value <= Style::kRoundedPanel) {
        const Preset& preset = presets[static_cast<std::size_t>(value)];
        props_.textColor = preset.text;
        props_.frameColor = preset.frame;
        props_.textBoxColor = preset.textBox;
        // Every preset resets the header height to the struct default.
        props_.textBoxHeight = kDefaults.textBoxHeight;
        props_.alignment = preset.alignment;
        // The fill follows the host's current background colour, which is asked afresh rather than
        // taken from working_.
        const PanelColour host = Translate(HostBackColor());
        switch (value) {
        case Style::kGroupBox:
        case Style::kSlantedTab:
        case Style::kInsetTab:
        case Style::kEtchedLine: props_.fillColor = host; break;
        case Style::kTextBoxHeader:
            props_.roundedCornerTxtBox = true;
            props_.fillColor = host;
            break;
        case Style::kHeaderBar:
            props_.roundedCorner = true;
            props_.roundedCornerTxtBox = false;
            // HeaderBar is the only preset with a fixed fill instead of the host colour.
            props_.fillColor = 0xE0FFFF;
            props_.gradientHeaderStyle = GradientHeaderStyle::kHorizontal;
            props_.headerStyle = HeaderStyle::kPlain;
            break;
        case Style::kGripHeader:
            props_.themeColor = ThemeColor::kBlue;  // the index only: the colours in effect stay
            props_.gradientHeaderStyle = GradientHeaderStyle::kVertical;
            props_.headerStyle = HeaderStyle::kPlain;
            break;
        case Style::kRoundedPanel:
            // As with GripHeader, only the theme index changes here.
            props_.themeColor = ThemeColor::kBlue;
            props_.gradientHeaderStyle = GradientHeaderStyle::kVerticalMirror;
            props_.headerStyle = HeaderStyle::kGradient;
            break;
        case Style::kBandedHeader: props_.themeColor = ThemeColor::kBlue; break;
        }
    }
    // Both the style and, through the preset, the alignment may have changed, so the text format
    // is worked out again.
    working_.textFormat = PanelTextFormat(props_.style, props_.alignment);
    Redraw();
}

void FramePanel::SetRoundedCorner(bool value) { Change(&P::roundedCorner, value); }

void FramePanel::SetEnabled(bool value) {
    // props_ is set before EnableWindow, so the WM_ENABLE it sends finds nothing to change and
    // does not report or redraw a second time.
    props_.enabled = value;
    Notify(KeyOf<P>(kProperties, &P::enabled));
    EnableWindow(hwnd(), value);  // OnEnable sees the state already set
    Redraw();
    // The contents follow only after the panel's own face is redrawn.
    EnableContents(value);
}

// Every control placed inside takes the same state.
void FramePanel::EnableContents(bool value) {
    // Only direct children are walked. A FramePanel nested inside passes the state on to its own
    // contents from its OnEnable.
    for (HWND child = GetWindow(hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        EnableWindow(child, value);
}

void FramePanel::SetRoundedCornerTxtBox(bool value) { Change(&P::roundedCornerTxtBox, value); }

void FramePanel::SetCaption(const std::wstring& value) {
    props_.caption = value;  // no word to the host
    Redraw();
}

void FramePanel::SetTextBoxHeight(std::int32_t value) { Change(&P::textBoxHeight, value); }

// The alignment feeds the DrawText format, so it is worked out again before the redraw.
void FramePanel::SetAlignment(frame_panel::Alignment value) {
    props_.alignment = value;
    Notify(KeyOf<P>(kProperties, &P::alignment));
    working_.textFormat = PanelTextFormat(props_.style, props_.alignment);
    Redraw();
}

void FramePanel::SetIconAlignment(frame_panel::Alignment value) { Change(&P::iconAlignment, value); }

// The panel's current font is the starting point, so its underline, strikethrough and charset are
// kept.
void FramePanel::SetFont(const FontDescription& value) {
    FontDescription own = font_;
    own.name = value.name;
    own.points = value.points;
    // For example, a weight of 600 becomes 700 and a weight of 500 becomes 400.
    own.weight = value.weight > 550 ? FW_BOLD : FW_NORMAL;  // bold, as a font object counts it
    own.italic = value.italic;
    // The font is created before anything is stored, so a failure leaves both font_ and gdiFont_
    // as they were.
    gdi::Font created = own.Create();
    if (!created) throw std::runtime_error("the system could not create the font \"" + own.name + "\"");
    font_ = own;
    gdiFont_ = std::move(created);
    // The literal key matches the Font row in kProperties.
    Notify("Font");
    Redraw();
}

void FramePanel::SetPicture(std::shared_ptr<const PictureObject> value) { Change(&P::picture, value); }

void FramePanel::SetIconSize(std::int16_t value) { Change(&P::iconSize, value); }

void FramePanel::SetThemeColor(frame_panel::ThemeColor value) {
    // Setting the current theme again does nothing and reports nothing. Here the redraw happens
    // before the host is told.
    if (value == props_.themeColor) return;
    props_.themeColor = value;
    // The working colours change only here, in the constructor and in ReadProperties. SetStyle's
    // theme index alone does not move them.
    ComputeThemeColours(props_, working_);
    Redraw();
    Notify(KeyOf<P>(kProperties, &P::themeColor));
}

void FramePanel::SetHeaderStyle(frame_panel::HeaderStyle value) { Change(&P::headerStyle, value); }

void FramePanel::SetGradientHeaderStyle(frame_panel::GradientHeaderStyle value) {
    Change(&P::gradientHeaderStyle, value);
}

// ---- Drawing ---------------------------------------------------------------

void FramePanel::Redraw() {
    // Before the window exists there is nothing to size or show, so calls during construction do
    // nothing.
    if (!hwnd()) return;
    RECT client{};
    GetClientRect(hwnd(), &client);
    // The whole face is repainted at the client size on every call. No part is kept from the last
    // redraw.
    canvas_.Resize(client.right, client.bottom);
    PanelFace face = PaintFramePanel(canvas_, props_, working_, gdiFont_.get());
    ++redraws_;
    // The region changes only with the size or the rounding of RoundedPanel.
    if (face.roundedRegion != roundedRegion_ || client.right != regionSize_.cx || client.bottom != regionSize_.cy) {
        // On success the system takes the region, so the face gives up ownership and the cached
        // shape is updated. On failure the cache is left unchanged, so the next redraw tries
        // again.
        if (SetWindowRgn(hwnd(), face.region.get(), TRUE)) {
            face.region.Release();
            roundedRegion_ = face.roundedRegion;
            regionSize_ = {client.right, client.bottom};
        }
    }
    // The brush is rebuilt from the new bitmap so that children asking for a background get the
    // current face.
    faceBrush_.Reset(CreatePatternBrush(canvas_.bitmap()));
    // RDW_ALLCHILDREN makes the controls inside repaint and ask again for their background.
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---- Messages --------------------------------------------------------------

LRESULT FramePanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: return OnPaint();
    case WM_ERASEBKGND: return 1;  // the face covers everything
    // The same finished canvas is copied into the device context supplied by the caller.
    case WM_PRINTCLIENT: canvas_.PresentTo(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SIZE: return OnSize();
    case WM_ENABLE: return OnEnable(wParam != 0);
    case WM_MOUSEMOVE: return OnMouseMove(wParam, lParam);
    case WM_CTLCOLORSTATIC:
    // Both labels and buttons take the face as their background.
    case WM_CTLCOLORBTN: return OnChildBackground(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    // What the controls inside report goes to the window that holds the panel.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    // Whatever the parent returns is passed back to the child unchanged.
    case WM_MEASUREITEM: return SendMessageW(GetParent(hwnd()), message, wParam, lParam);
    default: return Default(message, wParam, lParam);
    }
}

// No drawing happens here: the canvas from the last Redraw is copied to the screen.
LRESULT FramePanel::OnPaint() {
    const gdi::PaintDc paint(hwnd());
    canvas_.PresentTo(paint.get());
    return 0;
}

// For example, a client area of 30 x 50 is resized to 47 x 50 and drawn only when the resize
// arrives. A size at or above the minimum is drawn at once.
LRESULT FramePanel::OnSize() {
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (client.right < kMinimumWidth || client.bottom < kMinimumHeight) {
        // The next WM_SIZE redraws at the allowed size.
        SetWindowPos(hwnd(), nullptr, 0, 0, std::max<int>(client.right, kMinimumWidth),
                     std::max<int>(client.bottom, kMinimumHeight), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    Redraw();
    return 0;
}

// Enabled or disabled from outside (a panel around this one): the same as
// setting Enabled.
LRESULT FramePanel::OnEnable(bool enabled) {
    // After SetEnabled this compares equal and returns, so the host is told only once.
    if (enabled == props_.enabled) return 0;
    props_.enabled = enabled;
    Notify(KeyOf<P>(kProperties, &P::enabled));
    Redraw();
    EnableContents(enabled);
    return 0;
}

LRESULT FramePanel::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    // Without a handler, mouse moves are ignored.
    if (MouseMove) {
        MouseMove(ButtonsHeld(wParam), ShiftState(), static_cast<float>(GET_X_LPARAM(lParam)),
                  static_cast<float>(GET_Y_LPARAM(lParam)));
    }
    return 0;
}

// Labels and option buttons placed on the panel show its face behind them.
LRESULT FramePanel::OnChildBackground(HDC dc, HWND child) {
    // The child's rectangle is mapped into the panel's client coordinates.
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
    SetBkMode(dc, TRANSPARENT);
    // Moving the brush origin by minus the child's offset lines up the pattern with the panel. A
    // child at (20, 30) gets the origin (-20, -30), so its pixel (0, 0) shows the face at (20,
    // 30).
    SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
    // The brush stays owned by faceBrush_ and is replaced on the next redraw.
    return reinterpret_cast<LRESULT>(faceBrush_.get());
}

}  // namespace quorvane
