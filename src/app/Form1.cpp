#include "app/Form1.h"

#include <shellapi.h>

#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

#include "app/Captions.h"
#include "app/Dialogo.h"
#include "app/Files.h"
#include "app/Form1Settings.h"
#include "app/Form2.h"
#include "app/Form3.h"
#include "app/KeyActivation.h"
#include "app/PathEntry.h"
#include "app/PlayersScreen.h"
#include "app/PreviewWindow.h"
#include "app/ProgramResources.h"
#include "app/ProgramTitle.h"
#include "app/ProgramWindows.h"
#include "app/ResourceIds.h"
#include "app/TexturesWindow.h"
#include "generate/GameFileBackup.h"
#include "generate/TileExport.h"
#include "platform/win32/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Text.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kClassName[] = L"QuorvaneForm1";
constexpr int kClientWidth = 757, kClientHeight = 269;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kFirstOptionId = 101;
// What shows before the skin paints, and if the skin cannot be loaded.
constexpr COLORREF kPlainBackground = RGB(30, 36, 50);

const FontDescription kWindowFont{"MS Sans Serif", 8.25};
const FontDescription kBoldFont{"MS Sans Serif", 8.25, FW_BOLD};
// The fit line: light on a dark background (the skin's, the window's
// plain one), dark on a light one.
constexpr COLORREF kFitStatusLight = RGB(232, 222, 170), kFitStatusDark = RGB(40, 36, 20);

// The runs of the five kinds, in the order of the option buttons.
struct KindRun {
    RunProcedure procedure;
    std::int16_t variantCode;
};
constexpr KindRun kKindRuns[] = {
    {RunProcedure::MakeHeadboard, 10}, {RunProcedure::MakeLoading, 10}, {RunProcedure::MakeLoading, 11},
    {RunProcedure::MakeFooter, 10},    {RunProcedure::MakeLoad, 10},
};

// ---- The layout: where everything sits, in its parent's client pixels -------

// The pictures on the window itself, by their number (Image1 ... Image6).
struct PictureSpot {
    int number, x, y, width, height, resource;
    bool clickable;
};
constexpr PictureSpot kPictures[] = {
    {1, 248, 8, 247, 47, IDR_LOGO_BANNER, false},
    {5, 632, 8, 47, 40, IDR_FLAG_SPAIN, true},
    {6, 688, 8, 47, 40, IDR_FLAG_UNITED_STATES, true},
    {4, 592, 200, 64, 64, IDR_INFORMATION_ICON, true},
    {3, 664, 200, 64, 64, IDR_CLOSE_ICON, true},
};

// The three numbered panels, side by side on the window.
constexpr int kPanelX[] = {24, 264, 504};
constexpr int kPanelTop = 64, kPanelWidth = 233, kPanelHeight = 121;
constexpr int kFirstPanelId = 11;

// The labels, by their number, in the panel (1 to 3) they sit in. A link
// label is drawn in the system's highlight colour. Width and height 0: the
// label takes its caption's size.
enum LabelLook { kText, kBold, kLink, kBoldLink };
struct LabelSpot {
    int number, panel, x, y;
    LabelLook look;
    int width = 0, height = 0;
};
constexpr LabelSpot kLabels[] = {
    {1, 1, 24, 40, kBold},
    // The kind rows, 16 pixels apart: caption (selects the kind), example link.
    {2, 2, 32, 32, kText}, {13, 2, 128, 32, kLink, 83, 13},
    {3, 2, 32, 48, kText}, {12, 2, 128, 48, kLink, 83, 13},
    {4, 2, 32, 64, kText}, {11, 2, 128, 64, kLink, 83, 13},
    {5, 2, 32, 80, kText}, {10, 2, 128, 80, kLink, 83, 13},
    {8, 2, 32, 96, kText}, {9, 2, 128, 96, kLink, 83, 13},
    // "¿Preview?" opens the preview window: a link, as the example links are.
    {6, 3, 80, 32, kBoldLink},
    // The note's first line clears the "¿Preview?" link above it (at 40 the
    // two touched).
    {7, 3, 8, 45, kBold},
};

// The kind rows of the second panel, top down: caption label, example label.
struct KindRow {
    int captionLabel, exampleLabel;
};
constexpr KindRow kKindRows[] = {{2, 13}, {3, 12}, {4, 11}, {5, 10}, {8, 9}};
// The option buttons at the left end of the kind rows.
constexpr int kOptionX = 16, kOptionTop = 32, kOptionStep = 16, kOptionSize = 13;

// The file box and the search button in the first panel; the create button
// sits where the search button does, in the third.
constexpr RECT kFileBox{24, 56, 24 + 185, 56 + 19};
constexpr RECT kButton{24, 80, 24 + 185, 80 + 33};
constexpr int kFileBoxId = 20, kSearchButtonId = 21, kMakeButtonId = 31;

// The fit line, under the panels on the window's own background, and the
// band it may take (its text is as long as the language makes it).
constexpr POINT kFitLine{24, 196};
constexpr RECT kFitLineArea{24, 196, 584, 210};

// WCAG 2 relative luminance and contrast ratio.
double Luminance(COLORREF colour) {
    const auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) + 0.0722 * linear(GetBValue(colour));
}
double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of the fit line's two colours, the one that stands out more from `backdrop`.
COLORREF ReadableOn(COLORREF backdrop) {
    return Contrast(kFitStatusLight, backdrop) >= Contrast(kFitStatusDark, backdrop) ? kFitStatusLight : kFitStatusDark;
}

COLORREF AverageColour(const Canvas& canvas, const RECT& area) {
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x, ++count) {
            const COLORREF pixel = canvas.Pixel(x, y);
            red += GetRValue(pixel), green += GetGValue(pixel), blue += GetBValue(pixel);
        }
    return RGB(int(red / count + 0.5), int(green / count + 0.5), int(blue / count + 0.5));
}

std::string Say(ProgramText text, int language) { return Utf8FromWide(ProgramCaption(text, language)); }

void AddStyle(HWND window, LONG_PTR bits) {
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | bits);
}

// The dialog navigation goes through a window's children in their order:
// `control` goes after its siblings.
void PlaceLastInTabOrder(HWND control) {
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Ctrl+T opens the Textures window whichever of the main window's controls
// has the focus (each takes its own keys); not while another window of the
// program is active or the main window takes no input.
Form1* texturesKeyOwner = nullptr;  // one user-interface thread, one main window
HHOOK texturesKeyHook = nullptr;
LRESULT CALLBACK TexturesKeyHook(int code, WPARAM key, LPARAM flags) {
    const bool pressed = (flags & 0x80000000) == 0, repeated = (flags & 0x40000000) != 0;
    if (code == HC_ACTION && key == 'T' && pressed && !repeated && texturesKeyOwner &&
        (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000) &&
        GetActiveWindow() == texturesKeyOwner->hwnd() && IsWindowEnabled(texturesKeyOwner->hwnd())) {
        PostMessageW(texturesKeyOwner->hwnd(), WM_SYSCOMMAND, Form1::kTexturesCommand, 0);
        return 1;
    }
    return CallNextHookEx(texturesKeyHook, code, key, flags);
}

// The wait cursor for as long as the scope lives, however it is left: a
// failing step must not leave the window looking busy.
class WorkingScope {
public:
    WorkingScope(WindowBuilderServices& services, bool startNow) : services_(services) {
        if (startNow) services_.SetWorking(true);
    }
    WorkingScope(const WorkingScope&) = delete;
    WorkingScope& operator=(const WorkingScope&) = delete;
    ~WorkingScope() { services_.SetWorking(false); }

private:
    WindowBuilderServices& services_;
};

}  // namespace

Form1::Form1(fs::path programFolder, Form3& examples)
    : programFolder_(std::move(programFolder)), examples_(examples) {
    static const gdi::Brush plain(CreateSolidBrush(kPlainBackground));
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW), plain.get(), ProgramIcon(32),
                        ProgramIcon(16));
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const std::wstring title = WideFromUtf8(kTitleLine);
    Create(kClassName, 0, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
           frame.bottom - frame.top, nullptr, nullptr);
    // The window's own icons, not only its class's: whoever asks the window
    // (WM_GETICON: the skinned caption, the task switcher) gets them.
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ProgramIcon(32)));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ProgramIcon(16)));
    ProgramWindows::Opened();
    services_.SetOwner(hwnd());
    CreateControls();
    StartUp();
    DragAcceptFiles(hwnd(), TRUE);
    // Tab through the panels, the arrows within the kinds, Enter and Space
    // on the buttons.
    TakeDialogKeys(hwnd());
    // The file box has the focus from the start: typing goes there, and
    // Shift+Tab goes back from it.
    focusBeforeInactive_ = controls_.txtFile;
    texturesKeyOwner = this;
    if (!texturesKeyHook)
        texturesKeyHook = SetWindowsHookExW(WH_KEYBOARD, &TexturesKeyHook, nullptr, GetCurrentThreadId());
}

Form1::~Form1() {
    // Controls first, while the window they live in still exists.
    preview_.reset();
    textures_.reset();
    controls_.fitStatus.reset();
    for (auto& label : controls_.labels) label.reset();
    controls_.btonBuscar.reset();
    controls_.btonMake.reset();
    for (auto& panel : controls_.framePanels) panel.reset();
    Destroy();
}

void Form1::CreateControls() {
    const HCURSOR hand = HandPointer();
    const auto skinBackground = [this](HDC dc, const RECT& area) {
        if (!skin_ || !skin_->PaintClientBackground(dc, area)) {
            const gdi::Brush plain(CreateSolidBrush(kPlainBackground));
            FillRect(dc, &area, plain.get());
        }
    };
    for (const PictureSpot& spot : kPictures) {
        auto& box = controls_.images[static_cast<std::size_t>(spot.number)];
        box = std::make_unique<PictureBox>(hwnd(), "Image" + std::to_string(spot.number), spot.x, spot.y, spot.width,
                                           spot.height, ResourcePicture(spot.resource), skinBackground);
        if (spot.clickable) box->SetMouseCursor(hand);
    }
    controls_.images[5]->Click = [this] { SetLanguage(0); };
    controls_.images[6]->Click = [this] { SetLanguage(1); };
    controls_.images[4]->Click = [this] { ShowAbout(); };
    controls_.images[3]->Click = [this] { PostMessageW(hwnd(), WM_CLOSE, 0, 0); };
    controls_.images[4]->MouseMove = [this] { StartTip(true); };
    controls_.images[3]->MouseMove = [this] { StartTip(false); };

    struct PanelHost : ControlHost {
        ColourValue AmbientBackColor() const override { return kPlainBackground; }
        FontDescription AmbientFont() const override { return kWindowFont; }
    };
    static PanelHost host;
    for (std::size_t i = 0; i < controls_.framePanels.size(); ++i) {
        const std::string name = "FramePanel" + std::to_string(i + 1);
        controls_.framePanels[i] = std::make_unique<FramePanel>(hwnd(), kFirstPanelId + static_cast<int>(i), name,
                                                       Form1Settings(name), kPanelX[i], kPanelTop, kPanelWidth,
                                                       kPanelHeight, &host);
    }
    const COLORREF link = GetSysColor(COLOR_HIGHLIGHT);
    for (const LabelSpot& spot : kLabels) {
        const bool bold = spot.look == kBold || spot.look == kBoldLink;
        const COLORREF colour = spot.look == kLink || spot.look == kBoldLink ? link : 0;
        auto& label = controls_.labels[static_cast<std::size_t>(spot.number)];
        label = std::make_unique<Label>(controls_.framePanels[static_cast<std::size_t>(spot.panel - 1)]->hwnd(),
                                        "Label" + std::to_string(spot.number), spot.x, spot.y, L"",
                                        bold ? kBoldFont : kWindowFont, colour, spot.width, spot.height);
    }

    // First panel: the picture.
    const HWND first = controls_.framePanels[0]->hwnd();
    controls_.txtFile = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                     kFileBox.left, kFileBox.top, kFileBox.right - kFileBox.left,
                                     kFileBox.bottom - kFileBox.top, first, reinterpret_cast<HMENU>(kFileBoxId),
                                     nullptr, nullptr);
    static const gdi::Font windowFont = kWindowFont.Create();
    SendMessageW(controls_.txtFile, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont.get()), FALSE);
    controls_.btonBuscar = std::make_unique<ShapeButton>(first, kSearchButtonId, "BtonBuscar", Form1Settings("BtonBuscar"),
                                                kButton.left, kButton.top, kButton.right - kButton.left,
                                                kButton.bottom - kButton.top);
    controls_.btonBuscar->events.Click = [this] { OnSearchClick(); };
    ActivateOnKeys(*controls_.btonBuscar, [this] { OnSearchClick(); });

    // Second panel: the kinds, one row each.
    const HWND second = controls_.framePanels[1]->hwnd();
    for (int row = 0; row < 5; ++row) {
        const DWORD group = row == 0 ? WS_GROUP | WS_TABSTOP : 0;
        // BS_NOTIFY: the focus they take shows on their kind's caption.
        controls_.options[row] = CreateWindowExW(0, L"BUTTON", L"",
                                              WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_NOTIFY | group,
                                              kOptionX, kOptionTop + kOptionStep * row, kOptionSize, kOptionSize,
                                              second, reinterpret_cast<HMENU>(kFirstOptionId + row), nullptr, nullptr);
        Label& caption = *controls_.labels[static_cast<std::size_t>(kKindRows[row].captionLabel)];
        caption.SetMouseCursor(hand);
        caption.Click = [this, row] { SelectOption(row); };
        Label& example = *controls_.labels[static_cast<std::size_t>(kKindRows[row].exampleLabel)];
        example.SetMouseCursor(hand);
        example.Click = [this, row] { ShowExample(row); };
    }
    SelectOption(0);
    // The example links: one Tab stop after the kinds, the arrow keys
    // going through the rows, as through the kinds.
    for (int row = 0; row < 5; ++row) {
        Label& example = *controls_.labels[static_cast<std::size_t>(kKindRows[row].exampleLabel)];
        example.SetTakesFocus(row == 0);
        if (row == 0) AddStyle(example.hwnd(), WS_GROUP);
        PlaceLastInTabOrder(example.hwnd());
    }

    // Third panel: create.
    controls_.labels[6]->SetMouseCursor(hand);
    controls_.labels[6]->Click = [this] { OnPreviewClick(); };
    controls_.labels[6]->SetTakesFocus();  // between the kinds and Create
    controls_.btonMake = std::make_unique<ShapeButton>(controls_.framePanels[2]->hwnd(), kMakeButtonId, "BtonMake",
                                              Form1Settings("BtonMake"), kButton.left, kButton.top,
                                              kButton.right - kButton.left, kButton.bottom - kButton.top);
    controls_.btonMake->events.Click = [this] { OnMakeClick(); };
    ActivateOnKeys(*controls_.btonMake, [this] { OnMakeClick(); });

    // The fit and the players' screen the next run uses, chosen in the
    // preview window.
    controls_.fitStatus = std::make_unique<Label>(hwnd(), "LabelFitStatus", kFitLine.x, kFitLine.y, L"", kBoldFont,
                                         kFitStatusLight);

    // After the panels in the Tab order: the flags (one stop, the arrows
    // between them), then the About and Exit icons.
    for (const int number : {5, 6, 4, 3}) {
        PictureBox& icon = *controls_.images[static_cast<std::size_t>(number)];
        icon.SetTakesFocus(number != 6);
        if (number != 6) AddStyle(icon.hwnd(), WS_GROUP);
        PlaceLastInTabOrder(icon.hwnd());
    }
}

// The start-up sequence, in its order.
void Form1::StartUp() {
    workImagePath_ = programFolder_ / "Data" / "imgtemp.tkw";
    services_.SetWorkingImage(workImagePath_);
    builder_ = std::make_unique<InterfaceBuilder>(programFolder_, services_);
    // Every run keeps the game files it replaces (qvn restore and the window
    // menu put them back).
    builder_->SetKeepsBackups(true);

    skin_ = std::make_unique<ClsSkinner>();
    skin_->SetPaintClientArea(true);
    skin_->LoadSkinFromFile(programFolder_ / "Data" / "Skins" / "Deluxe.tkw");
    skin_->HookForm(hwnd());

    language_ = 1;
    ApplyLanguage();
    const RECT client{0, 0, kClientWidth, kClientHeight};
    Canvas background(kClientWidth, kClientHeight);
    if (skin_->PaintClientBackground(background.dc(), client)) {
        skinBrush_.Reset(CreatePatternBrush(background.bitmap()));
    } else {
        // No skin: the line sits on the window's own plain background.
        FillRect(background.dc(), &client, gdi::Brush(CreateSolidBrush(kPlainBackground)).get());
        skinBrush_.Reset(CreateSolidBrush(kPlainBackground));
    }
    background.Flush();
    controls_.fitStatus->SetForeColor(ReadableOn(AverageColour(background, kFitLineArea)));
    const std::wstring restore = ProgramCaption(ProgramText::MenuRestore, language_);
    const HMENU menu = GetSystemMenu(hwnd(), FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kRestoreCommand, restore.c_str());
    AppendMenuW(menu, MF_STRING, kTexturesCommand, ProgramCaption(ProgramText::MenuTextures, language_));

    // A working image left by an earlier run is never reused; one that
    // cannot be deleted stays, and the next choice reports it.
    if (FileExists(workImagePath_)) {
        try {
            services_.RemoveFile(workImagePath_);
        } catch (const FileError&) {
        }
    }

    tip_ = std::make_unique<Class1>();
    tip_->SetIcono(TipIcon::kInformation);
    tip_->SetEstilo(TipStyle::kRectangle);
    tip_->SetDuracion(5000);
    // Kept: given twice, as the start-up sequence is kept step for step,
    // and with no tip open yet the second call sends nothing.
    tip_->SetIcono(TipIcon::kInformation);
}

void Form1::Show() {
    RECT window{}, work{};
    GetWindowRect(hwnd(), &window);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = window.right - window.left, height = window.bottom - window.top;
    SetWindowPos(hwnd(), nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ProgramWindows::ShowPainted(hwnd());
    if (GetActiveWindow() == hwnd() && GetFocus() == hwnd()) SetFocus(controls_.txtFile);
}

// ---- Languages --------------------------------------------------------------

void Form1::SetLanguage(std::int16_t language) {
    language_ = language;
    ApplyLanguage();
}

void Form1::ApplyLanguage() {
    if (language_ != 0 && language_ != 1) return;
    for (const Caption& caption : CaptionTable())
        SetCaptionOf(caption.target, language_ == 0 ? caption.spanish : caption.english);
    // What the program added to the window speaks its language too.
    services_.SetLanguage(language_);
    ShowFitStatus();
    ModifyMenuW(GetSystemMenu(hwnd(), FALSE), kRestoreCommand, MF_BYCOMMAND | MF_STRING, kRestoreCommand,
                ProgramCaption(ProgramText::MenuRestore, language_));
    ModifyMenuW(GetSystemMenu(hwnd(), FALSE), kTexturesCommand, MF_BYCOMMAND | MF_STRING, kTexturesCommand,
                ProgramCaption(ProgramText::MenuTextures, language_));
}

void Form1::ShowFitStatus() {
    if (!controls_.fitStatus || !builder_) return;
    const PictureFit& fit = builder_->Fit();
    std::wstring text = ProgramCaption(ProgramText::FitStatus, language_);
    text += ProgramCaption(fit.mode == FitMode::Crop  ? ProgramText::FitCrop
                           : fit.mode == FitMode::Pad ? ProgramText::FitInside
                                                      : ProgramText::FitStretch,
                           language_);
    if (fit.mode == FitMode::Crop && !(fit.focusX == 0.5 && fit.focusY == 0.5)) {
        wchar_t where[48];
        swprintf(where, 48, L" (%d %%, %d %%)", int(std::lround(fit.focusX * 100)), int(std::lround(fit.focusY * 100)));
        text += where;
    }
    text += ProgramCaption(ProgramText::ScreenStatus, language_);
    text += PlayersScreenName(PlayersScreens()[static_cast<std::size_t>(screen_)], language_);
    controls_.fitStatus->SetCaption(text);
}

namespace {

// Where each caption of the program's table is shown, in the order of
// CaptionTarget: a frame panel, a button or a label by its number, or the
// text of a tip.
struct CaptionPlace {
    enum Holder { kPanel, kButton, kLabel, kTip } holder;
    std::size_t index;  // FramePanel1 0; BtonBuscar 0, BtonMake 1; LabelN N; a tip's text by kTipTexts
};
constexpr CaptionPlace kCaptionPlaces[] = {
    {CaptionPlace::kPanel, 0},  {CaptionPlace::kLabel, 1},  {CaptionPlace::kButton, 0}, {CaptionPlace::kPanel, 1},
    {CaptionPlace::kLabel, 2},  {CaptionPlace::kLabel, 3},  {CaptionPlace::kLabel, 4},  {CaptionPlace::kLabel, 5},
    {CaptionPlace::kPanel, 2},  {CaptionPlace::kLabel, 6},  {CaptionPlace::kLabel, 7},  {CaptionPlace::kButton, 1},
    {CaptionPlace::kTip, 0},    {CaptionPlace::kTip, 1},    {CaptionPlace::kTip, 2},    {CaptionPlace::kTip, 3},
    {CaptionPlace::kLabel, 8},  {CaptionPlace::kLabel, 9},  {CaptionPlace::kLabel, 10}, {CaptionPlace::kLabel, 11},
    {CaptionPlace::kLabel, 12}, {CaptionPlace::kLabel, 13},
};
static_assert(std::size(kCaptionPlaces) == static_cast<std::size_t>(CaptionTarget::Label13) + 1);
constexpr std::wstring Form1::TipTexts::*kTipTexts[] = {&Form1::TipTexts::aboutTitle, &Form1::TipTexts::aboutText,
                                                         &Form1::TipTexts::exitTitle, &Form1::TipTexts::exitText};

const CaptionPlace& PlaceOf(CaptionTarget target) { return kCaptionPlaces[static_cast<std::size_t>(target)]; }

}  // namespace

std::wstring Form1::CaptionOf(CaptionTarget target) const {
    const CaptionPlace& place = PlaceOf(target);
    switch (place.holder) {
    case CaptionPlace::kPanel: return controls_.framePanels[place.index]->Caption();
    case CaptionPlace::kButton: return (place.index == 0 ? controls_.btonBuscar : controls_.btonMake)->Caption();
    case CaptionPlace::kLabel: return controls_.labels[place.index]->Caption();
    case CaptionPlace::kTip: return tipTexts_.*kTipTexts[place.index];
    }
    return {};
}

void Form1::SetCaptionOf(CaptionTarget target, const wchar_t* text) {
    const CaptionPlace& place = PlaceOf(target);
    switch (place.holder) {
    case CaptionPlace::kPanel: controls_.framePanels[place.index]->SetCaption(text); return;
    case CaptionPlace::kButton: (place.index == 0 ? controls_.btonBuscar : controls_.btonMake)->SetCaption(text); return;
    case CaptionPlace::kLabel: controls_.labels[place.index]->SetCaption(text); return;
    case CaptionPlace::kTip: tipTexts_.*kTipTexts[place.index] = text; return;
    }
}

// ---- Picture choice and runs -------------------------------------------------

std::wstring Form1::FileText() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(controls_.txtFile)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(controls_.txtFile, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Form1::OnSearchClick() {
    const fs::path chosen = Dialogo::ShowFileDialog(Dialogo::PictureRequest(hwnd(), programFolder_));
    if (chosen.empty()) return;
    ChoosePicture(chosen);
}

void Form1::ShowPath(const fs::path& picture) {
    const std::wstring text = picture.wstring();
    SetWindowTextW(controls_.txtFile, text.c_str());
    SendMessageW(controls_.txtFile, EM_SETSEL, text.size(), text.size());
}

// The chosen path shows in the file box; the builder makes the working image
// from it, or says why it cannot (and then leaves none). The wait cursor
// shows from the first look at the file.
bool Form1::ChoosePicture(const fs::path& picture, bool refusalChecked) {
    const WorkingScope working(services_, true);
    const auto refuse = [this](const std::string& text) {
        services_.SetWorking(false);
        ShowMessageBox(hwnd(), text, MB_ICONEXCLAMATION, kTitleLine);
        return false;
    };
    ShowPath(picture);
    // Where a crop was dragged to belongs to the picture it was dragged on:
    // another picture starts centred, in the same fit.
    const PictureFit fit = builder_->Fit();
    if (picture != builder_->PicturePath() && !(fit.focusX == 0.5 && fit.focusY == 0.5)) {
        builder_->SetFit(PictureFit(fit.mode));
        ShowFitStatus();
    }
    const std::string tooLong = LongPathProblem(picture, "The picture's path", 0, SystemTakesLongPaths());
    if (!tooLong.empty()) return refuse(tooLong);
    const std::string refusal = refusalChecked ? std::string() : PictureRefusal(picture, language_);
    if (!refusal.empty()) return refuse(refusal);
    const std::string notReady = WorkingFolderProblem();
    if (!notReady.empty()) return refuse(notReady);
    if (builder_->ChoosePicture(picture)) return true;
    // A choice that failed leaves no working file behind.
    std::error_code ignored;
    fs::remove(programFolder_ / kScratchBitmapName, ignored);
    return false;
}

// The working image's folder beside the program is made when it is missing
// (the program copied without its Data folder); empty when the working image
// can be written there, else what the user is told.
std::string Form1::WorkingFolderProblem() const {
    const fs::path folder = workImagePath_.parent_path();
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    DWORD error = 0;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) error = GetLastError();
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = ERROR_FILE_EXISTS;  // a file of the folder's name
    }
    if (error)
        return Say(ProgramText::DataMissing, language_) + PathText(folder) + " (" + SystemErrorText(error) + ").\n\n" +
               Say(ProgramText::DataMissingHelp, language_);
    const DWORD image = GetFileAttributesW(workImagePath_.c_str());
    if (image != INVALID_FILE_ATTRIBUTES && (image & FILE_ATTRIBUTE_DIRECTORY))
        return Say(ProgramText::WorkingImageIsFolder, language_) + PathText(workImagePath_) + ".\n\n" +
               Say(ProgramText::WorkingImageFolderHelp, language_);
    return {};
}

bool Form1::TakePictureFromBox() {
    const std::wstring file = FileText();
    if (file.empty()) {
        // Kept: worded (and spelt) as users know it, in English in both languages.
        ShowMessageBox(hwnd(), "Please choose image file before create logo !!!", MB_ICONEXCLAMATION, kTitleLine);
        return false;
    }
    // A path typed or pasted into the box is the picture the user means: in
    // quotes as "Copy as path" gives it, or relative to the program folder.
    // The box then shows the full path taken.
    const fs::path entered = PathFromEntry(file, programFolder_);
    if (entered.empty()) {
        ShowMessageBox(hwnd(), "The file box names no picture. Choose one with the search button, or type or paste "
                               "its path.", MB_ICONEXCLAMATION, kTitleLine);
        return false;
    }
    if (entered.wstring() != file) ShowPath(entered);
    return entered == builder_->PicturePath() || ChoosePicture(entered);
}

void Form1::OnMakeClick() {
    if (!TakePictureFromBox()) return;
    for (int i = 0; i < 5; ++i) {
        if (SendMessageW(controls_.options[i], BM_GETCHECK, 0, 0) != BST_CHECKED) continue;
        // The services show the wait cursor from the chosen folder to the
        // run's message; the scope takes it away however the run ends.
        const WorkingScope working(services_, false);
        try {
            const PlayersScreenCanvases canvases(*builder_, builder_->Fit(),
                                                 PlayersScreens()[static_cast<std::size_t>(screen_)], false);
            RunEnded(builder_->Run(kKindRuns[i].procedure, kKindRuns[i].variantCode));
        } catch (const std::exception& failure) {
            services_.SetWorking(false);
            ShowMessageBox(hwnd(), RunFailureMessage(failure.what()), MB_ICONEXCLAMATION, kTitleLine);
        }
        return;
    }
}

// The next folder prompt, of a run or a restore, opens there.
void Form1::SetLastFolder(const fs::path& folder) {
    lastFolder_ = folder;
    services_.SetStartFolder(folder);
}

void Form1::RunEnded(const RunReport& report) {
    if (report.ran && !report.written.empty()) SetLastFolder(report.written.front().parent_path());
}

PreviewWindow* Form1::Preview() const { return preview_ && preview_->hwnd() ? preview_.get() : nullptr; }

// The preview of the selected kind, made from the picture the box names.
void Form1::OnPreviewClick() {
    if (!TakePictureFromBox()) return;
    int kind = 0;
    for (int i = 0; i < 5; ++i)
        if (SendMessageW(controls_.options[i], BM_GETCHECK, 0, 0) == BST_CHECKED) kind = i;
    PreviewWindow::Context context;
    context.programFolder = programFolder_;
    context.owner = hwnd();
    context.builder = builder_.get();
    context.services = &services_;
    context.language = language_;
    context.kind = kind;
    context.screen = screen_;
    context.fitChanged = [this] { ShowFitStatus(); };
    context.screenChanged = [this](int screen) {
        screen_ = screen;
        ShowFitStatus();
    };
    context.restore = [this](HWND owner) { RestoreBackup(owner); };
    context.ran = [this](const RunReport& report) { RunEnded(report); };
    EndTip();
    preview_.reset();
    try {
        preview_ = std::make_unique<PreviewWindow>(std::move(context));
    } catch (const std::exception& failure) {
        preview_.reset();
        services_.SetWorking(false);
        EnableWindow(hwnd(), TRUE);
        ShowMessageBox(hwnd(), Utf8FromWide(ProgramCaption(ProgramText::PreviewFailed, language_)) + failure.what(),
                       MB_ICONEXCLAMATION, kTitleLine);
    }
}

// ---- Textures --------------------------------------------------------------------

TexturesWindow* Form1::Textures() const { return textures_ && textures_->hwnd() ? textures_.get() : nullptr; }

void Form1::OpenTextures(const fs::path& folder) {
    EndTip();
    if (TexturesWindow* open = Textures()) {
        if (!folder.empty()) open->OpenFolder(folder);
        return;
    }
    TexturesWindow::Context context;
    context.programFolder = programFolder_;
    context.owner = hwnd();
    context.language = language_;
    context.folder = folder;
    context.lastFolder = lastTexturesFolder_;
    context.folderOpened = [this](const fs::path& opened) { lastTexturesFolder_ = opened; };
    textures_.reset();
    try {
        textures_ = std::make_unique<TexturesWindow>(std::move(context));
    } catch (const std::exception& failure) {
        textures_.reset();
        EnableWindow(hwnd(), TRUE);
        ShowMessageBox(hwnd(), std::string("The Textures window could not be opened: ") + failure.what(),
                       MB_ICONEXCLAMATION, kTitleLine);
    }
}

// ---- Backups ---------------------------------------------------------------------

void Form1::RestoreBackup(HWND owner) {
    const fs::path folder = Files::BrowseForFolder(owner, Say(ProgramText::RestorePrompt, language_), lastFolder_);
    if (folder.empty()) return;
    SetLastFolder(folder);
    const auto now = std::chrono::system_clock::now();
    try {
        const std::vector<Backup> backups = ListBackups(folder);
        const Backup* chosen = MostRecentBackup(backups, now);
        if (!chosen) {
            ShowMessageBox(owner, Say(ProgramText::RestoreNone, language_) + PathText(folder) + ".",
                           MB_ICONINFORMATION, kTitleLine);
            return;
        }
        std::string question = Say(ProgramText::RestoreQuestion, language_) + PathText(folder) + " (" +
                               chosen->name + " UTC)?\n";
        for (const fs::path& file : chosen->files) question += "\n    " + PathText(file);
        question += "\n\n" + Say(ProgramText::RestoreUndo, language_);
        if (ShowMessageBox(owner, question, MB_YESNO | MB_ICONQUESTION, kTitleLine) != IDYES) return;

        const RestoreReport report = quorvane::RestoreBackup(folder, *chosen, std::chrono::system_clock::now());
        std::string text = Say(ProgramText::RestoreDone, language_) + PathText(chosen->folder) + ":\n";
        for (const fs::path& file : report.restored) text += "\n    " + PathText(file);
        if (report.undo) text += "\n\n" + Say(ProgramText::RestoreUndoKept, language_) + PathText(report.undo->folder);
        if (!report.failures.empty()) {
            text += "\n\n" + Say(ProgramText::RestoreFailed, language_);
            for (const auto& [file, cause] : report.failures) text += "\n" + cause;
        }
        ShowMessageBox(owner, text, report.failures.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION, kTitleLine);
    } catch (const FileError& failure) {
        ShowMessageBox(owner, Say(ProgramText::RestoreFailed, language_) + "\n" + failure.what() +
                                  "\n\nNothing was restored.",
                       MB_ICONEXCLAMATION, kTitleLine);
    }
}

void Form1::SelectOption(int index) {
    for (int i = 0; i < 5; ++i)
        SendMessageW(controls_.options[i], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- Secondary windows and tips -----------------------------------------------

void Form1::ShowExample(int example) {
    try {
        examples_.ShowExample(example, language_);
    } catch (const std::exception& failure) {
        ShowMessageBox(hwnd(), std::string("The example could not be shown: ") + failure.what() + ".",
                       MB_ICONEXCLAMATION, kTitleLine);
    }
}

void Form1::ShowAbout() {
    EndTip();
    Form2 about(programFolder_, hwnd());
    about.ShowModal();
}

// One tip per visit to an icon: the window's own background ends it.
void Form1::StartTip(bool about) {
    if (tipShown_) return;
    tipShown_ = true;
    tip_->SetColorFondo(0xC0FFC0);
    tip_->SetColorFuente(0);
    tip_->SetEstilo(TipStyle::kBalloon);
    tip_->SetIcono(about ? TipIcon::kInformation : TipIcon::kError);
    tip_->SetTitulo(about ? tipTexts_.aboutTitle : tipTexts_.exitTitle);
    tip_->SetTexto(about ? tipTexts_.aboutText : tipTexts_.exitText);
    // The icons are windows of their own: the tip follows the icon it is for.
    const HWND icon = about ? controls_.images[4]->hwnd() : controls_.images[3]->hwnd();
    tip_->Iniciar(icon);
    tip_->SetDuracion(5000);
    // The tip learns of the mouse from the icon's next move; the move that
    // started it came before it existed, and the cursor may rest now.
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(icon, &cursor);
    PostMessageW(icon, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
}

void Form1::EndTip() {
    if (!tipShown_) return;
    tipShown_ = false;
    tip_->Terminar();
}

// ---- Messages ------------------------------------------------------------------

LRESULT Form1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE: EndTip(); return 0;
    case WM_SETCURSOR: return OnSetCursor(wParam, lParam);
    case WM_DROPFILES: return OnDropFiles(reinterpret_cast<HDROP>(wParam));
    case WM_SYSCOMMAND: return OnSysCommand(wParam, lParam);
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_ACTIVATE: return OnActivate(wParam, lParam);
    case WM_NEXTDLGCTL: return OnNextDlgCtl(wParam, lParam);
    case WM_DESTROY: OnDestroy(); return 0;
    default: return Default(message, wParam, lParam);
    }
}

LRESULT Form1::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (services_.Working()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
    }
    const HWND over = reinterpret_cast<HWND>(wParam);
    for (HWND option : controls_.options)
        if (over == option && LOWORD(lParam) == HTCLIENT) {
            SetCursor(HandPointer());
            return TRUE;
        }
    return Default(WM_SETCURSOR, wParam, lParam);
}

LRESULT Form1::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFF0) == kRestoreCommand) {
        RestoreBackup(hwnd());
        return 0;
    }
    if ((wParam & 0xFFF0) == kTexturesCommand) {
        OpenTextures();
        return 0;
    }
    return Default(WM_SYSCOMMAND, wParam, lParam);
}

// An option button has no face of its own to show the focus on: its kind's
// caption shows it.
LRESULT Form1::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int notification = HIWORD(wParam);
    for (int row = 0; row < 5; ++row)
        if (reinterpret_cast<HWND>(lParam) == controls_.options[row] &&
            (notification == BN_SETFOCUS || notification == BN_KILLFOCUS)) {
            controls_.labels[static_cast<std::size_t>(kKindRows[row].captionLabel)]->SetFocusCue(notification == BN_SETFOCUS);
            return 0;
        }
    return Default(WM_COMMAND, wParam, lParam);
}

// The control that had the focus when the window lost the activation has it
// again when the window is activated (as a dialog box keeps it).
LRESULT Form1::OnActivate(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd(), focus)) focusBeforeInactive_ = focus;
        return Default(WM_ACTIVATE, wParam, lParam);
    }
    if (focusBeforeInactive_ && IsWindow(focusBeforeInactive_) && IsChild(hwnd(), focusBeforeInactive_) &&
        !HIWORD(wParam)) {
        SetFocus(focusBeforeInactive_);
        return 0;
    }
    return Default(WM_ACTIVATE, wParam, lParam);
}

// The dialog navigation asks the window for the next control when the
// arrow keys leave a control that is no option button (the example links,
// the flags), as a dialog box would be asked.
LRESULT Form1::OnNextDlgCtl(WPARAM wParam, LPARAM lParam) {
    const HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(hwnd(), GetFocus(), wParam != 0);
    if (next && IsChild(hwnd(), next)) SetFocus(next);
    return 0;
}

// The fit line shows the skin's background (or the window's plain one)
// behind its text, aligned to where it sits.
LRESULT Form1::OnCtlColorStatic(HDC dc, HWND control) {
    if (!skinBrush_ || !controls_.fitStatus || control != controls_.fitStatus->hwnd()) return Default(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    RECT where{};
    GetWindowRect(control, &where);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&where), 2);
    SetBrushOrgEx(dc, -where.left, -where.top, nullptr);
    return reinterpret_cast<LRESULT>(skinBrush_.get());
}

// A picture dropped on the window is chosen as the search button would; a
// folder opens the Textures window on it; a file that is no picture is
// refused by its first bytes and changes nothing. The picture is decoded
// once, by the choice.
LRESULT Form1::OnDropFiles(HDROP drop) {
    const std::optional<fs::path> file = ProgramWindows::FirstDroppedFile(drop);
    if (!file) return 0;
    const fs::path& dropped = *file;
    std::error_code notFolder;
    if (fs::is_directory(dropped, notFolder)) {
        OpenTextures(dropped);
        return 0;
    }
    {
        const WorkingScope working(services_, true);
        const std::string refusal = PictureRefusal(dropped, language_);
        if (!refusal.empty()) {
            services_.SetWorking(false);
            ShowMessageBox(hwnd(), refusal, MB_ICONEXCLAMATION, kTitleLine);
            return 0;
        }
    }
    ChoosePicture(dropped, true);
    return 0;
}

// The shutdown sequence. The skin is let go of once its window is gone: its
// hook may still be on the way out of this very message.
void Form1::OnDestroy() {
    EndTip();
    if (texturesKeyOwner == this) {
        texturesKeyOwner = nullptr;
        if (texturesKeyHook) UnhookWindowsHookEx(texturesKeyHook);
        texturesKeyHook = nullptr;
    }
    TakeDialogKeys(hwnd(), false);
    if (skin_) skin_->UnHookForm(hwnd());
    releasedSkin_ = std::move(skin_);
    ProgramWindows::Closed();
}

}  // namespace quorvane
