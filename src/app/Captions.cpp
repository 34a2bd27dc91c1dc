#include "app/Captions.h"

#include <array>

namespace quorvane {
namespace {

using enum CaptionTarget;

constexpr const wchar_t* kViewExampleEs = L"\u00BF Ver ejemplo ?";
constexpr const wchar_t* kViewExampleEn = L"\u00BF View example ?";

constexpr std::array<Caption, 22> kCaptions{{
    {FramePanel1, L"1\u00B0 Seleccione la Imagen", L"1\u00B0 Select the Image"},
    {Label1, L"Tipo de Imagen (JPG, GIF, BMP)", L"Type of Image (JPG, GIF, BMP)"},
    {BtonBuscar, L"Buscar", L"Search"},
    {FramePanel2, L"2\u00B0 Tipo de Interface a crear", L"2\u00BA Type of Interface to create"},
    {Label2, L"Cabecera", L"Headboard"},
    {Label3, L"Loading 1", L"Loading 1"},
    {Label4, L"Loading 2", L"Loading 2"},
    {Label5, L"Pie", L"Footer"},
    {FramePanel3, L"3\u00B0 Crear y Guardar.", L"3\u00B0 Create and Save."},
    {Label6, L"\u00BFVista Previa?", L"\u00BFPreview?"},
    {Label7, L"Nota:Se ajustan autom\u00E1ticamente\r\nal tama\u00F1o correcto.",
     L"Note: automatically adjust\r\nto the correct size."},
    {BtonMake, L"Crear mi interface", L"Create my interface"},
    {AboutTipTitle, L" Sobre...", L" About..."},
    {AboutTipText, L" Sobre QVN y TARNWICK", L" About QVN and TARNWICK"},
    {ExitTipTitle, L" Salir", L" Exit"},
    {ExitTipText, L" \u00BF Salir de QVN ?", L" \u00BF Exit of QVN ?"},
    {Label8, L"Carga", L"Load"},
    {Label9, kViewExampleEs, kViewExampleEn},
    {Label10, kViewExampleEs, kViewExampleEn},
    {Label11, kViewExampleEs, kViewExampleEn},
    {Label12, kViewExampleEs, kViewExampleEn},
    {Label13, kViewExampleEs, kViewExampleEn},
}};

constexpr std::array<std::array<const wchar_t*, 2>, 5> kExampleCaptions{{
    {L"Ejemplo Cabecera", L"Example Headboard"},
    {L"Ejemplo Loading 1", L"Example Loading 1"},
    {L"Ejemplo Loading 2", L"Example Loading 2"},
    {L"Ejemplo Pie", L"Example Footer"},
    {L"Ejemplo Carga", L"Example Load"},
}};

}  // namespace

std::span<const Caption> CaptionTable() { return kCaptions; }

const wchar_t* ExampleCaption(int example, int language) {
    return kExampleCaptions.at(static_cast<std::size_t>(example))[language == 0 ? 0 : 1];
}

}  // namespace quorvane
