// A gallery of the custom controls, to look at them: every shape, the
// styles, the background modes, the main window's two buttons in their four
// states, a toggle, a drop-down marker and a disabled button; the frame
// panel's nine styles in six themes; a balloon tip over an icon.
//
//   controls-demo.exe [--screenshot FILE.png]
// With --screenshot the window is saved once it has been painted, and the
// program ends.
#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/Class1.h"
#include "controls/FramePanel.h"
#include "controls/ShapeButton.h"
#include "controls/ShapeButtonPainter.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Screenshot.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace {

using namespace quorvane;

// Each generated picture's canvas is first filled with this colour, and EncodePng is given it as
// the key, so any pixel still holding it (or drawn in it on purpose, like the gear's hole) turns
// transparent.
constexpr COLORREF kKey = RGB(255, 0, 255);
// One colour feeds the gallery's class brush, the label colours, the panels' ambient colour and
// the picture view's fill, so all of them blend into the same backdrop.
constexpr COLORREF kBackground = RGB(236, 233, 224);

// A still picture of one face in one state, drawn by the button's painter.
class FaceView : public Window {
public:
    // The face is rendered once, here in the constructor, and never again; a FaceView copies that
    // bitmap on every paint, so it never reacts to the mouse or focus and only shows the state it
    // was given.
    FaceView(HWND parent, int x, int y, int width, int height, ShapeButtonProperties properties,
             ShapeButtonState state, HFONT font)
        : canvas_(width, height) {
        RegisterWindowClass(L"QuorvaneFaceView", 0, LoadCursorW(nullptr, IDC_ARROW));
        Create(L"QuorvaneFaceView", 0, L"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr);
        // A fresh surface with only the font set; ApplyShapeButtonPaint writes back into these
        // locals, which are then dropped, so only the region it returns is kept.
        ShapeButtonSurface surface;
        surface.font = font;
        FaceRegion region =
            ApplyShapeButtonPaint(PaintShapeButton(canvas_, properties, state, surface), properties, state, surface);
        // Once SetWindowRgn succeeds the system owns the region, so the wrapper gives it up
        // instead of deleting it; if the call fails the wrapper still frees it. Keep and Remove
        // need nothing, since a new window has no region yet.
        if (region.change == FaceRegion::Set && SetWindowRgn(hwnd(), region.region.get(), TRUE)) region.region.Release();
    }
    ~FaceView() override { Destroy(); }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Copying the finished canvas in one step means the face appears whole, with no partial
        // drawing.
        if (message == WM_PAINT) {
            const gdi::PaintDc paint(hwnd());
            canvas_.PresentTo(paint.get());
            return 0;
        }
        // Reporting the erase as done keeps anything from being drawn under the canvas before it
        // is copied.
        if (message == WM_ERASEBKGND) return 1;
        return Default(message, wParam, lParam);
    }
    const char* ReportName() const override { return "FaceView"; }
    Canvas canvas_;
};

// A picture on the window's background, as an icon the tooltip belongs to.
class PictureView : public Window {
public:
    // The window takes the picture's own size, so `picture` must not be null.
    PictureView(HWND parent, int x, int y, std::shared_ptr<const PictureObject> picture, COLORREF background)
        : picture_(std::move(picture)), background_(background) {
        RegisterWindowClass(L"QuorvanePictureView", 0, LoadCursorW(nullptr, IDC_HAND));
        Create(L"QuorvanePictureView", 0, L"", WS_CHILD | WS_VISIBLE, x, y, picture_->width(), picture_->height(),
               parent, nullptr);
    }
    ~PictureView() override { Destroy(); }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Each paint builds a new canvas of the picture's size and fills it with the background
        // first, so the picture's transparent pixels show the gallery colour rather than whatever
        // was left.
        if (message != WM_PAINT) return Default(message, wParam, lParam);
        const gdi::PaintDc paint(hwnd());
        Canvas canvas(picture_->width(), picture_->height());
        canvas.Fill(background_);
        picture_->Draw(canvas.dc(), 0, 0);
        canvas.PresentTo(paint.get());
        return 0;
    }
    const char* ReportName() const override { return "PictureView"; }
    std::shared_ptr<const PictureObject> picture_;
    COLORREF background_;
};

// An information sign: a blue disc with a white "i".
std::shared_ptr<const PictureObject> InformationSign() {
    // A 48 x 48 picture; the disc spans 2 to 46 each way, so the 2-pixel rim stays inside the
    // canvas.
    Canvas canvas(48, 48);
    canvas.Fill(kKey);
    const gdi::Pen rim(CreatePen(PS_SOLID, 2, RGB(24, 64, 140)));
    const gdi::Brush disc(CreateSolidBrush(RGB(58, 118, 214)));
    {
        // The braces end both selections right after the disc, before the white bars are filled.
        const gdi::Selection pen(canvas.dc(), rim.get()), brush(canvas.dc(), disc.get());
        Ellipse(canvas.dc(), 2, 2, 46, 46);
    }
    const gdi::Brush white(CreateSolidBrush(RGB(255, 255, 255)));
    // Both bars run from x 21 to 27, centred on 24, half of 48; the dot ends at 17 and the stem
    // starts at 20, leaving a gap between them.
    const RECT dot{21, 11, 27, 17}, stem{21, 20, 27, 37};
    FillRect(canvas.dc(), &dot, white.get());
    FillRect(canvas.dc(), &stem, white.get());
    // The canvas is encoded as PNG with kKey as its transparent colour, and that encoding is
    // turned into the shared picture the buttons take.
    return PictureObject::FromFile(EncodePng(canvas, &kKey));
}

// The demo's own button pictures: a magnifier and a gear, drawn with GDI on
// the key colour, which becomes transparent.
std::shared_ptr<const PictureObject> Magnifier() {
    // 16 x 16: a lens from 1 to 11 and a 3-pixel handle from (10, 10) towards (14, 14), which
    // LineTo stops short of.
    Canvas canvas(16, 16);
    canvas.Fill(kKey);
    const gdi::Pen lens(CreatePen(PS_SOLID, 2, RGB(52, 72, 110)));
    const gdi::Brush glass(CreateSolidBrush(RGB(190, 220, 245)));
    {
        const gdi::Selection pen(canvas.dc(), lens.get()), brush(canvas.dc(), glass.get());
        Ellipse(canvas.dc(), 1, 1, 11, 11);
    }
    const gdi::Pen handle(CreatePen(PS_SOLID, 3, RGB(120, 80, 40)));
    const gdi::Selection pen(canvas.dc(), handle.get());
    MoveToEx(canvas.dc(), 10, 10, nullptr);
    LineTo(canvas.dc(), 14, 14);
    return PictureObject::FromFile(EncodePng(canvas, &kKey));
}

std::shared_ptr<const PictureObject> Gear() {
    Canvas canvas(32, 32);
    canvas.Fill(kKey);
    const gdi::Pen outline(CreatePen(PS_SOLID, 1, RGB(60, 60, 70)));
    const gdi::Brush steel(CreateSolidBrush(RGB(150, 156, 170)));
    const gdi::Selection pen(canvas.dc(), outline.get()), brush(canvas.dc(), steel.get());
    // Eight teeth, pi/4 apart, centred 12 pixels from (16, 16); the cast truncates toward zero, so
    // for i = 1 the offset 8.49 becomes 8 (tooth at 24, 24), and for i = 3 the offset -8.49
    // becomes -8 (tooth at x = 8).
    for (int i = 0; i < 8; ++i) {  // teeth
        const double a = i * 3.14159265 / 4;
        const int cx = 16 + static_cast<int>(12 * std::cos(a)), cy = 16 + static_cast<int>(12 * std::sin(a));
        Rectangle(canvas.dc(), cx - 3, cy - 3, cx + 4, cy + 4);
    }
    // The body disc is drawn after the teeth, so it covers their inner halves and only their tips
    // stick out.
    Ellipse(canvas.dc(), 5, 5, 28, 28);
    // The hole is filled with the key colour so it turns transparent; the outline pen, still
    // selected, rings it.
    const gdi::Brush hole(CreateSolidBrush(kKey));
    const gdi::Selection holeBrush(canvas.dc(), hole.get());
    Ellipse(canvas.dc(), 12, 12, 21, 21);
    return PictureObject::FromFile(EncodePng(canvas, &kKey));
}

// One look shared by the still faces and the live buttons, so the rows can be compared pixel for
// pixel.
ShapeButtonProperties MainButtonLook(const std::wstring& caption, std::shared_ptr<const PictureObject> picture) {
    ShapeButtonProperties p;
    p.buttonShape = shape_button::ButtonShape::kRoundedRectangle;
    p.buttonStyle = shape_button::ButtonStyle::kGlass;
    p.buttonStyleColors = shape_button::ButtonStyleColors::kHorizontalGradient;
    p.buttonTheme = shape_button::ButtonTheme::kKhaki;
    p.backColor = 0xABC2C2, p.backColorPressed = 0xE6EDEE, p.backColorHover = 0xF2F8F8;
    p.borderColor = 0x8F8F8E, p.borderColorPressed = 0x5C411D, p.borderColorHover = 0xB17F3C;
    p.captionEffect = shape_button::CaptionEffect::kOutlined;
    p.pictureAlignment = shape_button::Alignment::kLeft;
    p.caption = caption;
    p.picture = std::move(picture);
    return p;
}

class Gallery : public Window {
public:
    Gallery() {
        // background_ and the fonts are members built before this body runs, so the brush, fonts
        // and panel host all exist when Build uses them.
        RegisterWindowClass(L"QuorvaneControlsDemo", 0, LoadCursorW(nullptr, IDC_ARROW), background_.get());
        // 1150 x 960 is the client area; AdjustWindowRect grows it to the outer size that
        // WS_OVERLAPPEDWINDOW needs.
        RECT r{0, 0, 1150, 960};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        // WS_CLIPCHILDREN keeps the gallery's own painting off its many child windows.
        Create(L"QuorvaneControlsDemo", 0, L"Quorvane - controls", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10,
               r.right - r.left, r.bottom - r.top, nullptr, nullptr);
        Build();
    }
    ~Gallery() override { Destroy(); }
    // Null until Build has made the first live button.
    ShapeButton* FocusTarget() const { return focusTarget_; }

private:
    void Label(const wchar_t* text, int x, int y, int width = 400) {
        HWND label = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE, x, y, width, 16, hwnd(), nullptr,
                                     nullptr, nullptr);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.get()), FALSE);
    }
    ShapeButton& Button(const std::wstring& caption, int x, int y, int width, int height) {
        // Control ids count up from 1000; each button sits behind a unique_ptr, so the reference
        // handed back stays valid when the vector grows.
        buttons_.push_back(std::make_unique<ShapeButton>(hwnd(), 1000 + int(buttons_.size()), "Demo", caption, x, y));
        ShapeButton& b = *buttons_.back();
        // The button is made at a position only; its size is set afterwards, with SWP_NOMOVE
        // keeping that position.
        SetWindowPos(b.hWnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        b.SetHandPointer(true);
        // The caption is captured by value, since the caller's string may be a temporary; status_
        // is created at the end of Build, before any click can be handled.
        b.events.Click = [this, caption] {
            SetWindowTextW(status_, (L"Click: " + (caption.empty() ? std::wstring(L"(no caption)") : caption)).c_str());
        };
        return b;
    }

    void Build() {
        static const wchar_t* styleNames[] = {L"Raised3D", L"FlatHighlight", L"HoverEdge", L"Etched",
                                              L"HoverGradient", L"WarmEdge", L"Glass", L"WhiteFade"};
        static const wchar_t* modeNames[] = {L"Transparent", L"Solid", L"Horizontal", L"Vertical",
                                             L"VMirror", L"VMirrorInv", L"HMirror", L"HMirrorInv"};
        Label(L"Eleven shapes (styles and themes vary)", 16, 10);
        // Shapes are numbered from 0 up to kArrowDown, 74 pixels apart; only the first two get a
        // caption, and themes cycle through 1 to 8.
        for (int shape = 0; shape <= static_cast<int>(shape_button::ButtonShape::kArrowDown); ++shape) {
            ShapeButton& b = Button(shape < 2 ? L"Go" : L"", 16 + shape * 74, 30, 64, 64);
            b.SetButtonShape(shape_button::ButtonShape{shape});
            b.SetButtonStyle(shape % 2 ? shape_button::ButtonStyle::kGlass : shape_button::ButtonStyle::kRaised3D);
            b.SetButtonStyleColors(shape % 2 ? shape_button::ButtonStyleColors::kVerticalGradient
                                             : shape_button::ButtonStyleColors::kSolid);
            b.SetButtonTheme(shape_button::ButtonTheme{1 + shape % 8});
        }
        Label(L"Eight styles (rounded, themes Blue to Navy)", 16, 104);
        // Styles are numbered from 1, so the name table is read at style - 1; odd styles get the
        // plain rectangle, even ones the rounded one, and caption effects cycle 1, 2, 3, 0.
        for (int style = 1; style <= 8; ++style) {
            ShapeButton& b = Button(styleNames[style - 1], 16 + (style - 1) * 102, 124, 96, 33);
            b.SetButtonShape(style % 2 ? shape_button::ButtonShape::kRectangle
                                       : shape_button::ButtonShape::kRoundedRectangle);
            const shape_button::ButtonStyle buttonStyle{style};
            b.SetButtonStyle(buttonStyle);
            // Etched and WarmEdge keep the colour mode the button starts with.
            if (buttonStyle != shape_button::ButtonStyle::kWarmEdge && buttonStyle != shape_button::ButtonStyle::kEtched)
                b.SetButtonStyleColors(shape_button::ButtonStyleColors::kVerticalGradient);
            b.SetButtonTheme(shape_button::ButtonTheme{style});
            b.SetCaptionEffect(shape_button::CaptionEffect{style % 4});
        }
        Label(L"Eight background modes (FlatHighlight, Amber)", 16, 170);
        // Modes run from 0, so the name table is read at mode directly.
        for (int mode = 0; mode <= 7; ++mode) {
            ShapeButton& b = Button(modeNames[mode], 16 + mode * 102, 190, 96, 33);
            b.SetButtonStyle(shape_button::ButtonStyle::kFlatHighlight);
            b.SetButtonTheme(shape_button::ButtonTheme::kAmber);
            b.SetBackColorPressed(0x40E0FF);
            b.SetButtonStyleColors(shape_button::ButtonStyleColors{mode});
        }

        Label(L"The main window's buttons: idle, hovered, pressed, focused", 16, 240);
        const auto magnifier = Magnifier(), gear = Gear();
        // A default state is the idle one; the pressed face is hovered as well, since a press
        // happens under the mouse.
        ShapeButtonState states[4];
        states[1].hovered = true;
        states[2].hovered = states[2].pressed = true;
        states[3].hasFocus = true;
        for (int i = 0; i < 4; ++i) {
            // Two faces per state, one for each caption and picture, in a column 200 pixels wide.
            views_.push_back(std::make_unique<FaceView>(hwnd(), 16 + i * 200, 260, 185, 33,
                                                        MainButtonLook(L"Buscar", magnifier), states[i], tahoma_.get()));
            views_.push_back(std::make_unique<FaceView>(hwnd(), 16 + i * 200, 300, 185, 33,
                                                        MainButtonLook(L"Crear mi interface", gear), states[i],
                                                        tahoma_.get()));
        }
        Label(L"Live: hover, press, tab between them", 16, 346);
        for (int i = 0; i < 2; ++i) {
            // The live buttons get the same look, set one property at a time through the setters,
            // with the caption given at construction.
            const ShapeButtonProperties look = MainButtonLook(i ? L"Crear mi interface" : L"Buscar", i ? gear : magnifier);
            ShapeButton& b = Button(look.caption, 16 + i * 200, 366, 185, 33);
            b.SetButtonShape(look.buttonShape);
            b.SetButtonStyle(look.buttonStyle);
            b.SetButtonStyleColors(look.buttonStyleColors);
            b.SetButtonTheme(look.buttonTheme);
            b.SetCaptionEffect(look.captionEffect);
            b.SetPictureAlignment(look.pictureAlignment);
            b.SetPicture(look.picture);
            // Button turned the hand on; here it is switched off and the pointer is set through
            // SetMousePointer instead.
            b.SetHandPointer(false);
            b.SetMousePointer(99);
            // The first live button is the one wWinMain focuses before a screenshot.
            if (i == 0) focusTarget_ = &b;
        }

        Label(L"A toggle (on), a drop-down marker, a disabled button, an effect", 420, 346, 600);
        ShapeButton& toggle = Button(L"Toggle", 420, 366, 100, 33);
        toggle.SetButtonType(shape_button::ButtonType::kToggleButton);
        toggle.SetButtonStyle(shape_button::ButtonStyle::kHoverGradient);
        toggle.SetButtonStyleColors(shape_button::ButtonStyleColors::kVerticalGradient);
        // A toggle whose Value is set is drawn pressed, so it shows its on state without a click.
        toggle.SetValue(true);
        ShapeButton& dropDown = Button(L"Options", 530, 366, 185, 33);
        dropDown.SetButtonShape(shape_button::ButtonShape::kRoundedRectangle);
        dropDown.SetButtonStyle(shape_button::ButtonStyle::kGlass);
        dropDown.SetButtonStyleColors(shape_button::ButtonStyleColors::kHorizontalGradient);
        dropDown.SetButtonTheme(shape_button::ButtonTheme::kBlue);
        dropDown.SetDropDown(shape_button::DropDown::kRight);
        ShapeButton& disabled = Button(L"Disabled", 725, 366, 185, 33);
        disabled.SetButtonShape(shape_button::ButtonShape::kRoundedRectangle);
        disabled.SetButtonStyle(shape_button::ButtonStyle::kGlass);
        disabled.SetButtonStyleColors(shape_button::ButtonStyleColors::kHorizontalGradient);
        disabled.SetButtonTheme(shape_button::ButtonTheme::kKhaki);
        disabled.SetPictureAlignment(shape_button::Alignment::kLeft);
        disabled.SetPicture(gear);
        disabled.SetEnabled(false);
        ShapeButton& embossed = Button(L"Shadowed", 920, 366, 110, 33);
        embossed.SetButtonStyle(shape_button::ButtonStyle::kWhiteFade);
        embossed.SetButtonStyleColors(shape_button::ButtonStyleColors::kSolid);
        embossed.SetBackColor(0x8B4027);
        embossed.SetBackColorHover(0xCD5F3A);
        embossed.SetForeColor(0xFFFFFF);
        embossed.SetEffectColor(0x402010);
        embossed.SetCaptionEffect(shape_button::CaptionEffect::kShadowed);

        // The status line is made after every button, and the click handlers write into it.
        status_ = CreateWindowExW(0, L"STATIC", L"Click a button.", WS_CHILD | WS_VISIBLE, 16, 410, 500, 18, hwnd(),
                                  nullptr, nullptr, nullptr);
        SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.get()), FALSE);
        BuildPanels(gear);
    }

    // Six rows of nine panels, 124 pixels apart across and 64 down; the last row ends at 460 + 5 *
    // 64 + 60 = 840, just above the label at 850.
    void BuildPanels(const std::shared_ptr<const PictureObject>& icon) {
        static const wchar_t* styleNames[] = {L"GroupBox", L"Banded", L"TextBox", L"HeaderBar", L"Grip",
                                              L"Slanted", L"InsetTab", L"Etched", L"Rounded"};
        static const wchar_t* themeNames[] = {L"Blue", L"Lavender", L"Olive", L"Khaki", L"Gold", L"Custom"};
        Label(L"Nine frame panel styles (columns) in six themes (rows)", 16, 440, 600);
        for (int theme = 0; theme <= 5; ++theme)
            for (int style = 0; style <= 8; ++style) {
                FramePanel& panel = Panel(std::wstring(styleNames[style]) + L" " + themeNames[theme],
                                          16 + style * 124, 460 + theme * 64, 120, 60);
                const frame_panel::Style panelStyle{style};
                panel.SetStyle(panelStyle);
                panel.SetThemeColor(frame_panel::ThemeColor{theme});
                // Only the HeaderBar and Rounded styles are given the picture.
                if (panelStyle == frame_panel::Style::kHeaderBar || panelStyle == frame_panel::Style::kRoundedPanel)
                    panel.SetPicture(icon);
            }

        Label(L"The main window's panel, disabled with a button inside; a caption shortened", 16, 850, 700);
        FramePanel& disabled = Panel(L"1\u00B0 Seleccione la Imagen", 16, 870, 233, 80);
        disabled.SetStyle(frame_panel::Style::kGripHeader);
        disabled.SetThemeColor(frame_panel::ThemeColor::kKhaki);
        // The inner button is a child of the first panel but owned by the gallery; it is made
        // before the panel is disabled, so disabling the panel shows its effect on a child.
        inner_ = std::make_unique<ShapeButton>(disabled.hwnd(), 2000, "Inner", L"Buscar", 24, 40);
        inner_->SetButtonStyle(shape_button::ButtonStyle::kGlass);
        inner_->SetButtonShape(shape_button::ButtonShape::kRoundedRectangle);
        disabled.SetEnabled(false);
        FramePanel& enabled = Panel(L"1\u00B0 Seleccione la Imagen", 260, 870, 233, 80);
        enabled.SetStyle(frame_panel::Style::kGripHeader);
        enabled.SetThemeColor(frame_panel::ThemeColor::kKhaki);
        // At 110 pixels this panel is too narrow for its caption, which is the shortening the
        // label mentions.
        FramePanel& narrow = Panel(L"2\u00B0 Tipo de Interface a crear", 504, 870, 110, 80);
        narrow.SetStyle(frame_panel::Style::kGripHeader);
        narrow.SetThemeColor(frame_panel::ThemeColor::kKhaki);

        Label(L"A balloon tip over an icon", 700, 850, 300);
        sign_ = std::make_unique<PictureView>(hwnd(), 720, 880, InformationSign(), kBackground);
        // Icon, style, colours, title and text are set first; Iniciar then ties the tip to the
        // sign's window.
        tip_.SetIcono(TipIcon::kInformation);
        tip_.SetEstilo(TipStyle::kBalloon);
        tip_.SetColorFondo(0xC0FFC0);
        tip_.SetColorFuente(0);
        tip_.SetTitulo(L"About");
        tip_.SetTexto(L" Who made this program, and where to find more.");
        tip_.Iniciar(sign_->hwnd());
    }

public:
    // Rests the cursor on the icon, so that its tip shows.
    void PointAtTheSign() const {
        // The cursor goes to the centre of the sign in screen coordinates; a zero-length relative
        // move is then injected, so a mouse move happens at the new position.
        RECT r{};
        GetWindowRect(sign_->hwnd(), &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        INPUT move{};
        move.type = INPUT_MOUSE;
        move.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &move, sizeof move);
    }

private:

    FramePanel& Panel(const std::wstring& caption, int x, int y, int width, int height) {
        // Panel ids count up from 3000, apart from the buttons' 1000 range; every panel gets the
        // same host.
        panels_.push_back(
            std::make_unique<FramePanel>(hwnd(), 3000 + int(panels_.size()), "Panel", caption, x, y, width, height, &host_));
        return *panels_.back();
    }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        // Labels and the status line ask for colours here: the text is drawn on kBackground, and
        // the returned brush, owned by the gallery, fills the rest.
        case WM_CTLCOLORSTATIC: return OnLabelColour(reinterpret_cast<HDC>(wParam));
        // Quitting here ends the message loop in wWinMain.
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return Default(message, wParam, lParam);
        }
    }
    LRESULT OnLabelColour(HDC dc) {
        SetBkColor(dc, kBackground);
        SetTextColor(dc, RGB(60, 52, 40));
        return reinterpret_cast<LRESULT>(background_.get());
    }
    const char* ReportName() const override { return "Gallery"; }

    gdi::Brush background_{CreateSolidBrush(kBackground)};
    gdi::Font labelFont_{FontDescription{"Tahoma", 8.25, FW_BOLD}.Create()};
    gdi::Font tahoma_{FontDescription{}.Create()};
    std::vector<std::unique_ptr<ShapeButton>> buttons_;
    std::vector<std::unique_ptr<FaceView>> views_;
    // Gives every panel the gallery's backdrop as its ambient back colour.
    struct Host : ControlHost {
        ColourValue AmbientBackColor() const override { return kBackground; }
    } host_;
    // Declared after host_, so it is destroyed first, while host_ still exists, since each panel
    // holds &host_.
    std::vector<std::unique_ptr<FramePanel>> panels_;
    // Declared after panels_, so the inner button is destroyed before the panel that is its
    // parent.
    std::unique_ptr<ShapeButton> inner_;
    std::unique_ptr<PictureView> sign_;
    Class1 tip_;
    ShapeButton* focusTarget_ = nullptr;
    HWND status_ = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::filesystem::path screenshot;
    // Only exactly two arguments after the program name select screenshot mode; anything else runs
    // the gallery interactively. The path is copied before LocalFree releases argv.
    if (argc == 3 && std::wstring(argv[1]) == L"--screenshot") screenshot = argv[2];
    LocalFree(argv);
    // OLE is started before any control is made and stopped only after the gallery's scope has
    // ended.
    OleInitialize(nullptr);
    int status = 0;
    try {
        Gallery gallery;
        // A show value of 0 would hide the window, so it is replaced with SW_SHOW.
        ShowWindow(gallery.hwnd(), show == 0 ? SW_SHOW : show);
        UpdateWindow(gallery.hwnd());
        if (!screenshot.empty()) {
            // Foreground and focus let the first live button draw its focus feedback in the saved
            // picture.
            SetForegroundWindow(gallery.hwnd());
            if (gallery.FocusTarget()) SetFocus(gallery.FocusTarget()->hWnd());
            // The pumps between steps let paint, focus and tip messages be handled before the next
            // step.
            PumpMessages(30);
            gallery.PointAtTheSign();
            PumpMessages(100);  // the tip shows after about 400 ms
            // Every child is repainted synchronously, so the capture holds current pixels.
            RedrawWindow(gallery.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PumpMessages(5);
            SaveWindowScreenshot(gallery.hwnd(), screenshot, 0);
        } else {
            // IsDialogMessageW gives the gallery dialog keys, so Tab moves between the buttons.
            RunMessageLoop([&](MSG& msg) { return IsDialogMessageW(gallery.hwnd(), &msg) != FALSE; });
        }
    } catch (const std::exception& error) {
        // A failure while building the gallery ends in a message box and exit status 1;
        // OleUninitialize still runs after the catch.
        MessageBoxW(nullptr, WideFromUtf8(error.what()).c_str(), L"controls-demo", MB_ICONSTOP);
        status = 1;
    }
    OleUninitialize();
    return status;
}
