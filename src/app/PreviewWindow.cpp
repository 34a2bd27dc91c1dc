#include "app/PreviewWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "app/Captions.h"
#include "app/Form1Settings.h"
#include "app/KeyActivation.h"
#include "app/ProgramResources.h"
#include "app/ProgramWindows.h"
#include "app/ResourceIds.h"
#include "generate/InterfacePreview.h"
#include "generate/TitleScreen.h"
#include "generate/TitleScreenRun.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Text.h"

namespace quorvane {
namespace {

constexpr wchar_t kClassName[] = L"QuorvanePreviewWindow";
constexpr wchar_t kPictureClassName[] = L"QuorvanePreviewPicture";
constexpr int kClientWidth = 793, kClientHeight = 480;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// The picture area: the title screen's 5:4 at 560 × 448.
constexpr int kAreaX = 16, kAreaY = 16, kAreaWidth = 560, kAreaHeight = 448;
constexpr int kColumnX = 592, kColumnWidth = 185;
constexpr COLORREF kAreaBackground = RGB(32, 32, 32);
// The line around the shown screen: where it ends shows, black bars and all.
constexpr COLORREF kScreenFrame = RGB(150, 150, 150);
enum ControlId {
    kCreateId = 31, kRestoreId,
    kOnlyKindId = 201, kWholeScreenId, kStretchId, kCropId, kInsideId, kScreenId,
};

const FontDescription kHeadingFont{"MS Sans Serif", 9.75, FW_BOLD};
const FontDescription kTextFont{"MS Sans Serif", 8.25};

// ---- The layout: the picture area on the left, the column of choices on
// its right, top down, in the window's client pixels --------------------------

// The headings in the system's highlight colour; the note in black and the
// qvn command in grey. Labels take their caption's size.
enum class LabelLook { kHeading, kNote, kCommand };
struct LabelSpot {
    std::unique_ptr<Label> PreviewWindow::Parts::*label;
    const char* name;
    int y;
    LabelLook look;
    const FontDescription* font;
    COLORREF colour() const {
        switch (look) {
        case LabelLook::kHeading: return GetSysColor(COLOR_HIGHLIGHT);
        case LabelLook::kNote: return RGB(0, 0, 0);
        case LabelLook::kCommand: return RGB(96, 96, 96);
        }
        return RGB(0, 0, 0);
    }
};
const LabelSpot kLabels[] = {
    {&PreviewWindow::Parts::showHeading, "LabelShow", 16, LabelLook::kHeading, &kHeadingFont},
    {&PreviewWindow::Parts::fitHeading, "LabelFit", 100, LabelLook::kHeading, &kHeadingFont},
    {&PreviewWindow::Parts::note, "LabelNote", 190, LabelLook::kNote, &kTextFont},
    {&PreviewWindow::Parts::command, "LabelCommand", 240, LabelLook::kCommand, &kTextFont},
    {&PreviewWindow::Parts::screenHeading, "LabelScreen", 276, LabelLook::kHeading, &kHeadingFont},
};

// The option buttons: what the preview shows (a group), then how the
// picture fits (a group).
struct OptionSpot {
    HWND PreviewWindow::Parts::*button;
    ControlId id;
    int y;
    bool firstOfGroup;
};
constexpr OptionSpot kOptions[] = {
    {&PreviewWindow::Parts::onlyKind, kOnlyKindId, 40, true},
    {&PreviewWindow::Parts::wholeScreen, kWholeScreenId, 60, false},
    {&PreviewWindow::Parts::stretch, kStretchId, 124, true},
    {&PreviewWindow::Parts::crop, kCropId, 144, false},
    {&PreviewWindow::Parts::inside, kInsideId, 164, false},
};
constexpr int kOptionHeight = 18;
// The list of players' screens: its height is the dropped list's.
constexpr int kScreenListY = 300, kScreenListHeight = 160;
constexpr int kCreateY = 360, kRestoreY = 400, kButtonHeight = 33;
// The close icon in the bottom right corner.
struct Spot {
    int x, y, width, height;
};
constexpr Spot kCloseIcon{kClientWidth - 48, kClientHeight - 38, 40, 32};

PreviewWindow* current = nullptr;  // one user-interface thread, one preview
HHOOK escapeHook = nullptr;

// Esc closes the preview whichever of its controls has the focus; not while
// one of its message boxes or prompts is the active window.
LRESULT CALLBACK EscapeHook(int code, WPARAM key, LPARAM flags) {
    const bool pressed = (flags & 0x80000000) == 0;
    // An open list of screens takes its own Esc.
    if (code == HC_ACTION && key == VK_ESCAPE && pressed && current && GetActiveWindow() == current->hwnd() &&
        !SendMessageW(current->Controls().screen, CB_GETDROPPEDSTATE, 0, 0)) {
        current->Close();
        return 1;
    }
    return CallNextHookEx(escapeHook, code, key, flags);
}

// The wait cursor while a preview is built, however the build ends.
class Busy {
public:
    explicit Busy(WindowBuilderServices& services) : services_(services) { services_.SetWorking(true); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    ~Busy() { services_.SetWorking(false); }

private:
    WindowBuilderServices& services_;
};

// `inner` (width × height) scaled to fit inside `outer`, centred.
RECT FitInside(int width, int height, const RECT& outer) {
    const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    int w = ow, h = static_cast<int>(std::lround(double(ow) * height / width));
    if (h > oh) h = oh, w = static_cast<int>(std::lround(double(oh) * width / height));
    w = std::max(w, 1), h = std::max(h, 1);
    const int x = outer.left + (ow - w) / 2, y = outer.top + (oh - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// A four-decimal fraction: what the window shows and qvn --focus takes back.
double FourDecimals(double value) { return std::round(value * 10000.0) / 10000.0; }

std::string FocusText(const PictureFit& fit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4g,%.4g", fit.focusX, fit.focusY);
    return text;
}

}  // namespace

// The picture area: shows a bitmap of its own size, and reports drags.
class PreviewPicture : public Window {
public:
    PreviewPicture(HWND parent, int x, int y, int width, int height) : shown_(width, height, 24) {
        RegisterWindowClass(kPictureClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
        Create(kPictureClassName, 0, L"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr);
    }
    ~PreviewPicture() override { Destroy(); }

    // Copies `picture` onto a dark area at `area` (client coordinates),
    // framed by a thin line just outside it.
    void Show(const DibBitmap& picture, const RECT& area) {
        const Rgb dark{GetRValue(kAreaBackground), GetGValue(kAreaBackground), GetBValue(kAreaBackground)};
        const Rgb frame{GetRValue(kScreenFrame), GetGValue(kScreenFrame), GetBValue(kScreenFrame)};
        for (int y = 0; y < shown_.height(); ++y)
            for (int x = 0; x < shown_.width(); ++x) {
                const bool onFrame = x >= area.left - 1 && x <= area.right && y >= area.top - 1 && y <= area.bottom;
                shown_.SetPixel(x, y, onFrame ? frame : dark);
            }
        for (int y = 0; y < picture.height() && area.top + y < shown_.height(); ++y)
            std::copy_n(picture.row(y), 3 * std::min(picture.width(), shown_.width() - int(area.left)),
                        shown_.row(area.top + y) + 3 * area.left);
        InvalidateRect(hwnd(), nullptr, FALSE);
        UpdateWindow(hwnd());
    }
    void SetDraggable(bool draggable) { draggable_ = draggable; }

    // Called on every move while the button is held, and once when it is let
    // go, with the distance from where it was pressed.
    std::function<void(int dx, int dy, bool released)> Dragged;
    std::function<bool()> Busy;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_PAINT: return OnPaint();
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, Busy && Busy() ? IDC_WAIT : draggable_ ? IDC_SIZEALL : IDC_ARROW));
            return TRUE;
        case WM_LBUTTONDOWN: return OnButton(true, lParam);
        case WM_LBUTTONUP: return OnButton(false, lParam);
        case WM_MOUSEMOVE:
            if (pressed_ && Dragged) Dragged(Dx(lParam), Dy(lParam), false);
            return 0;
        case WM_CAPTURECHANGED: pressed_ = false; return 0;
        default: return Default(message, wParam, lParam);
        }
    }
    const char* ReportName() const override { return "PreviewPicture"; }

    static int X(LPARAM l) { return static_cast<short>(LOWORD(l)); }
    static int Y(LPARAM l) { return static_cast<short>(HIWORD(l)); }
    int Dx(LPARAM l) const { return X(l) - from_.x; }
    int Dy(LPARAM l) const { return Y(l) - from_.y; }

    LRESULT OnButton(bool down, LPARAM lParam) {
        if (down) {
            if (!draggable_) return 0;
            pressed_ = true;
            from_ = POINT{X(lParam), Y(lParam)};
            SetCapture(hwnd());
            if (Dragged) Dragged(0, 0, false);
            return 0;
        }
        if (!pressed_) return 0;
        pressed_ = false;
        ReleaseCapture();
        if (Dragged) Dragged(Dx(lParam), Dy(lParam), true);
        return 0;
    }

    LRESULT OnPaint() {
        const gdi::PaintDc paint(hwnd());
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = shown_.width();
        info.bmiHeader.biHeight = shown_.height();  // bottom-up, as the bitmap's rows are
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(paint.get(), 0, 0, shown_.width(), shown_.height(), 0, 0, 0, shown_.height(), shown_.bits(),
                          &info, DIB_RGB_COLORS);
        return 0;
    }

    DibBitmap shown_;
    bool draggable_ = false, pressed_ = false;
    POINT from_{};
};

PreviewWindow* PreviewWindow::Current() { return current; }

PreviewWindow::PreviewWindow(Context context) : context_(std::move(context)) {
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW),
                        static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), ProgramIcon(32), ProgramIcon(16));
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    Create(kClassName, 0, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
           frame.bottom - frame.top, context_.owner, nullptr);
    try {
        CreateControls();
        ApplyLanguage();
        UpdateFitControls();
        Build();
    } catch (...) {
        Destroy();
        throw;
    }
    skin_ = std::make_unique<ClsSkinner>();
    skin_->SetPaintClientArea(false);
    skin_->LoadSkinFromFile(context_.programFolder / "Data" / "Skins" / "Deluxe.tkw");
    skin_->HookForm(hwnd());
    current = this;
    // Tab through its groups in reading order, the arrows within a group,
    // Enter and Space on the buttons.
    TakeDialogKeys(hwnd());
    if (!escapeHook) escapeHook = SetWindowsHookExW(WH_KEYBOARD, &EscapeHook, nullptr, GetCurrentThreadId());
    ProgramWindows::ShowCentredOn(hwnd(), context_.owner);
}

PreviewWindow::~PreviewWindow() {
    OnWindowGone();
    Destroy();
}

HWND PreviewWindow::PictureWindow() const { return controls_.picture ? controls_.picture->hwnd() : nullptr; }

void PreviewWindow::CreateControls() {
    const HWND me = hwnd();
    Parts& c = controls_;
    c.picture = std::make_unique<PreviewPicture>(me, kAreaX, kAreaY, kAreaWidth, kAreaHeight);
    c.picture->Dragged = [this](int dx, int dy, bool released) { OnDrag(dx, dy, released); };
    c.picture->Busy = [this] { return context_.services->Working(); };

    for (const LabelSpot& spot : kLabels)
        c.*spot.label = std::make_unique<Label>(me, spot.name, kColumnX, spot.y, L"", *spot.font, spot.colour());

    static const gdi::Font textFont = kTextFont.Create();
    for (const OptionSpot& spot : kOptions) {
        const DWORD group = spot.firstOfGroup ? WS_GROUP | WS_TABSTOP : 0;
        const HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | group,
                                            kColumnX, spot.y, kColumnWidth, kOptionHeight, me,
                                            reinterpret_cast<HMENU>(INT_PTR(spot.id)), nullptr, nullptr);
        if (!button) throw std::runtime_error("the preview window's option buttons could not be made");
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(textFont.get()), FALSE);
        c.*spot.button = button;
    }
    SendMessageW(c.onlyKind, BM_SETCHECK, BST_CHECKED, 0);
    // The players' screens as a drop-down list: one line of the column for
    // six choices; its list drops over the buttons below.
    // WS_GROUP: the fit's option buttons end before it.
    c.screen = CreateWindowExW(0, L"COMBOBOX", L"",
                               WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               kColumnX, kScreenListY, kColumnWidth, kScreenListHeight, me,
                               reinterpret_cast<HMENU>(INT_PTR(kScreenId)), nullptr, nullptr);
    if (!c.screen) throw std::runtime_error("the preview window's list of screens could not be made");
    SendMessageW(c.screen, WM_SETFONT, reinterpret_cast<WPARAM>(textFont.get()), FALSE);

    c.create = std::make_unique<ShapeButton>(me, kCreateId, "BtonCreate", ProgramButtonSettings("", IDR_GEAR),
                                             kColumnX, kCreateY, kColumnWidth, kButtonHeight);
    c.create->events.Click = [this] { OnCreateClick(); };
    ActivateOnKeys(*c.create, [this] { OnCreateClick(); });
    c.restore = std::make_unique<ShapeButton>(me, kRestoreId, "BtonRestore", ProgramButtonSettings("", 0), kColumnX,
                                              kRestoreY, kColumnWidth, kButtonHeight);
    const auto restore = [this] {
        if (context_.restore) context_.restore(hwnd());
    };
    c.restore->events.Click = restore;
    ActivateOnKeys(*c.restore, restore);
    c.close = std::make_unique<PictureBox>(me, "ImageClose", kCloseIcon.x, kCloseIcon.y, kCloseIcon.width,
                                           kCloseIcon.height, ResourcePicture(IDR_CLOSE_ICON));
    c.close->SetMouseCursor(HandPointer());
    c.close->Click = [this] { Close(); };
}

void PreviewWindow::ApplyLanguage() {
    const int language = context_.language;
    const InterfaceKind& kind = InterfaceKinds()[static_cast<std::size_t>(context_.kind)];
    const std::wstring kindCaption = WideFromUtf8(language == 0 ? kind.spanishCaption : kind.englishCaption);
    const std::wstring shows = view_ == View::Kind ? kindCaption : ProgramCaption(ProgramText::PreviewWholeScreen, language);
    SetWindowTextW(hwnd(), (std::wstring(ProgramCaption(ProgramText::PreviewTitle, language)) + L" - " + shows).c_str());
    // The system draws a new caption over the skin's; the skin draws it again.
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    controls_.showHeading->SetCaption(ProgramCaption(ProgramText::PreviewShowHeading, language));
    controls_.fitHeading->SetCaption(ProgramCaption(ProgramText::PreviewFitHeading, language));
    SetWindowTextW(controls_.onlyKind, (ProgramCaption(ProgramText::PreviewOnlyKind, language) + kindCaption).c_str());
    SetWindowTextW(controls_.wholeScreen, ProgramCaption(ProgramText::PreviewWholeScreen, language));
    SetWindowTextW(controls_.stretch, ProgramCaption(ProgramText::FitStretch, language));
    SetWindowTextW(controls_.crop, ProgramCaption(ProgramText::FitCrop, language));
    SetWindowTextW(controls_.inside, ProgramCaption(ProgramText::FitInside, language));
    controls_.create->SetCaption(ProgramCaption(ProgramText::PreviewCreate, language));
    controls_.restore->SetCaption(ProgramCaption(ProgramText::PreviewRestore, language));
    controls_.screenHeading->SetCaption(ProgramCaption(ProgramText::ScreenHeading, language));
    SendMessageW(controls_.screen, CB_RESETCONTENT, 0, 0);
    for (const PlayersScreen& screen : PlayersScreens())
        SendMessageW(controls_.screen, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PlayersScreenName(screen, language).c_str()));
    SendMessageW(controls_.screen, CB_SETCURSEL, WPARAM(context_.screen), 0);
}

// The fit's option button, what it does, and what qvn takes for it.
void PreviewWindow::UpdateFitControls() {
    const PictureFit& fit = context_.builder->Fit();
    SendMessageW(controls_.stretch, BM_SETCHECK, fit.mode == FitMode::Stretch ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(controls_.crop, BM_SETCHECK, fit.mode == FitMode::Crop ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(controls_.inside, BM_SETCHECK, fit.mode == FitMode::Pad ? BST_CHECKED : BST_UNCHECKED, 0);
    const ProgramText note = fit.mode == FitMode::Crop  ? ProgramText::NoteCrop
                             : fit.mode == FitMode::Pad ? ProgramText::NoteInside
                                                        : ProgramText::NoteStretch;
    controls_.note->SetCaption(ProgramCaption(note, context_.language));
    std::string command = "qvn: --fit ";
    command += fit.mode == FitMode::Crop ? "crop --focus " + FocusText(fit) : fit.mode == FitMode::Pad ? "pad" : "stretch";
    // On a line of its own: the column is narrower than the whole command.
    const std::string screen = PlayersScreenArgument(ChosenScreen());
    if (!screen.empty()) command += "\r\n    " + screen.substr(1);
    controls_.command->SetCaption(WideFromUtf8(command));
    controls_.picture->SetDraggable(fit.mode == FitMode::Crop);
}

const PlayersScreen& PreviewWindow::ChosenScreen() const {
    return PlayersScreens()[static_cast<std::size_t>(context_.screen)];
}

SIZE PreviewWindow::FitCanvas() const {
    const PlayersScreen& screen = ChosenScreen();
    if (screen.Chosen()) return SIZE{screen.width, screen.height};
    if (view_ == View::Screen) return SIZE{kTitleScreenWidth, kTitleScreenHeight};
    const InterfaceKind& kind = InterfaceKinds()[static_cast<std::size_t>(context_.kind)];
    return SIZE{kind.canvasWidth, kind.canvasHeight};
}

SIZE PreviewWindow::ShownShape() const {
    if (view_ == View::Screen) return FitCanvas();
    return KindAreaOnScreen(InterfaceKinds()[static_cast<std::size_t>(context_.kind)], ChosenScreen());
}

void PreviewWindow::Build() {
    const Busy busy(*context_.services);
    const auto start = std::chrono::steady_clock::now();
    InterfaceBuilder& builder = *context_.builder;
    const PlayersScreenCanvases canvases(builder, builder.Fit(), ChosenScreen(), view_ == View::Screen);
    const SIZE shape = ShownShape();
    if (view_ == View::Screen) {
        preview_ = PreviewTitleScreen(builder, shape.cx, shape.cy);
    } else {
        DibBitmap canvas = PreviewKind(builder, InterfaceKinds()[static_cast<std::size_t>(context_.kind)]);
        if (canvas.width() == shape.cx && canvas.height() == shape.cy) {
            preview_ = std::move(canvas);
        } else {
            // Stretched as the client stretches it on the players' screen.
            preview_ = DibBitmap(shape.cx, shape.cy, 24, DibBitmap::Uninitialised);
            ScaleOntoCanvas(canvas, preview_, FitMode::Stretch);
        }
    }
    // The reduced picture a drag draws from, made once per picture.
    const DibBitmap& picture = builder.WorkingPicture();
    const std::size_t size = std::size_t(picture.width()) * std::size_t(picture.height());
    if (reduced_.empty() || reducedFrom_ != size) {
        const double factor =
            std::min(1.0, std::max(2.0 * kAreaWidth / picture.width(), 2.0 * kAreaHeight / picture.height()));
        reduced_ = DibBitmap(std::max(1, int(std::lround(picture.width() * factor))),
                             std::max(1, int(std::lround(picture.height() * factor))), 24, DibBitmap::Uninitialised);
        ScaleOntoCanvas(picture, reduced_, FitMode::Stretch);
        reducedFrom_ = size;
    }
    ShowScaled(preview_);
    lastBuildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PreviewWindow::Rebuild() {
    try {
        Build();
    } catch (const std::exception& failure) {
        context_.services->SetWorking(false);
        ShowMessageBox(hwnd(),
                       Utf8FromWide(ProgramCaption(ProgramText::PreviewFailed, context_.language)) + failure.what(),
                       MB_ICONEXCLAMATION, kProgramTitle);
    }
}

// `picture` (the preview, or a drag's quick canvas) scaled smoothly into the
// picture area, keeping its shape.
void PreviewWindow::ShowScaled(const DibBitmap& picture) {
    const SIZE shape = ShownShape();
    // A pixel all round is kept for the frame.
    shownArea_ = FitInside(shape.cx, shape.cy, RECT{1, 1, kAreaWidth - 1, kAreaHeight - 1});
    DibBitmap shown(shownArea_.right - shownArea_.left, shownArea_.bottom - shownArea_.top, 24, DibBitmap::Uninitialised);
    ScaleOntoCanvas(picture, shown, FitMode::Stretch);
    controls_.picture->Show(shown, shownArea_);
}

// The fit a drag of (dx, dy) picture-area pixels makes: the picture follows
// the mouse, so the part kept moves the other way. The focus stays where it
// still moves the part kept, and is kept to four decimals.
PictureFit PreviewWindow::DraggedFit(int dx, int dy) const {
    const DibBitmap& picture = reduced_;
    const SIZE canvas = FitCanvas();
    const SourceArea kept = FitSourceArea(picture.width(), picture.height(), canvas.cx, canvas.cy, dragStart_);
    const double shownWidth = shownArea_.right - shownArea_.left;
    // A single kind made for a players' screen shows a band of the screen the
    // picture is fitted onto, as wide as it: the screen's height at that scale.
    const double shownHeight = view_ == View::Kind && ChosenScreen().Chosen()
                                   ? shownWidth * canvas.cy / canvas.cx
                                   : double(shownArea_.bottom - shownArea_.top);
    PictureFit fit = dragStart_;
    const double halfX = 0.5 * double(kept.width) / picture.width(), halfY = 0.5 * double(kept.height) / picture.height();
    fit.focusX = std::clamp(fit.focusX - dx * (double(kept.width) / shownWidth) / picture.width(), halfX, 1 - halfX);
    fit.focusY = std::clamp(fit.focusY - dy * (double(kept.height) / shownHeight) / picture.height(), halfY, 1 - halfY);
    fit.focusX = FourDecimals(fit.focusX), fit.focusY = FourDecimals(fit.focusY);
    return fit;
}

// While dragging, the reduced picture is fitted straight onto the area: the
// canvas as the crop will make it. When the mouse is let go the preview is
// built again by the run's pipeline.
void PreviewWindow::OnDrag(int dx, int dy, bool released) {
    if (reduced_.empty()) return;
    if (dx == 0 && dy == 0 && !released) {
        dragStart_ = context_.builder->Fit();
        return;
    }
    const PictureFit fit = DraggedFit(dx, dy);
    if (!released) {
        controls_.picture->Show(QuickCanvas(fit), shownArea_);
        return;
    }
    context_.builder->SetFit(fit);
    dragStart_ = fit;
    UpdateFitControls();
    if (context_.fitChanged) context_.fitChanged();
    Rebuild();
}

// The reduced picture fitted onto the shown area; a single kind made for a
// players' screen is the band of that screen, fitted at the shown scale.
DibBitmap PreviewWindow::QuickCanvas(const PictureFit& fit) const {
    const int width = shownArea_.right - shownArea_.left, height = shownArea_.bottom - shownArea_.top;
    DibBitmap quick(width, height, 24, DibBitmap::Uninitialised);
    if (view_ == View::Screen || !ChosenScreen().Chosen()) {
        ScaleOntoCanvas(reduced_, quick, fit);
        return quick;
    }
    const SIZE screenSize = FitCanvas();
    const int screenHeight = std::max(height, int(std::lround(double(screenSize.cy) * width / screenSize.cx)));
    DibBitmap screen(width, screenHeight, 24, DibBitmap::Uninitialised);
    ScaleOntoCanvas(reduced_, screen, fit);
    const ScreenPlacement& placement = InterfaceKinds()[static_cast<std::size_t>(context_.kind)].placement;
    const int top = std::clamp(int(std::lround(double(placement.top) * screenHeight / placement.basisHeight)), 0,
                               screenHeight - height);
    for (int y = 0; y < height; ++y) std::copy_n(screen.row(top + y), 3 * width, quick.row(y));
    return quick;
}

void PreviewWindow::SetScreen(int screen) {
    if (screen < 0 || screen >= int(PlayersScreens().size()) || screen == context_.screen) return;
    context_.screen = screen;
    SendMessageW(controls_.screen, CB_SETCURSEL, WPARAM(screen), 0);
    UpdateFitControls();
    if (context_.screenChanged) context_.screenChanged(screen);
    Rebuild();
}

void PreviewWindow::SetView(View view) {
    if (view == view_) return;
    view_ = view;
    SendMessageW(controls_.onlyKind, BM_SETCHECK, view == View::Kind ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(controls_.wholeScreen, BM_SETCHECK, view == View::Screen ? BST_CHECKED : BST_UNCHECKED, 0);
    ApplyLanguage();
    Rebuild();
}

void PreviewWindow::SetFitMode(FitMode mode) {
    PictureFit fit = context_.builder->Fit();
    if (fit.mode == mode) return;
    fit.mode = mode;  // a crop keeps where it was dragged to
    context_.builder->SetFit(fit);
    dragStart_ = fit;
    UpdateFitControls();
    if (context_.fitChanged) context_.fitChanged();
    Rebuild();
}

// Runs what the window shows: the kind, or the whole title screen with one
// folder prompt and one message.
void PreviewWindow::OnCreateClick() {
    InterfaceBuilder& builder = *context_.builder;
    WindowBuilderServices& services = *context_.services;
    const HWND owner = services.Owner();
    services.SetOwner(hwnd());
    RunReport report;
    try {
        const PlayersScreenCanvases canvases(builder, builder.Fit(), ChosenScreen(), view_ == View::Screen);
        if (view_ == View::Screen) {
            const std::vector<const InterfaceKind*> kinds = TitleScreenKinds();
            const std::string prompt = Utf8FromWide(ProgramCaption(ProgramText::ScreenPrompt, context_.language));
            report = builder.RunKinds(kinds, prompt);
        } else {
            const InterfaceKind& kind = InterfaceKinds()[static_cast<std::size_t>(context_.kind)];
            const InterfaceKind* const kinds[] = {&kind};
            report = builder.RunKinds(kinds, kind.folderPromptTitle);
        }
    } catch (const std::exception& failure) {
        services.SetWorking(false);
        ShowMessageBox(hwnd(), RunFailureMessage(failure.what()), MB_ICONEXCLAMATION, kProgramTitle);
    }
    services.SetWorking(false);
    services.SetOwner(owner);
    if (context_.ran) context_.ran(report);
}

void PreviewWindow::Close() {
    if (hwnd()) PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

LRESULT PreviewWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_SETCURSOR: return OnSetCursor(wParam, lParam);
    case WM_CLOSE: return OnClose();
    case WM_DESTROY: OnDestroy(); return 0;
    default: return Default(message, wParam, lParam);
    }
}

LRESULT PreviewWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kScreenId) {
        // The preview is built again once the list is closed on a choice, not
        // for every line the selection passes while it is open.
        const int notification = HIWORD(wParam);
        const bool dropped = SendMessageW(controls_.screen, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
        if (notification == CBN_CLOSEUP || (notification == CBN_SELCHANGE && !dropped))
            SetScreen(int(SendMessageW(controls_.screen, CB_GETCURSEL, 0, 0)));
        return 0;
    }
    if (HIWORD(wParam) != BN_CLICKED) return Default(WM_COMMAND, wParam, lParam);
    switch (LOWORD(wParam)) {
    case kOnlyKindId: SetView(View::Kind); break;
    case kWholeScreenId: SetView(View::Screen); break;
    case kStretchId: SetFitMode(FitMode::Stretch); break;
    case kCropId: SetFitMode(FitMode::Crop); break;
    case kInsideId: SetFitMode(FitMode::Pad); break;
    default: return Default(WM_COMMAND, wParam, lParam);
    }
    return 0;
}

LRESULT PreviewWindow::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (context_.services->Working()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
    }
    return Default(WM_SETCURSOR, wParam, lParam);
}

// However it closes (its icon, the frame's button, Esc, Alt+F4), the owner
// takes input again first and then the activation: the system need not hand
// it back to a window that was disabled (Wine hands it to no window at all).
LRESULT PreviewWindow::OnClose() {
    const HWND owner = context_.owner;
    EnableWindow(owner, TRUE);
    const bool active = GetActiveWindow() == hwnd();
    Default(WM_CLOSE, 0, 0);  // destroys the window
    if (active && IsWindowVisible(owner)) SetForegroundWindow(owner);
    return 0;
}

void PreviewWindow::OnDestroy() {
    EnableWindow(context_.owner, TRUE);
    TakeDialogKeys(hwnd(), false);
    if (skin_) skin_->UnHookForm(hwnd());
    releasedSkin_ = std::move(skin_);
}

void PreviewWindow::OnWindowGone() {
    controls_ = Parts{};
    if (current == this) {
        current = nullptr;
        if (escapeHook) UnhookWindowsHookEx(escapeHook);
        escapeHook = nullptr;
    }
}

}  // namespace quorvane
