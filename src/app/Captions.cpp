/*
 * Holds the main window's caption table, the Examples window's captions and the program's added
 * texts, each in Spanish and English, as compile-time tables that the functions below expose by
 * index or as spans. Language 0 picks the Spanish column and any other value picks the English
 * one. kProgramCaptions is indexed directly by a ProgramText's value, so a static_assert proves at
 * build time that each row sits at the position its enum value names. The same table yields the
 * list of texts that tests walk through, and RunFailureMessage is the one text built at run time,
 * always in English.
 */
#include "app/Captions.h"

#include <array>
#include <iterator>

namespace quorvane {
namespace {

using enum CaptionTarget;

// One text pair shared by the five example links, Label9 to Label13, so the same two pointers
// appear in five rows of kCaptions and all five links always read alike in a given language.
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

// Indexed first by example (0 Headboard, 1 Loading 1, 2 Loading 2, 3 Footer, 4 Load) and then by
// column, 0 Spanish and 1 English; ExampleCaption reads it with a bounds-checked at() on the first
// index only.
constexpr std::array<std::array<const wchar_t*, 2>, 5> kExampleCaptions{{
    {L"Ejemplo Cabecera", L"Example Headboard"},
    {L"Ejemplo Loading 1", L"Example Loading 1"},
    {L"Ejemplo Loading 2", L"Example Loading 2"},
    {L"Ejemplo Pie", L"Example Footer"},
    {L"Ejemplo Carga", L"Example Load"},
}};

// One row of kProgramCaptions. The text field is not needed to find a row, since lookup goes by
// position; it lets the build check that position and value agree, and lets AllProgramTexts list
// the enum values from the table.
struct ProgramCaptionRow {
    ProgramText text;
    // Language 0's text; ProgramCaption returns it only when the language is exactly 0.
    const wchar_t* spanish;
    // Returned for every other language value, not only for 1.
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
    {ProgramText::MenuTextures, L"Texturas...\tCtrl+T", L"Textures...\tCtrl+T"},
    {ProgramText::TexturesTitle, L"Texturas", L"Textures"},
    {ProgramText::TexturesOpen, L"Abrir carpeta...", L"Open a folder..."},
    {ProgramText::TexturesOpenPrompt, L"Elija la carpeta del cliente que guarda las texturas",
     L"Choose the client folder that holds the textures"},
    {ProgramText::TexturesNoFolder, L"Ninguna carpeta abierta: elija la carpeta Data del cliente o una de sus carpetas.",
     L"No folder open: choose the client's Data folder or one of its folders."},
    {ProgramText::TexturesSearchCue, L"Buscar por nombre", L"Search by name"},
    {ProgramText::TexturesEveryKind, L"Todos los tipos", L"Every kind"},
    {ProgramText::TexturesOnlyProblems, L"Solo con problemas", L"Only with problems"},
    {ProgramText::ColumnPicture, L"Imagen", L"Picture"},
    {ProgramText::ColumnName, L"Nombre", L"Name"},
    {ProgramText::ColumnSubfolder, L"Subcarpeta", L"Subfolder"},
    {ProgramText::ColumnKind, L"Tipo", L"Kind"},
    {ProgramText::ColumnSize, L"Tama\u00F1o", L"Size"},
    {ProgramText::ColumnVerdict, L"Veredicto del cliente", L"The client's verdict"},
    {ProgramText::VerdictSound, L"Correcta", L"Sound"},
    {ProgramText::BackdropChecker, L"Fondo a cuadros", L"Checkerboard"},
    {ProgramText::BackdropBlack, L"Fondo negro", L"Black"},
    {ProgramText::BackdropWhite, L"Fondo blanco", L"White"},
    {ProgramText::BackdropGrey, L"Fondo gris", L"Grey"},
    {ProgramText::BackdropMagenta, L"Fondo fucsia", L"Magenta"},
    {ProgramText::ZoomFit, L"Ajustar", L"Fit"},
    {ProgramText::FactSize, L"Tama\u00F1o: ", L"Size: "},
    {ProgramText::FactBits, L"Bits por p\u00EDxel: ", L"Bits per pixel: "},
    {ProgramText::FactAlpha, L"Transparencia: ", L"Transparency: "},
    {ProgramText::AlphaUsed, L"usada", L"used"},
    {ProgramText::AlphaUnused, L"no usada", L"not used"},
    {ProgramText::FactHead, L"Cabecera: ", L"Head: "},
    {ProgramText::HeadOzjHeaded, L"JPEG en el byte 24, tras su cabecera", L"JPEG at offset 24, after its head"},
    {ProgramText::HeadOzjBare, L"JPEG en el byte 0, sin cabecera", L"JPEG at offset 0, no head"},
    {ProgramText::HeadCopy, L"copia de los 4 primeros bytes de la imagen", L"a copy of the picture's first 4 bytes"},
    {ProgramText::HeadNotACopy, L"no copia los primeros bytes de la imagen (el cliente la salta)",
     L"not a copy of the picture's first bytes (the client skips it)"},
    {ProgramText::HeadUnreadable, L"no hay imagen donde el tipo la guarda", L"no picture where the kind keeps it"},
    {ProgramText::FactTrailer, L"Cola: ", L"Trailer: "},
    {ProgramText::TrailerNone, L"ninguna", L"none"},
    {ProgramText::TrailerOurs, L"24 bytes a cero (los de Quorvane)", L"24 zero bytes (Quorvane's)"},
    {ProgramText::TrailerBytes, L" bytes tras el fin del JPEG", L" bytes after the JPEG's end"},
    {ProgramText::TgaFooter, L"el pie de TGA 2.0", L"the TGA 2.0 footer"},
    {ProgramText::FactFileSize, L"Archivo: ", L"File: "},
    {ProgramText::FactClient, L"El cliente: ", L"The client: "},
    {ProgramText::ClientShowsIt, L"la muestra como es.", L"shows it as it is."},
    {ProgramText::ClientProblems, L"la rechaza o la dibuja mal:", L"refuses or misdraws it:"},
    {ProgramText::ClientNotes, L"Notas:", L"Notes:"},
    {ProgramText::ClientShowsNothing, L"No muestra nada: ", L"It shows nothing: "},
    {ProgramText::ScopeSelected, L"Las seleccionadas", L"The selected ones"},
    {ProgramText::ScopeAll, L"Todas", L"All of them"},
    {ProgramText::ExportAsInside, L"Como la imagen interna", L"As the picture inside"},
    {ProgramText::ExportAsPng, L"Como PNG", L"As PNG"},
    {ProgramText::TexturesExport, L"Exportar...", L"Export..."},
    {ProgramText::TexturesImport, L"Importar...", L"Import..."},
    {ProgramText::TexturesFix, L"Corregir", L"Fix"},
    {ProgramText::TexturesRestore, L"Restaurar...", L"Restore..."},
    {ProgramText::TexturesEdit, L"Editar", L"Edit"},
    {ProgramText::TexturesCancel, L"Cancelar", L"Cancel"},
    {ProgramText::ExportPrompt, L"Elija la carpeta donde exportar las im\u00E1genes",
     L"Choose the folder to export the pictures into"},
    {ProgramText::ImportPrompt, L"Elija la carpeta con las im\u00E1genes que vuelven a sus contenedores",
     L"Choose the folder of the pictures that go back into their containers"},
    {ProgramText::Reading, L"Leyendo ", L"Reading "},
    {ProgramText::Exporting, L"Exportando ", L"Exporting "},
    {ProgramText::Importing, L"Importando ", L"Importing "},
    {ProgramText::Fixing, L"Corrigiendo ", L"Fixing "},
    {ProgramText::Cancelled, L"Cancelado: se detuvo entre dos archivos.", L"Cancelled: it stopped between two files."},
    {ProgramText::ExportDone, L"Im\u00E1genes exportadas: ", L"Pictures exported: "},
    {ProgramText::ImportReplaced, L"Contenedores reemplazados: ", L"Containers replaced: "},
    {ProgramText::ImportNew, L"Contenedores nuevos: ", L"New containers: "},
    {ProgramText::ImportUnchanged, L"Sin cambios: ", L"Unchanged: "},
    {ProgramText::ImportRefused, L"Rechazadas: ", L"Refused: "},
    {ProgramText::Failures, L"No se pudo con:", L"These failed:"},
    {ProgramText::FixDone, L"Texturas corregidas: ", L"Textures fixed: "},
    {ProgramText::FixNothing, L"Nada que corregir: el cliente lee bien estas texturas.",
     L"Nothing to fix: the client reads these textures well."},
    {ProgramText::BackedUpInto, L"Los archivos reemplazados se guardaron en la copia de seguridad ",
     L"The files replaced were kept in the backup "},
    {ProgramText::NothingSelected, L"Elija primero una textura de la lista.", L"Choose a texture in the list first."},
    {ProgramText::OpenFailed, L"No se pudo abrir la carpeta: ", L"The folder could not be opened: "},
    {ProgramText::TexturesCount, L" texturas", L" textures"},
    {ProgramText::TexturesWithProblems, L" con problemas", L" with problems"},
    {ProgramText::EditStarted, L"Editando ", L"Editing "},
    {ProgramText::EditWrapped, L"Guardada en su contenedor: ", L"Saved into its container: "},
    {ProgramText::EditUnchanged, L"Guardada sin cambios: ", L"Saved, nothing changed: "},
    {ProgramText::EditRefused, L"Rechazada, el contenedor no cambi\u00F3: ", L"Refused, the container is as it was: "},
    {ProgramText::EditUndecodable, L"No se puede leer lo guardado, el contenedor no cambi\u00F3: ",
     L"The save cannot be read, the container is as it was: "},
    {ProgramText::EditFailed, L"No se pudo editar: ", L"It could not be edited: "},
};

// Evaluated at compile time by the static_assert below: row i must carry the ProgramText whose
// underlying value is i. If the FitCrop and FitInside rows were swapped, row 6 would carry value
// 7, this would return false and the build would stop, instead of ProgramCaption returning the
// neighbouring text at run time.
constexpr bool InTheOrderOfProgramText() {
    for (std::size_t i = 0; i < std::size(kProgramCaptions); ++i)
        if (static_cast<std::size_t>(kProgramCaptions[i].text) != i) return false;
    return true;
}
// Because this holds for each row present, ProgramCaption can index the table directly, with no
// search and no run-time cost.
static_assert(InTheOrderOfProgramText(), "kProgramCaptions is looked up by ProgramText");

// Copies the text field of each row, in table order, into an array of the table's size; because of
// the order check, the result is the sequence of values 0, 1, 2 and so on, up to one less than the
// number of rows.
constexpr std::array<ProgramText, std::size(kProgramCaptions)> AllProgramTexts() {
    std::array<ProgramText, std::size(kProgramCaptions)> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = kProgramCaptions[i].text;
    return texts;
}
// Built at compile time and stored with static duration, so the span ProgramTexts returns stays
// valid for the whole run.
constexpr auto kProgramTexts = AllProgramTexts();

}  // namespace

// A span over the static table: no copy, and it cannot outlive its data. Each row carries its
// CaptionTarget, so a caller sets each caption by that target rather than by the row's position.
std::span<const Caption> CaptionTable() { return kCaptions; }

// The example index is checked: any value outside 0 to 4 makes at() throw std::out_of_range,
// negative ones included, since the cast turns them into huge sizes. The language is not checked:
// 0 gives Spanish, while 1, 2 or -1 all give English, so ExampleCaption(3, 5) returns "Example
// Footer".
const wchar_t* ExampleCaption(int example, int language) {
    return kExampleCaptions.at(static_cast<std::size_t>(example))[language == 0 ? 0 : 1];
}

// No bounds check: the enum value is the row index, which the static_assert above keeps correct
// for each row. Language 0 returns the Spanish pointer and any other value the English one, so
// (FitCrop, 1) reads row 6 and returns "Crop to fill". The pointers are to string literals and
// stay valid for the whole run.
const wchar_t* ProgramCaption(ProgramText text, int language) {
    const ProgramCaptionRow& row = kProgramCaptions[static_cast<std::size_t>(text)];
    return language == 0 ? row.spanish : row.english;
}

// The compile-time list of ProgramText values, one per row of kProgramCaptions, in enum order.
std::span<const ProgramText> ProgramTexts() { return kProgramTexts; }

// Builds a new string on each call, with the cause placed between the fixed opening and a full
// stop. A cause of "disk full" gives "The interface could not be made: disk full." followed by a
// blank line and the advice about files already written; an empty cause leaves "made: ." in the
// text.
std::string RunFailureMessage(std::string_view cause) {
    // Kept: English in both languages, as users know the message.
    return "The interface could not be made: " + std::string(cause) +
           ".\n\nFiles written before the failure are in the chosen folder; make the interface again to replace "
           "them.";
}

}  // namespace quorvane
