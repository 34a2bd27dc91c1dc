/*
 * Builds and runs the About window. The constructor registers the class, sizes the frame around a
 * 760 by 389 client area, creates the labels and pictures, then hooks a skin from the Data/Skins
 * folder onto the frame only. ShowModal centres the window on its owner, disables the owner and
 * pumps messages until the window's handle is gone, publishing itself through Current meanwhile.
 * Each way of closing enables the owner again before the window goes, so activation returns to it;
 * OnDestroy unhooks the skin and parks it in releasedSkin_ until the object is destroyed.
 */
#include "app/Form2.h"

#include <string>

#include "app/Links.h"
#include "app/ProgramResources.h"
#include "app/ProgramTitle.h"
#include "app/ProgramWindows.h"
#include "app/ResourceIds.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Text.h"

namespace quorvane {
namespace {

constexpr wchar_t kClassName[] = L"QuorvaneForm2";
constexpr int kClientWidth = 760, kClientHeight = 389;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// Set only while ShowModal pumps messages and cleared after, so Current returns null at any other
// time.
Form2* current = nullptr;  // one user-interface thread, one modal About

const FontDescription kTextFont{"MS Sans Serif", 9.75, FW_BOLD};
const FontDescription kHeadingFont{"MS Sans Serif", 12, FW_BOLD, DEFAULT_CHARSET, false, true};

// Forty-one underscores, drawn as heading labels to rule lines between the groups of credits.
const std::wstring kSeparator(41, L'_');

// number is both the slot in controls_.labels and the suffix of the label's name; heading picks
// kHeadingFont instead of kTextFont.
struct LabelText {
    int number, x, y;
    bool heading;
    std::wstring text;
};

}  // namespace

Form2* Form2::Current() { return current; }

Form2::Form2(const std::filesystem::path& programFolder, HWND owner) : owner_(owner) {
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW),
                        static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), ProgramIcon(32), ProgramIcon(16));
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // Grows the client rectangle into the outer frame size for kStyle, so the client stays 760 by
    // 389 whatever the caption and border sizes are.
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const std::wstring caption = WideFromUtf8(kAboutCaption);
    Create(kClassName, 0, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
           frame.bottom - frame.top, owner, nullptr);
    CreateControls();
    skin_ = std::make_unique<ClsSkinner>();
    // The skin paints only the frame, so the client keeps the white class brush that
    // WM_CTLCOLORSTATIC also returns.
    skin_->SetPaintClientArea(false);
    skin_->LoadSkinFromFile(programFolder / "Data" / "Skins" / "Deluxe.tkw");
    skin_->HookForm(hwnd());
}

Form2::~Form2() {
    for (auto& label : controls_.labels) label.reset();
    Destroy();
}

void Form2::CreateControls() {
    const std::wstring version = L"Version " + WideFromUtf8(kVersion) + L", built " + WideFromUtf8(kBuildDate);
    // Slots follow number, not list order: 11 to 14 appear out of sequence, and slot 0 is never
    // filled.
    const LabelText texts[] = {
        {1, 24, 24, true, WideFromUtf8(kProductName) + L" for " + WideFromUtf8(kGameReleases)},
        {2, 104, 48, false, L"A TARNWICK program, 2024 - 2026"},
        {3, 160, 64, false, version},
        {4, 72, 80, false, L"Written in C++ by the TARNWICK team"},
        {5, 128, 96, false, L"WebSite: " QUORVANE_MAKER_ADDRESS},
        {6, 32, 104, true, kSeparator},
        {7, 64, 128, true, L"Team and contributors"},
        {8, 112, 152, false, L"Picture pipeline, encoder: TARNWICK"},
        {9, 136, 168, false, L"Skin, controls, artwork: TARNWICK"},
        {10, 32, 176, true, kSeparator},
        {13, 8, 200, false, L"Thanks to every server owner who sent us a screenshot."},
        {14, 32, 208, true, kSeparator},
        {11, 72, 264, true, L"Quorvane is sponsored by:"},
        {12, 560, 240, false, L"Donate for more software."},
    };
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (const LabelText& t : texts)
        controls_.labels[t.number] = std::make_unique<Label>(hwnd(), "Label" + std::to_string(t.number), t.x, t.y, t.text,
                                                    t.heading ? kHeadingFont : kTextFont, highlight);
    const HCURSOR hand = HandPointer();
    // The click handler keeps the address pointer itself, so it must point to lasting storage, as
    // the Links constants do.
    const auto link = [this, hand](Label& label, const wchar_t* address) {
        label.SetMouseCursor(hand);
        label.Click = [this, address] { Links::Open(hwnd(), address); };
    };
    link(*controls_.labels[5], Links::kMakerSite);
    link(*controls_.labels[12], Links::kDonationPage);

    const auto picture = [&](const char* name, int x, int y, int width, int height, int resource) {
        auto box = std::make_unique<PictureBox>(hwnd(), name, x, y, width, height, ResourcePicture(resource));
        box->SetMouseCursor(hand);
        return box;
    };
    controls_.image3 = picture("Image3", 128, 304, 243, 50, IDR_SPONSOR_LOGO);
    controls_.image1 = picture("Image1", 496, 16, 239, 215, IDR_LOGO_CIRCLE);
    controls_.image4 = picture("Image4", 496, 216, 64, 64, IDR_DONATE_BUTTON);
    controls_.image5 = picture("Image5", 680, 320, 64, 64, IDR_CLOSE_ICON);
    controls_.image3->Click = [this] { Links::Open(hwnd(), Links::kSponsorSite); };
    controls_.image1->Click = [this] { Links::Open(hwnd(), Links::kMakerSite); };
    controls_.image4->Click = [this] { Links::Open(hwnd(), Links::kDonationPage); };
    controls_.image5->Click = [this] { Close(); };
}

void Form2::ShowModal() {
    RECT mine{}, theirs{};
    GetWindowRect(hwnd(), &mine);
    GetWindowRect(owner_, &theirs);
    const int width = mine.right - mine.left, height = mine.bottom - mine.top;
    // Centres on the owner's frame; for example, an owner at left 100 and 1000 wide with a window
    // 776 wide gives x = 100 + (1000 - 776) / 2 = 212.
    SetWindowPos(hwnd(), nullptr, theirs.left + (theirs.right - theirs.left - width) / 2,
                 theirs.top + (theirs.bottom - theirs.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    current = this;
    EnableWindow(owner_, FALSE);
    ProgramWindows::ShowPainted(hwnd());
    // Returns once the window is destroyed, or early when the pump stops for the program's end.
    PumpUntil([this] { return hwnd() == nullptr; });  // or the program is ending
    current = nullptr;
    // The owner takes input again before this window goes, so the system
    // hands the activation back to it.
    EnableWindow(owner_, TRUE);
    // Reached with a live window only when the pump ended early.
    if (hwnd()) Destroy();
    SetActiveWindow(owner_);
}

void Form2::Close() { PostMessageW(hwnd(), WM_CLOSE, 0, 0); }

LRESULT Form2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    // However it closes (its icon, the frame's button, Alt+F4), the owner
    // takes input again first, so the activation goes back to it.
    case WM_CLOSE: EnableWindow(owner_, TRUE); return Default(message, wParam, lParam);
    // Esc closes it, as it closes the preview; the window itself has the
    // keyboard (none of its controls takes the focus).
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) Close();
        return Default(message, wParam, lParam);
    // Handled here and not passed to Default; returning 0 marks the message processed.
    case WM_DESTROY: OnDestroy(); return 0;
    default: return Default(message, wParam, lParam);
    }
}

void Form2::OnDestroy() {
    EnableWindow(owner_, TRUE);
    if (skin_) skin_->UnHookForm(hwnd());
    // Moved rather than reset, so the skin object lives on until the destructor.
    releasedSkin_ = std::move(skin_);
}

}  // namespace quorvane
