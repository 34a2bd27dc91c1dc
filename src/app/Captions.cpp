#include "app/Captions.h"

#include <array>
#include <iterator>

namespace quorvane {
namespace {

using enum CaptionTarget;

constexpr const wchar_t* kViewExampleEs = L"\u00BF Ver ejemplo ?";
constexpr const wchar_t* kViewExampleEn = L"\u00BF View example ?";

// Kept: every text as users know it from the window, spelling and all: the
// mixed degree sign and ordinal indicator in "2º", the tips' leading
// spaces and "Exit of QVN" stay as they are.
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

struct ProgramCaptionRow {
    ProgramText text;
    const wchar_t* spanish;
    const wchar_t* english;
};

// In the order of ProgramText.
constexpr ProgramCaptionRow kProgramCaptions[] = {
    {ProgramText::PreviewTitle, L"Vista previa", L"Preview"},
    {ProgramText::PreviewShowHeading, L"Mostrar", L"Show"},
    {ProgramText::PreviewOnlyKind, L"Solo este tipo: ", L"Only this kind: "},
    {ProgramText::PreviewWholeScreen, L"Toda la pantalla de t\u00EDtulo", L"The whole title screen"},
    {ProgramText::PreviewFitHeading, L"Ajuste de la imagen", L"How the picture fits"},
    {ProgramText::FitStretch, L"Estirar", L"Stretch"},
    {ProgramText::FitCrop, L"Recortar para llenar", L"Crop to fill"},
    {ProgramText::FitInside, L"Encajar dentro", L"Fit inside"},
    {ProgramText::NoteStretch, L"La imagen llena todo y se\r\ndeforma si no tiene la misma\r\nforma.",
     L"The picture fills it all and is\r\ndistorted when its shape\r\ndiffers."},
    {ProgramText::NoteCrop, L"Arrastre la imagen para elegir\r\nla parte que se conserva.",
     L"Drag the picture to choose\r\nthe part that is kept."},
    {ProgramText::NoteInside, L"Toda la imagen; barras negras\r\nllenan el resto.",
     L"The whole picture; black bars\r\nfill the rest."},
    {ProgramText::PreviewCreate, L"Crear mi interface", L"Create my interface"},
    {ProgramText::PreviewRestore, L"Restaurar copia", L"Restore a backup"},
    {ProgramText::MenuRestore, L"Restaurar una copia de seguridad...", L"Restore a backup..."},
    {ProgramText::FitStatus, L"Ajuste de la imagen: ", L"How the picture fits: "},
    {ProgramText::BackupKept, L"Los archivos reemplazados se guardaron en ", L"The files it replaced were kept in "},
    {ProgramText::RestorePrompt, L"Elija la carpeta cuya \u00FAltima copia de seguridad se restaurar\u00E1",
     L"Choose the folder whose most recent backup is put back"},
    {ProgramText::RestoreNone, L"No hay copias de seguridad en ", L"There is no backup in "},
    {ProgramText::RestoreQuestion, L"\u00BFRestaurar estos archivos de la copia de seguridad en ",
     L"Put these files of the backup back into "},
    {ProgramText::RestoreUndo,
     L"Los archivos que reemplacen se guardan antes en otra copia, as\u00ED que se puede deshacer.",
     L"The files they replace are kept in a backup first, so this can be undone."},
    {ProgramText::RestoreDone, L"Restaurados desde ", L"Put back from "},
    {ProgramText::RestoreUndoKept, L"Los archivos que reemplazaron se guardaron en ",
     L"The files they replaced were kept in "},
    {ProgramText::RestoreFailed, L"No se pudo restaurar todo:", L"Not everything could be put back:"},
    {ProgramText::PreviewFailed, L"No se pudo mostrar la vista previa: ", L"The preview could not be made: "},
    {ProgramText::ScreenPrompt, L"Guardando toda la pantalla de t\u00EDtulo (cabecera, Loading 1 y 2, pie)",
     L"Saving the whole title screen (headboard, Loading 1 and 2, footer)"},
    {ProgramText::ScreenHeading, L"Pantalla de los jugadores", L"The players' screen"},
    {ProgramText::ScreenBasis, L"Base propia del cliente", L"Client's own basis"},
    {ProgramText::ScreenStatus, L"  \u00B7  Pantalla: ", L"  \u00B7  Screen: "},
    {ProgramText::IsAFolder, L" es una carpeta. Elija un archivo de imagen (JPG, GIF, BMP o PNG).",
     L" is a folder. Choose a picture file (JPG, GIF, BMP or PNG)."},
    {ProgramText::NotAPicture, L" no es una imagen que Quorvane pueda leer (JPG, GIF, BMP, PNG, TIFF, WebP...).",
     L" is not a picture Quorvane can read (JPG, GIF, BMP, PNG, TIFF, WebP...)."},
    {ProgramText::DataMissing, L"Falta la carpeta de trabajo del programa y no se pudo crear: ",
     L"The program's working folder is missing and could not be made: "},
    {ProgramText::DataMissingHelp,
     L"Copie Quorvane junto con su carpeta Data en una carpeta en la que pueda escribir.",
     L"Copy Quorvane together with its Data folder into a folder you can write to."},
    {ProgramText::WorkingImageIsFolder, L"No se puede escribir la imagen de trabajo: hay una carpeta en su lugar, ",
     L"The working image cannot be written: a folder is in its place, "},
    {ProgramText::WorkingImageFolderHelp, L"Borre esa carpeta o c\u00E1mbiele el nombre, y elija la imagen de nuevo.",
     L"Delete or rename that folder, then choose the picture again."},
};

constexpr bool InTheOrderOfProgramText() {
    for (std::size_t i = 0; i < std::size(kProgramCaptions); ++i)
        if (static_cast<std::size_t>(kProgramCaptions[i].text) != i) return false;
    return true;
}
static_assert(InTheOrderOfProgramText(), "kProgramCaptions is looked up by ProgramText");

constexpr std::array<ProgramText, std::size(kProgramCaptions)> AllProgramTexts() {
    std::array<ProgramText, std::size(kProgramCaptions)> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = kProgramCaptions[i].text;
    return texts;
}
constexpr auto kProgramTexts = AllProgramTexts();

}  // namespace

std::span<const Caption> CaptionTable() { return kCaptions; }

const wchar_t* ExampleCaption(int example, int language) {
    return kExampleCaptions.at(static_cast<std::size_t>(example))[language == 0 ? 0 : 1];
}

const wchar_t* ProgramCaption(ProgramText text, int language) {
    const ProgramCaptionRow& row = kProgramCaptions[static_cast<std::size_t>(text)];
    return language == 0 ? row.spanish : row.english;
}

std::span<const ProgramText> ProgramTexts() { return kProgramTexts; }

std::string RunFailureMessage(std::string_view cause) {
    // Kept: English in both languages, as users know the message.
    return "The interface could not be made: " + std::string(cause) +
           ".\n\nFiles written before the failure are in the chosen folder; make the interface again to replace "
           "them.";
}

}  // namespace quorvane
