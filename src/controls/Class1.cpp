#include "controls/Class1.h"

#include <algorithm>

namespace quorvane {
namespace {

constexpr int kInitialDelay = 400;  // milliseconds from rest to tip

void RegisterCommonControls() {
    static const bool registered = [] {
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};  // tooltips among them
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)registered;
}

// TTM_SETDELAYTIME carries the delay in the low word of lParam, whose high
// word must be zero, and reads a negative count as "restore the default":
// times are held within 0..32767 ms, so a long Duracion stays the longest
// wait instead of wrapping into a short or default one.
LPARAM DelayParameter(int milliseconds) { return MAKELPARAM(std::clamp(milliseconds, 0, 32767), 0); }

}  // namespace

Class1::Class1() { RegisterCommonControls(); }

Class1::~Class1() { Terminar(); }

void Class1::SetIcono(TipIcon value) {
    icono_ = value;
    // A change shows only a title that has both a text and an icon; Iniciar
    // also sends a title without an icon, or an icon without a title.
    if (tip_ && !titulo_.empty() && icono_ != TipIcon::kNone) SendTitle();
}

void Class1::SetTitulo(const std::wstring& value) {
    titulo_ = value;
    if (tip_ && !titulo_.empty() && icono_ != TipIcon::kNone) SendTitle();
}

void Class1::SetColorFuente(ColourValue value) {
    colorFuente_ = value;
    if (tip_) SendTextColour();
}

void Class1::SetColorFondo(ColourValue value) {
    colorFondo_ = value;
    if (tip_) SendBackColour();
}

void Class1::SetTexto(const std::wstring& value) {
    texto_ = value;
    if (!tip_) return;
    TTTOOLINFOW tool = Tool();
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool Class1::Iniciar(HWND owner) noexcept {
    Terminar();
    if (!IsWindow(owner)) return false;

    // The class makes the window a pop-up of its own; without a parent it
    // outlives the owner until Terminar.
    const DWORD style = TTS_ALWAYSTIP | TTS_NOPREFIX | (estilo_ == TipStyle::kBalloon ? TTS_BALLOON : 0);
    tip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tip_) return false;
    owner_ = owner;

    TTTOOLINFOW tool = Tool();
    if (!SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        Terminar();
        return false;
    }
    if (!titulo_.empty() || icono_ != TipIcon::kNone) SendTitle();
    // 0 is black, but here it means "keep the tip's own colour".
    if (colorFuente_ != 0) SendTextColour();
    if (colorFondo_ != 0) SendBackColour();
    SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, DelayParameter(duracion_));
    SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, DelayParameter(kInitialDelay));
    return true;
}

void Class1::Terminar() noexcept {
    // The handle is forgotten with its window: the system hands the value to
    // later windows, which a second Terminar or Iniciar must not destroy.
    if (tip_) DestroyWindow(tip_);
    tip_ = nullptr;
    owner_ = nullptr;
}

TTTOOLINFOW Class1::Tool() const noexcept {
    TTTOOLINFOW tool{};
    // The full structure, up to lpReserved (TTTOOLINFOW_V3_SIZE), is the size
    // of common controls version 6, which the program binds to through its
    // manifest. Version 5 refuses this size in TTM_ADDTOOLW and would need
    // TTTOOLINFOW_V2_SIZE.
    tool.cbSize = sizeof(TTTOOLINFOW);
    // The tool is the whole owner window, and the tip watches the owner's
    // mouse messages itself by subclassing it.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner_;
    tool.uId = reinterpret_cast<UINT_PTR>(owner_);
    tool.hinst = GetModuleHandleW(nullptr);
    // The tip copies the text in TTM_ADDTOOLW and TTM_UPDATETIPTEXTW.
    tool.lpszText = const_cast<wchar_t*>(texto_.c_str());
    return tool;
}

void Class1::SendTitle() const noexcept {
    SendMessageW(tip_, TTM_SETTITLEW, static_cast<WPARAM>(static_cast<int>(icono_)), reinterpret_cast<LPARAM>(titulo_.c_str()));
}

// The tip takes RGB colours only: a system colour (0x800000nn) is resolved
// first, and a value that names no colour leaves the tip's colour as it is.
void Class1::SendTextColour() const noexcept {
    if (const auto colour = TranslateColour(colorFuente_))
        SendMessageW(tip_, TTM_SETTIPTEXTCOLOR, *colour, 0);
}

void Class1::SendBackColour() const noexcept {
    if (const auto colour = TranslateColour(colorFondo_)) SendMessageW(tip_, TTM_SETTIPBKCOLOR, *colour, 0);
}

}  // namespace quorvane
