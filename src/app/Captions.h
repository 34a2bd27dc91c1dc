// The main window's texts in its two languages, in the order ApplyLanguage
// writes them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvane {

enum class CaptionTarget {
    FramePanel1, Label1, BtonBuscar, FramePanel2, Label2, Label3, Label4, Label5, FramePanel3, Label6, Label7,
    BtonMake, AboutTipTitle, AboutTipText, ExitTipTitle, ExitTipText, Label8, Label9, Label10, Label11, Label12,
    Label13,
};

struct Caption {
    CaptionTarget target;
    const wchar_t* spanish;  // Language 0
    const wchar_t* english;  // Language 1
};

std::span<const Caption> CaptionTable();

// The Examples window's caption for an example (0 Headboard, 1 Loading 1,
// 2 Loading 2, 3 Footer, 4 Load): Spanish for language 0, else English.
const wchar_t* ExampleCaption(int example, int language);

// The texts the program added to the window's own: the preview window, the
// fit and players' screen the next run uses, backups and restore. Each in
// both languages.
enum class ProgramText {
    PreviewTitle,       // the preview window's caption, before " - " and what it shows
    PreviewShowHeading, // what the preview shows
    PreviewOnlyKind,    // followed by the kind's caption
    PreviewWholeScreen,
    PreviewFitHeading,
    FitStretch,
    FitCrop,
    FitInside,
    NoteStretch,        // what the chosen fit does, under the fit choices
    NoteCrop,
    NoteInside,
    PreviewCreate,      // the preview window's create button
    PreviewRestore,     // the preview window's restore button
    MenuRestore,        // the item of the main window's window menu
    FitStatus,          // the main window's line about the next run's fit, before the fit's name
    BackupKept,         // the success message's second line, before the backup folder
    RestorePrompt,      // the folder prompt of a restore
    RestoreNone,        // before the folder
    RestoreQuestion,    // before the folder; the files follow
    RestoreUndo,        // after the files of the question
    RestoreDone,        // before the backup folder; the files follow
    RestoreUndoKept,    // before the folder that keeps what the restore replaced
    RestoreFailed,      // before the causes
    PreviewFailed,      // before the cause
    ScreenPrompt,       // the folder prompt of a whole title screen run
    ScreenHeading,      // the preview window's choice of the players' screen
    ScreenBasis,        // the choice of no screen: the client's own basis
    ScreenStatus,       // the main window's fit line, before the players' screen
    IsAFolder,          // after a path given as the picture
    NotAPicture,        // after a path whose first bytes are no picture's
    DataMissing,        // before the working folder that is missing; its cause follows
    DataMissingHelp,
    WorkingImageIsFolder,  // before the working image's path
    WorkingImageFolderHelp,
    // The Textures window.
    MenuTextures,       // the item of the main window's window menu
    TexturesTitle,      // its caption, before " - " and the folder
    TexturesOpen,       // the open button
    TexturesOpenPrompt, // its folder prompt
    TexturesNoFolder,
    TexturesSearchCue,  // the search box when empty
    TexturesEveryKind,  // the kind filter's first choice
    TexturesOnlyProblems,
    ColumnPicture,
    ColumnName,
    ColumnSubfolder,
    ColumnKind,
    ColumnSize,
    ColumnVerdict,
    VerdictSound,
    BackdropChecker,
    BackdropBlack,
    BackdropWhite,
    BackdropGrey,
    BackdropMagenta,
    ZoomFit,
    FactSize,           // before width × height
    FactBits,
    FactAlpha,
    AlphaUsed,
    AlphaUnused,
    FactHead,
    HeadOzjHeaded,
    HeadOzjBare,
    HeadCopy,
    HeadNotACopy,
    HeadUnreadable,
    FactTrailer,
    TrailerNone,
    TrailerOurs,
    TrailerBytes,       // after the number of bytes
    TgaFooter,
    FactFileSize,       // before the number of bytes
    FactClient,         // what the client does with it, before the verdict
    ClientShowsIt,
    ClientProblems,
    ClientNotes,
    ClientShowsNothing, // before why
    ScopeSelected,
    ScopeAll,
    ExportAsInside,
    ExportAsPng,
    TexturesExport,
    TexturesImport,
    TexturesFix,
    TexturesRestore,
    TexturesEdit,
    TexturesCancel,
    ExportPrompt,
    ImportPrompt,
    Reading,            // the progress line, before the count
    Exporting,
    Importing,
    Fixing,
    Cancelled,
    ExportDone,         // before the count, then the folder
    ImportReplaced,     // before the count
    ImportNew,
    ImportUnchanged,
    ImportRefused,
    Failures,           // before the failures' list
    FixDone,            // before the count
    FixNothing,
    BackedUpInto,       // before the backup's name
    NothingSelected,
    OpenFailed,         // before the cause
    TexturesCount,      // after the number of textures shown
    TexturesWithProblems, // after the number of them with problems
    EditStarted,        // before the texture's name
    EditWrapped,        // before the texture's name
    EditUnchanged,
    EditRefused,        // before the texture's name; why follows
    EditUndecodable,
    EditFailed,         // before the cause
};

// The text in Spanish for language 0, else English.
const wchar_t* ProgramCaption(ProgramText text, int language);

// Every ProgramText, for tests that go through them all.
std::span<const ProgramText> ProgramTexts();

// The message of a run of the main or the preview window that failed with
// `cause`, in English whatever the window's language.
std::string RunFailureMessage(std::string_view cause);

}  // namespace quorvane
