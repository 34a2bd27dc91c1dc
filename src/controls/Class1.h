// Class1: one tooltip, balloon-shaped or rectangular, with an optional title
// and title icon, over the whole of one window. It wraps a window of the
// common controls' tooltip class: the caller sets the look through the
// properties, calls Iniciar with the window the tip belongs to, and Terminar
// to remove it. The main window keeps one for the tips of its icons.
//
// The object lives on the UI thread. Iniciar and Terminar never throw, so
// they may run inside window procedures; the text setters throw only when
// the text cannot be copied, before anything changes.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "controls/ColourValue.h"

namespace quorvane {

// The title's icon, as TTM_SETTITLE takes it (TTI_...).
enum class TipIcon : int { kNone, kInformation, kWarning, kError };
// The tip's shape: kBalloon, or a rectangle for any other value.
enum class TipStyle : int { kRectangle, kBalloon };

class Class1 {
public:
    // The first object registers the common controls' classes.
    Class1();
    ~Class1();  // Terminar
    Class1(const Class1&) = delete;
    Class1& operator=(const Class1&) = delete;

    TipIcon Icono() const { return icono_; }
    void SetIcono(TipIcon value);
    // Text colour; 0 leaves the tip's own colour when the tip is made.
    ColourValue ColorFuente() const { return colorFuente_; }
    void SetColorFuente(ColourValue value);
    // The title above the text.
    const std::wstring& Titulo() const { return titulo_; }
    void SetTitulo(const std::wstring& value);
    // Background colour; 0 leaves the tip's own colour when the tip is made.
    ColourValue ColorFondo() const { return colorFondo_; }
    void SetColorFondo(ColourValue value);
    const std::wstring& Texto() const { return texto_; }
    void SetTexto(const std::wstring& value);
    // Milliseconds the tip stays up; a tip that exists keeps its own.
    int Duracion() const { return duracion_; }
    void SetDuracion(int value) { duracion_ = value; }
    // A tip that exists keeps its shape.
    TipStyle Estilo() const { return estilo_; }
    void SetEstilo(TipStyle value) { estilo_ = value; }

    // Removes any tip, then makes one over `owner` with the current
    // properties. True when the tip was made; false, and no tip, when `owner`
    // is not a window or the system refuses the tooltip.
    bool Iniciar(HWND owner) noexcept;
    // Removes the tip, if there is one.
    void Terminar() noexcept;

    // The tooltip window, or nullptr while there is no tip.
    HWND TipWindow() const { return tip_; }

private:
    TTTOOLINFOW Tool() const noexcept;
    void SendTitle() const noexcept;
    void SendTextColour() const noexcept;
    void SendBackColour() const noexcept;

    TipIcon icono_ = TipIcon::kNone;
    ColourValue colorFuente_ = 0;
    std::wstring titulo_;
    ColourValue colorFondo_ = 0;
    std::wstring texto_;
    int duracion_ = 5000;
    TipStyle estilo_ = TipStyle::kRectangle;

    HWND tip_ = nullptr;
    HWND owner_ = nullptr;
};

}  // namespace quorvane
