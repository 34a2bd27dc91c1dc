/*
 * The Textures window: it reads a folder of texture containers into a catalog, lists it in an
 * owner-data list view with a thumbnail drawn in each row, and shows the focused entry in a
 * TextureView beside a box of facts. Opening, export, import and fix each run as one background
 * job at a time: the worker writes progress counts that a timer reads, then posts kJobEndedMessage
 * so that JobEnded joins it and runs the job's completion on the user-interface thread, where the
 * catalog, thumbnails and preview are brought up to date. Restore runs on the user-interface
 * thread and then opens the folder again. Edit hands a working copy to an outside editor, and a
 * second timer asks each session for saves, which are wrapped back into their containers and shown
 * anew. Closing, destroying or deleting the window cancels and joins any worker and finishes the
 * edit sessions.
 */
#include "app/TexturesWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/Files.h"
#include "app/Form1Settings.h"
#include "app/KeyActivation.h"
#include "app/ProgramResources.h"
#include "app/ProgramTitle.h"
#include "app/ProgramWindows.h"
#include "app/ResourceIds.h"
#include "generate/GameFileBackup.h"
#include "generate/TexturePreview.h"
#include "imaging/PictureLimits.h"
#include "platform/FileSystem.h"
#include "platform/StartProgram.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/Text.h"

namespace quorvane {

namespace fs = std::filesystem;

// Long work: the worker thread, what it has done of how much, and its
// Cancel. The worker writes the counts; the window's timer reads them.
struct TexturesWindow::Job {
    // Joined by JobEnded, OnClose, OnDestroy or OnWindowGone before the Job is freed, because the
    // worker holds a raw pointer to its Job.
    std::thread worker;
    // done only ever rises, through the compare-exchange loop in StartJob's progress callback;
    // total is overwritten by each progress call.
    std::atomic<std::size_t> done{0}, total{0};
    // Set by Cancel and by closing; the worker sees it through FolderWork::cancel, and JobEnded
    // passes its final value to finished as `cancelled`.
    std::atomic<bool> cancel{false};
    // The caption put before the "done / total" counts on the progress line.
    ProgramText doing = ProgramText::Reading;
    // Run by JobEnded on the user-interface thread, and only when failure is empty.
    std::function<void(bool cancelled)> finished;
    // Written by the worker only when its work throws a std::exception, and read only after the
    // join, so it needs no atomic.
    std::string failure;  // what stopped the work, if anything did
};

// A texture being edited in the user's editor.
struct TexturesWindow::Editing {
    // Owns the working copy; EndEdits calls Finish on it before the session is dropped.
    std::unique_ptr<TextureEditSession> session;
    // The container's path within the catalog folder; a second Edit of the same container is
    // matched by it and reuses this session.
    fs::path relative;
};

namespace {

constexpr wchar_t kClassName[] = L"QuorvaneTexturesWindow";
constexpr int kClientWidth = 980, kClientHeight = 640;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// The thumbnail's edge in pixels, and also the size of the empty image list that sets each row's
// height.
constexpr int kThumbnailSide = 48;

// Posted to the window: the worker's work has ended; thumbnails are ready.
constexpr UINT kJobEndedMessage = WM_APP + 1, kThumbnailsMessage = WM_APP + 2;
// OnTimer tells the two timers apart by these ids.
constexpr UINT_PTR kProgressTimer = 1, kEditTimer = 2;
// The progress bar and line are brought up to date ten times a second while a job runs.
constexpr UINT kProgressEveryMs = 100;
constexpr UINT kEditLookEveryMs = 200;  // TextureEditSession::Look's pace

// kExportId to kEditId must stay consecutive and in the order of CreateControls' actions table,
// since the ids there are handed out by counting up from kExportId.
enum ControlId {
    kOpenId = 31, kExportId, kImportId, kFixId, kRestoreId, kEditId, kCancelId,
    kSearchId = 201, kKindId, kProblemsId, kListId, kViewId, kBackdropId, kZoomId, kFactsId, kScopeSelectedId,
    kScopeAllId, kExportFormId, kProgressId,
};

const FontDescription kTextFont{"MS Sans Serif", 8.25};
const FontDescription kBoldFont{"MS Sans Serif", 8.25, FW_BOLD};

// ---- The layout, in the window's client pixels ------------------------------

struct Box {
    // A control's position and size in client pixels, passed straight to CreateWindowExW or a
    // control's constructor.
    int x, y, width, height;
};
constexpr Box kOpenButton{12, 10, 140, 30};
constexpr POINT kFolderLine{162, 19};
constexpr int kFolderLineWidth = 450;
constexpr Box kSearchBox{12, 48, 200, 22}, kKindList{220, 48, 130, 160}, kProblemsBox{362, 50, 240, 18};
constexpr Box kList{12, 78, 600, 420};
constexpr Box kView{624, 10, 344, 300};
constexpr Box kBackdropList{624, 318, 160, 160}, kZoomList{792, 318, 100, 200};
constexpr Box kFactsBox{624, 348, 344, 150};
constexpr Box kScopeSelected{12, 508, 150, 18}, kScopeAll{166, 508, 120, 18}, kExportFormList{300, 506, 200, 100};
// The five action buttons go left to right from x 12 in steps of 118, leaving 6 pixels between
// 112-wide buttons: 12, 130, 248, 366, 484.
constexpr int kActionY = 532, kActionWidth = 112, kActionHeight = 30, kActionStep = 118;
constexpr Box kProgressBar{12, 576, 380, 16};
constexpr POINT kProgressLine{400, 577};
constexpr Box kCancelButton{624, 570, 112, 28};
constexpr Box kStatusLine{12, 606, 956, 28};

// The list's columns, in order, and the catalog column each sorts by.
struct ColumnSpot {
    // Each entry's index is its list column, its header item and the iSubItem that
    // OnListDisplayInfo switches on; column 0 gets no text because the thumbnail is drawn there.
    ProgramText heading;
    int width;
    CatalogColumn sorts;
    bool right;  // numbers line up on the right
};
// Clicking a heading looks up its CatalogColumn here by index, so this order must match the order
// in which the columns were inserted.
constexpr ColumnSpot kColumns[] = {
    {ProgramText::ColumnPicture, 60, CatalogColumn::Picture, false},
    {ProgramText::ColumnName, 150, CatalogColumn::Name, false},
    {ProgramText::ColumnSubfolder, 100, CatalogColumn::Subfolder, false},
    {ProgramText::ColumnKind, 44, CatalogColumn::Kind, false},
    {ProgramText::ColumnSize, 70, CatalogColumn::Size, true},
    {ProgramText::ColumnVerdict, 154, CatalogColumn::Verdict, false},
};

// One entry of the backdrop list: its caption and the Backdrop handed to the preview.
struct BackdropChoice {
    ProgramText caption;
    Backdrop backdrop;
};
// The order is the backdrop list's order; entry 0, the checkerboard, is the preview's starting
// backdrop and the list's starting selection.
const BackdropChoice kBackdrops[] = {
    {ProgramText::BackdropChecker, Backdrop{true}},
    {ProgramText::BackdropBlack, Backdrop{false, 0, 0, 0}},
    {ProgramText::BackdropWhite, Backdrop{false, 255, 255, 255}},
    {ProgramText::BackdropGrey, Backdrop{false, 128, 128, 128}},
    {ProgramText::BackdropMagenta, Backdrop{false, 255, 0, 255}},
};

// Set by the constructor and cleared by OnWindowGone only while it still points at this window.
TexturesWindow* current = nullptr;  // one user-interface thread, one Textures window
// A function-local static shared by every window; SetEditorForTesting sets it, and each
// StartProgramOn call passes it on as it stands.
std::optional<std::string>& EditorProgram() {
    static std::optional<std::string> program;
    return program;
}

std::wstring Words(ProgramText text, int language) { return ProgramCaption(text, language); }

// Example: 1234567 has 7 digits, and a separator goes before index i whenever (7 - i) is a
// multiple of 3, that is before i = 1 and i = 4, giving "1 234 567" with no-break spaces.
std::wstring Number(std::uintmax_t value) {
    // Thousands set apart by a no-break space, readable in either language
    // (the window's font has no narrow one).
    std::wstring digits = std::to_wstring(value), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L'\u00A0';
        grouped += digits[i];
    }
    return grouped;
}

// Every control is a visible child with its id as the menu handle; failing to create one throws,
// which ends the window's construction.
HWND MakeControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, const Box& box,
                 int id) {
    const HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, box.x, box.y, box.width,
                                         box.height, parent, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    if (!control) throw std::runtime_error("the Textures window's controls could not be made");
    // One font is made on the first call and kept for the rest of the program, since WM_SETFONT
    // does not take it over and every control keeps using it.
    static const gdi::Font font = kTextFont.Create();
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    return control;
}

// The buffer has room for the terminator; it is then cut to the count GetWindowTextW reports, so
// the returned string holds no trailing nulls.
std::wstring WindowText(HWND window) {
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// The facts box is read, not written: Tab, Enter and Esc do what they do in
// the rest of the window instead of what a multi-line box does with them;
// the arrows still scroll it.
LRESULT CALLBACK FactsKeys(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Only the dialog-code answer is changed; every other message goes on to the edit control's
    // own procedure.
    if (message == WM_GETDLGCODE)
        return DefSubclassProc(box, message, wParam, lParam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return DefSubclassProc(box, message, wParam, lParam);
}

// At most this many lines of a list of failures in a message.
constexpr std::size_t kListedAtMost = 12;
// Each line goes on a line of its own, indented; with 15 lines, the first 12 are listed and then
// "... (3)".
void AddListed(std::string& text, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < kListedAtMost; ++i) text += "\n    " + lines[i];
    if (lines.size() > kListedAtMost) text += "\n    ... (" + std::to_string(lines.size() - kListedAtMost) + ")";
}

// What Fix does with one container, on the worker thread.
struct FixItem {
    // fixed stays empty when the container's bytes would not change, when reading or converting
    // failed, or when writing failed; only a non-empty fixed counts as fixed.
    fs::path relative;
    ContainerKind kind;
    std::vector<std::uint8_t> fixed;  // the new bytes, when they differ
    std::string failure;
};

}  // namespace

// The open Textures window, or null when none is open.
TexturesWindow* TexturesWindow::Current() { return current; }

// Sets the program every later Edit starts, for every window.
void TexturesWindow::SetEditorForTesting(std::optional<std::string> program) { EditorProgram() = std::move(program); }

// The order matters: the window must exist before the ThumbnailMaker, whose callback captures its
// handle; the controls before ApplyLanguage fills them; and the skin is hooked after the controls
// are made.
TexturesWindow::TexturesWindow(Context context) : context_(std::move(context)) {
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                        ProgramIcon(32), ProgramIcon(16));
    // The window's outer size is worked out from the wanted 980 by 640 client area and the frame
    // that kStyle adds.
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    Create(kClassName, 0, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
           frame.bottom - frame.top, context_.owner, nullptr);
    current = this;
    const HWND me = hwnd();
    // The callback only posts to the handle captured here; the exchange lets one
    // kThumbnailsMessage stand for any number of finished thumbnails until HandleMessage clears
    // the flag.
    thumbnails_ = std::make_unique<ThumbnailMaker>(kThumbnailSide, [this, me] {
        if (!thumbnailPosted_.exchange(true)) PostMessageW(me, kThumbnailsMessage, 0, 0);
    });
    CreateControls();
    ApplyLanguage();
    skin_ = std::make_unique<ClsSkinner>();
    skin_->SetPaintClientArea(false);
    skin_->LoadSkinFromFile(context_.programFolder / "Data" / "Skins" / "Deluxe.tkw");
    skin_->HookForm(hwnd());
    DragAcceptFiles(hwnd(), TRUE);
    // Tab through the controls in reading order, the arrows within the
    // list and the scope, Enter and Space on the buttons.
    TakeDialogKeys(hwnd());
    ProgramWindows::ShowCentredOn(hwnd(), context_.owner);
    // With nothing listed, the keyboard starts on Open; otherwise on the list.
    SetFocus(catalog_.Entries().empty() ? controls_.open->hWnd() : controls_.list);
    // Opening runs as a job, so the window is already shown when the folder's entries arrive.
    if (!context_.folder.empty()) OpenFolder(context_.folder);
}

// OnWindowGone goes first so the worker is joined and the edit sessions finished before the window
// and its controls go.
TexturesWindow::~TexturesWindow() {
    OnWindowGone();
    Destroy();
}

// Makes every control at its place in the layout; their captions and list contents come afterwards
// from ApplyLanguage.
void TexturesWindow::CreateControls() {
    const HWND me = hwnd();
    Parts& c = controls_;
    // Each button runs the same member function when clicked and when activated from the keyboard.
    const auto button = [&](std::unique_ptr<ShapeButton>& into, int id, const char* name, const Box& box, int picture,
                            void (TexturesWindow::*action)()) {
        into = std::make_unique<ShapeButton>(me, id, name, ProgramButtonSettings("", picture), box.x, box.y, box.width,
                                             box.height);
        into->events.Click = [this, action] { (this->*action)(); };
        ActivateOnKeys(*into, [this, action] { (this->*action)(); });
    };
    button(c.open, kOpenId, "BtonOpen", kOpenButton, IDR_MAGNIFIER, &TexturesWindow::OnOpenClick);
    c.folder = std::make_unique<Label>(me, "LabelFolder", kFolderLine.x, kFolderLine.y, L"", kBoldFont, RGB(0, 0, 0),
                                       kFolderLineWidth, 14);

    // WS_GROUP makes each control its own group, so the arrow keys stay within it; only scopeAll,
    // made without it, joins scopeSelected's group, so the arrows move between the two.
    c.search = MakeControl(me, L"EDIT", L"", WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kSearchBox, kSearchId);
    c.kind = MakeControl(me, L"COMBOBOX", L"", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kKindList, kKindId);
    c.problems = MakeControl(me, L"BUTTON", L"", WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, kProblemsBox, kProblemsId);

    // Owner data: the rows are the catalog's, asked for as they show.
    // No label editing: F2 renames nothing, and no key deletes a file.
    c.list = MakeControl(me, WC_LISTVIEWW, L"",
                         WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE, kList,
                         kListId);
    // Double buffering keeps the thumbnails painted after each row from flickering.
    ListView_SetExtendedListViewStyle(c.list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // An empty image list of the thumbnail's size makes every row that tall;
    // the thumbnails themselves are drawn after each row (OnListCustomDraw).
    // Without LVS_SHAREIMAGELISTS the list owns it and destroys it.
    rowHeight_ = ImageList_Create(kThumbnailSide, kThumbnailSide, ILC_COLOR32, 0, 1);
    ListView_SetImageList(c.list, rowHeight_, LVSIL_SMALL);
    // The columns are inserted with empty headings; ApplyLanguage gives them their words.
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_TEXT;
        column.fmt = kColumns[i].right ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = kColumns[i].width;
        column.pszText = const_cast<wchar_t*>(L"");
        ListView_InsertColumn(c.list, int(i), &column);
    }

    c.view = std::make_unique<TextureView>(me, kViewId, kView.x, kView.y, kView.width, kView.height);
    // Keeps the zoom list in step with the view: index 0 is Fit and Levels()[i] is index i + 1, as
    // ApplyLanguage fills it; a scale exactly equal to Levels()[2] selects index 3, and a scale
    // equal to no level leaves index 0.
    c.view->ZoomChanged = [this] {
        const auto levels = TextureView::Levels();
        int index = 0;
        if (!controls_.view->Fitting())
            for (std::size_t i = 0; i < levels.size(); ++i)
                if (levels[i] == controls_.view->Scale()) index = int(i) + 1;
        SendMessageW(controls_.zoom, CB_SETCURSEL, WPARAM(index), 0);
    };
    c.backdrop = MakeControl(me, L"COMBOBOX", L"", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                             kBackdropList, kBackdropId);
    c.zoom = MakeControl(me, L"COMBOBOX", L"", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, kZoomList, kZoomId);
    c.facts = MakeControl(me, L"EDIT", L"",
                          WS_TABSTOP | WS_GROUP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                          WS_EX_CLIENTEDGE, kFactsBox, kFactsId);
    // FactsKeys changes only how the box answers WM_GETDLGCODE.
    SetWindowSubclass(c.facts, &FactsKeys, 0, 0);

    c.scopeSelected = MakeControl(me, L"BUTTON", L"", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, kScopeSelected,
                                  kScopeSelectedId);
    c.scopeAll = MakeControl(me, L"BUTTON", L"", BS_AUTORADIOBUTTON, 0, kScopeAll, kScopeAllId);
    // Selected is checked at the start, so Export and Fix act on the selection until All is
    // chosen.
    SendMessageW(c.scopeSelected, BM_SETCHECK, BST_CHECKED, 0);
    c.exportForm = MakeControl(me, L"COMBOBOX", L"", WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 0, kExportFormList,
                               kExportFormId);

    // Each action: the Parts member that keeps its button, the button's name and the member
    // function it runs.
    const std::pair<std::unique_ptr<ShapeButton> Parts::*, std::pair<const char*, void (TexturesWindow::*)()>> actions[] = {
        {&Parts::exportButton, {"BtonExport", &TexturesWindow::OnExportClick}},
        {&Parts::importButton, {"BtonImport", &TexturesWindow::OnImportClick}},
        {&Parts::fix, {"BtonFix", &TexturesWindow::OnFixClick}},
        {&Parts::restore, {"BtonRestore", &TexturesWindow::OnRestoreClick}},
        {&Parts::edit, {"BtonEdit", &TexturesWindow::OnEditClick}},
    };
    // Ids count up from kExportId in the table's order, and x moves one step for each button.
    int id = kExportId, x = 12;
    for (const auto& [member, named] : actions) {
        button(c.*member, id++, named.first, Box{x, kActionY, kActionWidth, kActionHeight}, 0, named.second);
        x += kActionStep;
    }

    // Hidden until StartJob shows it.
    c.progress = MakeControl(me, PROGRESS_CLASSW, L"", 0, 0, kProgressBar, kProgressId);
    ShowWindow(c.progress, SW_HIDE);
    c.progressText = std::make_unique<Label>(me, "LabelProgress", kProgressLine.x, kProgressLine.y, L"", kTextFont,
                                             RGB(0, 0, 0), 210, 14);
    // Made like the other buttons, but its Click is replaced right after so that a click asks the
    // running job to stop instead of closing the window.
    button(c.cancel, kCancelId, "BtonCancel", kCancelButton, 0, &TexturesWindow::Close);
    c.cancel->events.Click = [this] {
        if (job_) job_->cancel = true;
    };
    ActivateOnKeys(*c.cancel, [this] {
        if (job_) job_->cancel = true;
    });
    // Enabled only while a job runs (StartJob and JobEnded).
    c.cancel->SetEnabled(false);
    c.status = std::make_unique<Label>(me, "LabelStatus", kStatusLine.x, kStatusLine.y, L"", kTextFont,
                                       GetSysColor(COLOR_HIGHLIGHT), kStatusLine.width, kStatusLine.height);
    // Matches entry 0 of the backdrop list, which ApplyLanguage selects.
    controls_.view->SetBackdrop(kBackdrops[0].backdrop);
}

// Fills every caption and list with the words of context_.language; the backdrop, zoom and
// export-form lists go back to their first entries, while the kind list keeps the kind the view
// filters by.
void TexturesWindow::ApplyLanguage() {
    const int language = context_.language;
    const auto say = [language](ProgramText text) { return Words(text, language); };
    Parts& c = controls_;
    c.open->SetCaption(say(ProgramText::TexturesOpen));
    SendMessageW(c.search, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(say(ProgramText::TexturesSearchCue).c_str()));
    SendMessageW(c.kind, CB_RESETCONTENT, 0, 0);
    SendMessageW(c.kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(say(ProgramText::TexturesEveryKind).c_str()));
    for (const ContainerKind kind : kContainerKinds)
        SendMessageW(c.kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(ContainerExtension(kind)).c_str()));
    // This index and OnCommand's kContainerKinds[chosen - 1] agree only while each kind's value
    // equals its position in kContainerKinds.
    SendMessageW(c.kind, CB_SETCURSEL, view_.kind ? WPARAM(*view_.kind) + 1 : 0, 0);
    SetWindowTextW(c.problems, say(ProgramText::TexturesOnlyProblems).c_str());
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        std::wstring heading = say(kColumns[i].heading);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        // The column copies the text during the call, so pointing at the local string is enough.
        column.pszText = heading.data();
        ListView_SetColumn(c.list, int(i), &column);
    }
    SendMessageW(c.backdrop, CB_RESETCONTENT, 0, 0);
    for (const BackdropChoice& choice : kBackdrops)
        SendMessageW(c.backdrop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(say(choice.caption).c_str()));
    SendMessageW(c.backdrop, CB_SETCURSEL, 0, 0);
    SendMessageW(c.zoom, CB_RESETCONTENT, 0, 0);
    SendMessageW(c.zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(say(ProgramText::ZoomFit).c_str()));
    for (const double level : TextureView::Levels()) {
        wchar_t percent[32];
        // %g drops trailing zeros: a level of 0.5 shows as "50 %" and 2 as "200 %"; "%%" writes
        // the percent sign.
        swprintf(percent, 32, L"%g %%", level * 100);
        SendMessageW(c.zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(percent));
    }
    SendMessageW(c.zoom, CB_SETCURSEL, 0, 0);
    SetWindowTextW(c.scopeSelected, say(ProgramText::ScopeSelected).c_str());
    SetWindowTextW(c.scopeAll, say(ProgramText::ScopeAll).c_str());
    SendMessageW(c.exportForm, CB_RESETCONTENT, 0, 0);
    SendMessageW(c.exportForm, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(say(ProgramText::ExportAsInside).c_str()));
    SendMessageW(c.exportForm, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(say(ProgramText::ExportAsPng).c_str()));
    SendMessageW(c.exportForm, CB_SETCURSEL, 0, 0);
    c.exportButton->SetCaption(say(ProgramText::TexturesExport));
    c.importButton->SetCaption(say(ProgramText::TexturesImport));
    c.fix->SetCaption(say(ProgramText::TexturesFix));
    c.restore->SetCaption(say(ProgramText::TexturesRestore));
    c.edit->SetCaption(say(ProgramText::TexturesEdit));
    c.cancel->SetCaption(say(ProgramText::TexturesCancel));
    // The folder line and the window title are words too, so they are made again here.
    ShowFolderLine();
}

// With no folder, the title is the window's name alone and the folder line says so; otherwise the
// title adds the full path and the line gives the count of entries, how many are not sound and the
// folder's own name.
void TexturesWindow::ShowFolderLine() {
    const int language = context_.language;
    std::wstring title = Words(ProgramText::TexturesTitle, language);
    if (catalog_.Folder().empty()) {
        controls_.folder->SetCaption(Words(ProgramText::TexturesNoFolder, language));
    } else {
        title += L" - " + catalog_.Folder().wstring();
        std::size_t problems = 0;
        // An entry counts as a problem when it is not Sound, so 1500 entries of which 3 are not
        // sound show "1 500" and "3".
        for (const CatalogEntry& entry : catalog_.Entries()) problems += entry.Sound() ? 0 : 1;
        controls_.folder->SetCaption(Number(catalog_.Entries().size()) + Words(ProgramText::TexturesCount, language) +
                                     L", " + Number(problems) + Words(ProgramText::TexturesWithProblems, language) +
                                     L"  \u00B7  " + catalog_.Folder().filename().wstring());
    }
    SetWindowTextW(hwnd(), title.c_str());
    // The system draws a new caption over the skin's; the skin draws it again.
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- The list ----------------------------------------------------------------

void TexturesWindow::Refilter() {
    // The selection and the focus are remembered by relative path, because the same row numbers
    // point at other entries once Select has run.
    std::vector<fs::path> selected;
    for (const std::size_t entry : SelectedEntries()) selected.push_back(catalog_.Entries()[entry].relative);
    const std::optional<std::size_t> focused = FocusedEntry();
    const fs::path focusedPath = focused ? catalog_.Entries()[*focused].relative : fs::path();
    shown_ = catalog_.Select(view_);
    // Every row is not repainted here; the single invalidation comes after the selection has been
    // put back.
    ListView_SetItemCountEx(controls_.list, int(shown_.size()), LVSICF_NOINVALIDATEALL);
    SelectEntries(selected, focusedPath);
    InvalidateRect(controls_.list, nullptr, FALSE);
    // The sort shows as the arrow of its column's heading.
    const HWND header = ListView_GetHeader(controls_.list);
    // Only the sorting column's heading gets an arrow, pointing down when descending; every other
    // heading has its arrow cleared.
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, int(i), &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (kColumns[i].sorts == view_.sortBy) item.fmt |= view_.descending ? HDF_SORTDOWN : HDF_SORTUP;
        Header_SetItem(header, int(i), &item);
    }
}

// Rows are turned into catalog indices through shown_; a row beyond shown_ is left out.
std::vector<std::size_t> TexturesWindow::SelectedEntries() const {
    std::vector<std::size_t> entries;
    for (int row = ListView_GetNextItem(controls_.list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(controls_.list, row, LVNI_SELECTED))
        if (std::size_t(row) < shown_.size()) entries.push_back(shown_[std::size_t(row)]);
    return entries;
}

// All means every row the filter shows, not every entry of the catalog.
std::vector<std::size_t> TexturesWindow::ChosenEntries() const {
    if (SendMessageW(controls_.scopeAll, BM_GETCHECK, 0, 0) == BST_CHECKED) return shown_;
    return SelectedEntries();
}

// Clears selection and focus on every row (row -1), then sets them again on the shown rows whose
// path is wanted; the focused row is scrolled into view.
void TexturesWindow::SelectEntries(const std::vector<fs::path>& relatives, const fs::path& focused) {
    ListView_SetItemState(controls_.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    const std::set<fs::path> wanted(relatives.begin(), relatives.end());
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        const fs::path& relative = catalog_.Entries()[shown_[row]].relative;
        UINT state = wanted.count(relative) ? LVIS_SELECTED : 0;
        if (!focused.empty() && relative == focused) state |= LVIS_FOCUSED;
        if (state) ListView_SetItemState(controls_.list, int(row), state, state);
        if (state & LVIS_FOCUSED) ListView_EnsureVisible(controls_.list, int(row), FALSE);
    }
}

// The focused row counts only while it is also selected; otherwise the first selected row does,
// and with nothing selected there is none.
std::optional<std::size_t> TexturesWindow::FocusedEntry() const {
    const int row = ListView_GetNextItem(controls_.list, -1, LVNI_FOCUSED);
    if (row >= 0 && std::size_t(row) < shown_.size() &&
        ListView_GetItemState(controls_.list, row, LVIS_SELECTED))
        return shown_[std::size_t(row)];
    const std::vector<std::size_t> selected = SelectedEntries();
    if (!selected.empty()) return selected.front();
    return std::nullopt;
}

// An entry already previewed is not read again, so repeated selection notifications cost nothing.
void TexturesWindow::ShowFocused() {
    const std::optional<std::size_t> entry = FocusedEntry();
    if (entry && entry != previewed_) Preview(*entry);
}

// None while the ThumbnailMaker is gone, or while the entry's thumbnail is not made yet.
std::optional<ThumbnailMaker::Thumbnail> TexturesWindow::ThumbnailOf(std::size_t entry) const {
    if (!thumbnails_) return std::nullopt;
    return thumbnails_->Find(catalog_.PathOf(catalog_.Entries().at(entry)));
}

// LVM_GETITEMRECT takes the wanted part of the row in left; LVIR_ICON asks for the image's place,
// which the empty image list makes thumbnail-sized.
RECT TexturesWindow::ThumbnailArea(int row) const {
    RECT icon{};
    icon.left = LVIR_ICON;
    SendMessageW(controls_.list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&icon));
    return icon;
}

// Owner data: the list asks for each cell as it paints, and the text comes from the catalog entry
// behind the row.
void TexturesWindow::OnListDisplayInfo(NMLVDISPINFOW* info) {
    LVITEMW& item = info->item;
    if (item.iItem < 0 || std::size_t(item.iItem) >= shown_.size()) return;
    const CatalogEntry& entry = catalog_.Entries()[shown_[std::size_t(item.iItem)]];
    // No image is given, so the list draws none and OnListCustomDraw paints the thumbnail instead.
    if (item.mask & LVIF_IMAGE) item.iImage = -1;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    std::wstring text;
    switch (item.iSubItem) {
    case 1: text = WideFromUtf8(entry.name); break;
    case 2: text = WideFromUtf8(entry.subfolder); break;
    case 3: text = WideFromUtf8(ContainerExtension(entry.kind)); break;
    case 4: text = Number(entry.fileSize); break;
    case 5:
        text = entry.Sound() ? Words(ProgramText::VerdictSound, context_.language) : WideFromUtf8(entry.problems.front());
        break;
    default: break;
    }
    // Text longer than the buffer is cut to cchTextMax - 1 characters so the terminator still
    // fits.
    const std::size_t length = std::min(text.size(), std::size_t(item.cchTextMax - 1));
    std::wmemcpy(item.pszText, text.data(), length);
    item.pszText[length] = L'\0';
}

// Each row's thumbnail over a checkerboard, in the icon's place of its first
// column; one not made yet is asked for, and the row is drawn again when it is.
LRESULT TexturesWindow::OnListCustomDraw(NMLVCUSTOMDRAW* draw) {
    // Asks for a notice before each row and then after it, so the thumbnail is drawn over the row
    // the list has already painted.
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: break;
    default: return CDRF_DODEFAULT;
    }
    const int row = int(draw->nmcd.dwItemSpec);
    if (row < 0 || std::size_t(row) >= shown_.size()) return CDRF_DODEFAULT;
    if (!thumbnails_) return CDRF_DODEFAULT;
    const CatalogEntry& entry = catalog_.Entries()[shown_[std::size_t(row)]];
    const fs::path path = catalog_.PathOf(entry);
    const std::optional<ThumbnailMaker::Thumbnail> thumbnail = thumbnails_->Find(path);
    const RECT area = ThumbnailArea(row);
    const HDC dc = draw->nmcd.hdc;
    // The row is left without a picture; once the thumbnail is ready, kThumbnailsMessage
    // invalidates the list and this row is drawn again.
    if (!thumbnail) {
        thumbnails_->Request(path, entry.kind);
        return CDRF_DODEFAULT;
    }
    // A thumbnail with no picture stands for a container the client cannot show.
    if (!thumbnail->picture) {
        // The client shows nothing: a red cross where the picture would be.
        const gdi::Pen red(CreatePen(PS_SOLID, 2, RGB(200, 0, 0)));
        const gdi::Selection pen(dc, red.get());
        const int x = (area.left + area.right) / 2, y = (area.top + area.bottom) / 2, r = 8;
        MoveToEx(dc, x - r, y - r, nullptr);
        LineTo(dc, x + r, y + r);
        MoveToEx(dc, x + r, y - r, nullptr);
        LineTo(dc, x - r, y + r);
        return CDRF_DODEFAULT;
    }
    // The thumbnail is laid over a checkerboard into a 24-bit bitmap, so transparent parts show as
    // squares.
    const DibBitmap shown = CompositedOnto(*thumbnail->picture, Backdrop{true});
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shown.width();
    info.bmiHeader.biHeight = shown.height();  // bottom-up, as the bitmap's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Centred in the icon area: in a 48 by 48 area, a 32 by 16 picture starts 8 pixels in from the
    // left and 16 down from the top.
    const int x = area.left + (area.right - area.left - shown.width()) / 2;
    const int y = area.top + (area.bottom - area.top - shown.height()) / 2;
    SetDIBitsToDevice(dc, x, y, DWORD(shown.width()), DWORD(shown.height()), 0, 0, 0, UINT(shown.height()), shown.bits(),
                      &info, DIB_RGB_COLORS);
    return CDRF_DODEFAULT;
}

// ---- The preview ---------------------------------------------------------------

void TexturesWindow::Preview(std::size_t entry) {
    // previewed_ is set before the read, so a failed read is not tried again by ShowFocused for
    // the same entry.
    previewed_ = entry;
    const CatalogEntry& e = catalog_.Entries()[entry];
    std::optional<BgraPicture> shown;
    std::string failure;
    try {
        // Any exception from reading or decoding becomes the failure text shown in the preview and
        // in the facts.
        shown = ShownByClient(ReadWholeFile(catalog_.PathOf(e)), e.kind);
    } catch (const std::exception& why) {
        failure = why.what();
    }
    if (shown) controls_.view->SetPicture(*shown);
    else controls_.view->SetNothing(Words(ProgramText::ClientShowsNothing, context_.language) + WideFromUtf8(failure));
    SetWindowTextW(controls_.facts, FactsText(e, shown, failure).c_str());
}

// Lines end in "\r\n" because the facts box is a multi-line edit; size, bits and alpha are listed
// only when known.
std::wstring TexturesWindow::FactsText(const CatalogEntry& entry, const std::optional<BgraPicture>& shown,
                                       const std::string& failure) const {
    const int language = context_.language;
    const auto say = [language](ProgramText text) { return Words(text, language); };
    const TextureFacts& facts = entry.facts;
    std::wstring text = WideFromUtf8(entry.subfolder.empty() ? entry.name : entry.subfolder + "/" + entry.name) + L"\r\n";
    text += say(ProgramText::FactFileSize) + Number(entry.fileSize) + L" bytes\r\n";
    if (facts.width > 0)
        text += say(ProgramText::FactSize) + std::to_wstring(facts.width) + L" \u00D7 " + std::to_wstring(facts.height) + L"\r\n";
    if (facts.bits > 0) text += say(ProgramText::FactBits) + std::to_wstring(facts.bits) + L"\r\n";
    if (shown)
        text += say(ProgramText::FactAlpha) + say(UsesAlpha(*shown) ? ProgramText::AlphaUsed : ProgramText::AlphaUnused) + L"\r\n";
    // Indexed by the HeadForm value, so the order of these captions must match that enum's order.
    const ProgramText heads[] = {ProgramText::HeadOzjHeaded, ProgramText::HeadOzjBare, ProgramText::HeadCopy,
                                 ProgramText::HeadNotACopy, ProgramText::HeadUnreadable};
    text += say(ProgramText::FactHead) + say(heads[static_cast<std::size_t>(facts.head)]) + L"\r\n";
    // The trailer line is given only for the two kinds that have one, and only when the head could
    // be read.
    if (entry.kind == ContainerKind::Ozj && facts.head != HeadForm::Unreadable) {
        text += say(ProgramText::FactTrailer);
        if (facts.trailerIsOurs) text += say(ProgramText::TrailerOurs);
        else if (facts.trailerBytes > 0) text += Number(facts.trailerBytes) + say(ProgramText::TrailerBytes);
        else text += say(ProgramText::TrailerNone);
        text += L"\r\n";
    } else if (entry.kind == ContainerKind::Ozt && facts.head != HeadForm::Unreadable) {
        text += say(ProgramText::FactTrailer) + say(facts.tgaFooter ? ProgramText::TgaFooter : ProgramText::TrailerNone) + L"\r\n";
    }
    text += say(ProgramText::FactClient);
    if (entry.Sound()) {
        text += say(ProgramText::ClientShowsIt) + L"\r\n";
    } else {
        text += say(ProgramText::ClientProblems) + L"\r\n";
        for (const std::string& problem : entry.problems) text += L"  \u2022 " + WideFromUtf8(problem) + L"\r\n";
    }
    if (!failure.empty()) text += say(ProgramText::ClientShowsNothing) + WideFromUtf8(failure) + L"\r\n";
    if (!entry.notes.empty()) {
        text += say(ProgramText::ClientNotes) + L"\r\n";
        for (const std::string& note : entry.notes) text += L"  \u2022 " + WideFromUtf8(note) + L"\r\n";
    }
    return text;
}

// A container written here (a save of an edit, a fix): read again, its
// thumbnail made again and its preview shown again.
void TexturesWindow::EntryChanged(std::size_t entry) {
    // Forgetting the thumbnail makes the next paint of its row ask for a new one, made from the
    // rewritten file.
    catalog_.Refresh(entry);
    thumbnails_->Forget(catalog_.PathOf(catalog_.Entries()[entry]));
    if (previewed_ == entry) Preview(entry);
    Refilter();
    ShowFolderLine();
}

// ---- Opening ---------------------------------------------------------------------

void TexturesWindow::OnOpenClick() {
    // The browse starts in the open folder, or in the last one opened when none is open.
    const fs::path start = catalog_.Folder().empty() ? context_.lastFolder : catalog_.Folder();
    const fs::path folder = Files::BrowseForFolder(hwnd(), Utf8FromWide(Words(ProgramText::TexturesOpenPrompt, context_.language)), start);
    if (!folder.empty()) OpenFolder(folder);
}

// Does nothing while a job runs, so a folder dropped during work is ignored.
void TexturesWindow::OpenFolder(const fs::path& folder) {
    if (job_) return;
    // The catalog and the failure live in shared objects, so the worker fills them and the
    // completion reads them after the join.
    auto read = std::make_shared<TextureCatalog>();
    auto failure = std::make_shared<std::string>();
    StartJob(
        ProgramText::Reading,
        [folder, read, failure](const FolderWork& work) {
            // A FileError is told as an open failure; any other exception reaches StartJob's catch
            // and is told as the job's failure.
            try {
                *read = TextureCatalog::Read(folder, work);
            } catch (const FileError& cannot) {
                *failure = cannot.what();
            }
        },
        [this, folder, read, failure](bool) {
            if (!failure->empty()) {
                Tell(Utf8FromWide(Words(ProgramText::OpenFailed, context_.language)) + *failure, MB_ICONEXCLAMATION);
                return;
            }
            // Reading the same folder again keeps the selection, which Refilter puts back by path;
            // another folder starts with nothing selected or shown.
            const bool again = read->Folder() == catalog_.Folder();
            catalog_ = std::move(*read);
            // Thumbnails are made again, since the files behind the paths may have changed.
            thumbnails_->Clear();
            previewed_.reset();
            if (!again) {
                ListView_SetItemState(controls_.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
                controls_.view->SetNothing(L"");
                SetWindowTextW(controls_.facts, L"");
            }
            Refilter();
            ShowFolderLine();
            if (catalog_.Cancelled()) Say(Words(ProgramText::Cancelled, context_.language));
            context_.lastFolder = folder;
            if (context_.folderOpened) context_.folderOpened(folder);
            // In a newly opened folder, the first row is focused, selected and previewed.
            if (!again && !shown_.empty()) {
                ListView_SetItemState(controls_.list, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
                ShowFocused();
            }
            // Focus moves on from Open to the list only when there is something in it to move
            // through.
            if (GetFocus() == controls_.open->hWnd() && !shown_.empty()) SetFocus(controls_.list);
        });
}

// ---- Export, import, fix, restore ------------------------------------------------

void TexturesWindow::OnExportClick() {
    // Writes the chosen containers' pictures into a folder the user picks, as they are inside or
    // as PNG, in a job.
    const int language = context_.language;
    const std::vector<std::size_t> chosen = ChosenEntries();
    if (catalog_.Folder().empty() || chosen.empty()) return Tell(Utf8FromWide(Words(ProgramText::NothingSelected, language)), MB_ICONINFORMATION);
    const fs::path into = Files::BrowseForFolder(hwnd(), Utf8FromWide(Words(ProgramText::ExportPrompt, language)), {});
    if (into.empty()) return;
    UnwrapFolderOptions options;
    // Index 1 of the export-form list is PNG, as ApplyLanguage fills it; anything else is the
    // container's own form.
    options.form = SendMessageW(controls_.exportForm, CB_GETCURSEL, 0, 0) == 1 ? PictureForm::Png : PictureForm::Inside;
    // Exported again into the same folder, the pictures are made anew.
    options.replace = true;
    // `only` is filled only when fewer than all of the catalog's entries are chosen.
    if (chosen.size() != catalog_.Entries().size())
        for (const std::size_t entry : chosen) options.only.push_back(catalog_.Entries()[entry].relative);
    auto report = std::make_shared<UnwrapFolderReport>();
    const fs::path folder = catalog_.Folder();
    StartJob(
        ProgramText::Exporting,
        [folder, into, options, report](const FolderWork& work) { *report = UnwrapTextureFolder(folder, into, options, work); },
        [this, into, report](bool) {
            const int language = context_.language;
            // A refused export tells the reason and nothing else.
            if (report->refused) return Tell(*report->refused, MB_ICONEXCLAMATION);
            std::size_t written = 0;
            std::vector<std::string> failures;
            for (const UnwrappedFile& file : report->files) {
                written += file.written;
                if (!file.failure.empty()) failures.push_back(file.failure);
            }
            std::string text = Utf8FromWide(Words(ProgramText::ExportDone, language)) + std::to_string(written) + "\n" +
                               PathText(into);
            if (!failures.empty()) {
                text += "\n\n" + Utf8FromWide(Words(ProgramText::Failures, language));
                AddListed(text, failures);
            }
            if (report->cancelled) text += "\n\n" + Utf8FromWide(Words(ProgramText::Cancelled, language));
            Tell(text, failures.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
        });
}

// Wraps the pictures of a folder the user picks into the open folder's containers, backing up what
// it replaces and refusing pictures the client would misread.
void TexturesWindow::OnImportClick() {
    const int language = context_.language;
    if (catalog_.Folder().empty()) return Tell(Utf8FromWide(Words(ProgramText::NothingSelected, language)), MB_ICONINFORMATION);
    const fs::path from = Files::BrowseForFolder(hwnd(), Utf8FromWide(Words(ProgramText::ImportPrompt, language)), {});
    if (from.empty()) return;
    auto report = std::make_shared<WrapFolderReport>();
    const fs::path folder = catalog_.Folder();
    StartJob(
        ProgramText::Importing,
        [folder, from, report](const FolderWork& work) {
            WrapFolderOptions options;
            options.backUp = true;
            options.misread = MisreadPicture::Refuse;
            *report = WrapTextureFolder(from, folder, options, work);
        },
        [this, folder, report](bool) {
            const int language = context_.language;
            if (report->refused) return Tell(*report->refused, MB_ICONEXCLAMATION);
            std::map<WrapOutcome, std::size_t> counts;
            std::vector<std::string> refusals;
            bool added = false;
            for (const WrappedFile& file : report->files) {
                ++counts[file.outcome];
                if (file.outcome == WrapOutcome::Refused) refusals.push_back(file.message);
                if (file.outcome == WrapOutcome::New) added = true;
                if (file.outcome != WrapOutcome::Replaced) continue;
                // Each replaced container is found in the catalog by its path relative to the
                // folder, read again and shown again if it is the one previewed.
                if (const std::optional<std::size_t> entry = catalog_.Find(file.container.lexically_relative(folder))) {
                    catalog_.Refresh(*entry);
                    thumbnails_->Forget(file.container);
                    if (previewed_ == entry) Preview(*entry);
                }
            }
            std::string text;
            const std::pair<ProgramText, WrapOutcome> lines[] = {{ProgramText::ImportReplaced, WrapOutcome::Replaced},
                                                                 {ProgramText::ImportNew, WrapOutcome::New},
                                                                 {ProgramText::ImportUnchanged, WrapOutcome::Unchanged},
                                                                 {ProgramText::ImportRefused, WrapOutcome::Refused}};
            for (const auto& [words, outcome] : lines)
                text += Utf8FromWide(Words(words, language)) + std::to_string(counts[outcome]) + "\n";
            if (!refusals.empty()) {
                text += "\n" + Utf8FromWide(Words(ProgramText::Failures, language));
                AddListed(text, refusals);
                text += "\n";
            }
            if (!report->backups.empty())
                text += "\n" + Utf8FromWide(Words(ProgramText::BackedUpInto, language)) + report->backups.front().name;
            if (report->cancelled) text += "\n\n" + Utf8FromWide(Words(ProgramText::Cancelled, language));
            Refilter();
            ShowFolderLine();
            // The message is shown before the reopening, so the counts are seen for the catalog as
            // it was.
            Tell(text, refusals.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
            // New containers join the list.
            if (added) OpenFolder(folder);
        });
}

// Rewrites what the client misreads of each chosen container, in the form it
// reads, from the container's own picture; the containers replaced are
// backed up first, under one name in every folder so that one restore undoes it.
void TexturesWindow::OnFixClick() {
    // The worker works in three passes: it makes each container's fixed bytes, backs up every
    // folder that will change, then writes; a backup failure stops everything before any write.
    const int language = context_.language;
    std::vector<FixItem> items;
    for (const std::size_t entry : ChosenEntries()) {
        const CatalogEntry& e = catalog_.Entries()[entry];
        // Sound entries are skipped, so only containers with problems are worked on.
        if (!e.Sound()) items.push_back({e.relative, e.kind, {}, {}});
    }
    if (items.empty()) return Tell(Utf8FromWide(Words(ProgramText::FixNothing, language)), MB_ICONINFORMATION);
    auto fixing = std::make_shared<std::vector<FixItem>>(std::move(items));
    auto backupName = std::make_shared<std::string>();
    auto stopped = std::make_shared<std::string>();
    const fs::path folder = catalog_.Folder();
    StartJob(
        ProgramText::Fixing,
        [folder, fixing, backupName, stopped](const FolderWork& work) {
            std::size_t done = 0;
            // Announces the total before the first item, so the bar is correctly sized from the
            // start.
            if (work.progress) work.progress(0, fixing->size());
            for (FixItem& item : *fixing) {
                // On Cancel the remaining items are not worked on, but those already made are
                // still backed up and written.
                if (work.Cancelled()) break;
                const fs::path file = folder / item.relative;
                try {
                    const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
                    const Converted inside = UnwrapContainer(bytes, item.kind, PictureForm::Inside);
                    const std::string name =
                        UnwrappedName(PathText(item.relative.filename()), item.kind, PictureForm::Inside, false);
                    Converted fixed = WrapPicture(name, inside.bytes, item.kind, MisreadPicture::Fix,
                                                  std::span<const std::uint8_t>(bytes));
                    // Bytes that come out unchanged leave fixed empty, so that container is
                    // neither backed up nor written.
                    if (fixed.bytes != bytes) item.fixed = std::move(fixed.bytes);
                } catch (const std::exception& cannot) {
                    item.failure = PathText(item.relative) + ": " + cannot.what();
                }
                if (work.progress) work.progress(++done, fixing->size());
            }
            // Every folder's files backed up before any is replaced.
            std::map<fs::path, std::vector<fs::path>> byFolder;
            for (const FixItem& item : *fixing)
                if (!item.fixed.empty()) byFolder[item.relative.parent_path()].push_back(item.relative.filename());
            // Nothing changed, so no backup is made and the backup name stays empty.
            if (byFolder.empty()) return;
            try {
                const auto now = std::chrono::system_clock::now();
                std::vector<fs::path> folders;
                for (const auto& [sub, names] : byFolder) folders.push_back(folder / sub);
                *backupName = FreeBackupName(folders, now);
                for (const auto& [sub, names] : byFolder) (void)BackUpBeforeReplacing(folder / sub, names, now, *backupName);
            } catch (const FileError& cannot) {
                *stopped = cannot.what();
                return;
            }
            for (FixItem& item : *fixing) {
                if (item.fixed.empty()) continue;
                try {
                    WriteFileReplacing(folder / item.relative, item.fixed);
                } catch (const FileError& cannot) {
                    item.failure = cannot.what();
                    // A failed write clears fixed, so the completion reports it as a failure and
                    // does not count it as fixed.
                    item.fixed.clear();
                }
            }
        },
        [this, fixing, backupName, stopped](bool cancelled) {
            const int language = context_.language;
            // When the backup failed, nothing was written, and only that is told.
            if (!stopped->empty()) return Tell(*stopped + "; nothing was fixed", MB_ICONEXCLAMATION);
            std::size_t fixedCount = 0;
            std::vector<std::string> failures;
            for (const FixItem& item : *fixing) {
                if (!item.failure.empty()) failures.push_back(item.failure);
                if (item.fixed.empty()) continue;
                ++fixedCount;
                if (const std::optional<std::size_t> entry = catalog_.Find(item.relative)) {
                    catalog_.Refresh(*entry);
                    thumbnails_->Forget(catalog_.PathOf(catalog_.Entries()[*entry]));
                    if (previewed_ == entry) Preview(*entry);
                }
            }
            Refilter();
            ShowFolderLine();
            std::string text = Utf8FromWide(Words(ProgramText::FixDone, language)) + std::to_string(fixedCount);
            if (!backupName->empty()) text += "\n" + Utf8FromWide(Words(ProgramText::BackedUpInto, language)) + *backupName;
            if (!failures.empty()) {
                text += "\n\n" + Utf8FromWide(Words(ProgramText::Failures, language));
                AddListed(text, failures);
            }
            if (cancelled) text += "\n\n" + Utf8FromWide(Words(ProgramText::Cancelled, language));
            Tell(text, failures.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
        });
}

// The folder's most recent backup put back, after asking: a run's backups in
// every subfolder at once, the files they replace backed up first under one
// name, as qvn restore does.
void TexturesWindow::OnRestoreClick() {
    // Runs on the user-interface thread without a job; it ends by opening the folder again, except
    // when there is nothing to restore or the user answers no.
    const int language = context_.language;
    const auto say = [language](ProgramText text) { return Utf8FromWide(Words(text, language)); };
    const fs::path folder = catalog_.Folder();
    // Also refused while a job runs, since files may be in use by it.
    if (folder.empty() || job_) return Tell(say(ProgramText::NothingSelected), MB_ICONINFORMATION);
    try {
        const std::vector<FolderBackup> backups = ListBackupsOfTree(folder);
        const std::vector<BackupRun> runs = BackupRuns(backups);
        const BackupRun* chosen = MostRecentRun(runs, std::chrono::system_clock::now());
        // With no backup run, the user is told so and nothing more happens.
        if (!chosen) return Tell(say(ProgramText::RestoreNone) + PathText(folder) + ".", MB_ICONINFORMATION);
        // The run's name is shown with " UTC" after it, and every file it holds is listed under
        // the question.
        std::string question = say(ProgramText::RestoreQuestion) + PathText(folder) + " (" + chosen->name + " UTC)?\n";
        std::vector<std::string> files;
        for (const FolderBackup* part : chosen->parts)
            for (const fs::path& file : part->backup.files) files.push_back(PathText(part->folder / file));
        AddListed(question, files);
        question += "\n\n" + say(ProgramText::RestoreUndo);
        if (ShowMessageBox(hwnd(), question, MB_YESNO | MB_ICONQUESTION, kTitleLine) != IDYES) return;

        const auto now = std::chrono::system_clock::now();
        std::vector<fs::path> folders;
        for (const FolderBackup* part : chosen->parts) folders.push_back(folder / part->folder);
        // A shared undo name is made only when the run spans more than one folder; with one, an
        // empty name is passed on.
        const std::string undoName = chosen->parts.size() > 1 ? FreeBackupName(folders, now) : std::string();
        std::vector<std::string> restored, failures;
        for (const FolderBackup* part : chosen->parts) {
            const RestoreReport report = RestoreBackup(folder / part->folder, part->backup, now, undoName);
            for (const fs::path& file : report.restored) restored.push_back(PathText(file));
            for (const auto& [file, cause] : report.failures) failures.push_back(cause);
        }
        std::string text = say(ProgramText::RestoreDone) + chosen->name + ":";
        AddListed(text, restored);
        if (!failures.empty()) {
            text += "\n\n" + say(ProgramText::RestoreFailed);
            AddListed(text, failures);
        }
        Tell(text, failures.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    } catch (const FileError& failure) {
        Tell(say(ProgramText::RestoreFailed) + "\n" + failure.what(), MB_ICONEXCLAMATION);
    }
    OpenFolder(folder);
}

// ---- Editing ---------------------------------------------------------------------

void TexturesWindow::OnEditClick() {
    // Opens the focused entry in the editor through a working copy; a save is taken up by
    // LookAtEdits on the edit timer.
    const int language = context_.language;
    const std::optional<std::size_t> entry = FocusedEntry();
    if (!entry) return Tell(Utf8FromWide(Words(ProgramText::NothingSelected, language)), MB_ICONINFORMATION);
    const CatalogEntry& e = catalog_.Entries()[*entry];
    try {
        // A container already being edited gets its existing working copy opened again, instead of
        // a second session.
        for (const std::unique_ptr<Editing>& editing : edits_)
            if (editing->relative == e.relative) {
                StartProgramOn(editing->session->WorkingCopy(), EditorProgram());
                return Say(Words(ProgramText::EditStarted, language) + WideFromUtf8(e.name));
            }
        // The working copies live in the user's temporary folder, each in a
        // folder of its own, all removed when the window closes.
        if (!editFolder_) editFolder_ = std::make_unique<TemporaryFolder>("quorvane-textures");
        // Each session gets its own numbered subfolder, 1, 2, 3 and so on, so working copies of
        // containers with the same name do not clash.
        const fs::path working = editFolder_->path() / std::to_string(++editsMade_);
        fs::create_directories(working);
        auto editing = std::make_unique<Editing>();
        editing->session = std::make_unique<TextureEditSession>(catalog_.PathOf(e), working);
        editing->relative = e.relative;
        StartProgramOn(editing->session->WorkingCopy(), EditorProgram());
        edits_.push_back(std::move(editing));
        // Setting a timer with an id already in use restarts it, so several edits share the one
        // timer.
        SetTimer(hwnd(), kEditTimer, kEditLookEveryMs, nullptr);
        Say(Words(ProgramText::EditStarted, language) + WideFromUtf8(e.name));
    } catch (const std::exception& failure) {
        Tell(Utf8FromWide(Words(ProgramText::EditFailed, language)) + failure.what(), MB_ICONEXCLAMATION);
    }
}

// Each save of a working copy: wrapped into its container (which then shows
// anew), or said why not, the container left as it was.
void TexturesWindow::LookAtEdits() {
    // Asks every session for a new save; a FileError from one is put on the status line and the
    // others are still asked.
    const int language = context_.language;
    for (const std::unique_ptr<Editing>& editing : edits_) {
        const std::wstring name = editing->relative.filename().wstring();
        try {
            const std::optional<EditSave> save = editing->session->Look();
            if (!save) continue;
            const std::wstring detail = save->detail.empty() ? std::wstring() : L" (" + WideFromUtf8(save->detail) + L")";
            switch (save->outcome) {
            case EditSave::Outcome::Wrapped:
                // The entry is found by path, and only when it is still in the catalog is it read
                // and shown again.
                if (const std::optional<std::size_t> entry = catalog_.Find(editing->relative)) EntryChanged(*entry);
                Say(Words(ProgramText::EditWrapped, language) + name + detail);
                break;
            case EditSave::Outcome::Unchanged: Say(Words(ProgramText::EditUnchanged, language) + name); break;
            case EditSave::Outcome::Refused: Say(Words(ProgramText::EditRefused, language) + name + detail); break;
            case EditSave::Outcome::Undecodable: Say(Words(ProgramText::EditUndecodable, language) + name + detail); break;
            }
        } catch (const FileError& failure) {
            Say(Words(ProgramText::EditFailed, language) + WideFromUtf8(failure.what()));
        }
    }
}

void TexturesWindow::EndEdits() {
    // The window may already be gone here, when this runs from OnWindowGone.
    if (hwnd()) KillTimer(hwnd(), kEditTimer);
    for (const std::unique_ptr<Editing>& editing : edits_) {
        try {
            // Each session is finished even when an earlier one threw.
            editing->session->Finish();
        } catch (const std::exception&) {
            // A backup that cannot be dropped stays; nothing is lost.
        }
    }
    // Dropping the sessions and then the folder removes the working copies with it.
    edits_.clear();
    editFolder_.reset();
}

// Each session's working copy, in the order the edits began.
std::vector<fs::path> TexturesWindow::WorkingCopies() const {
    std::vector<fs::path> copies;
    for (const std::unique_ptr<Editing>& editing : edits_) copies.push_back(editing->session->WorkingCopy());
    return copies;
}

// None until the first edit of this window, or after EndEdits.
std::optional<fs::path> TexturesWindow::WorkingFolder() const {
    if (!editFolder_) return std::nullopt;
    return editFolder_->path();
}

// ---- Long work -------------------------------------------------------------------

void TexturesWindow::StartJob(ProgramText doing, std::function<void(const FolderWork&)> work,
                              std::function<void(bool cancelled)> done) {
    // Only one job at a time: a second start while one runs is ignored.
    if (job_) return;
    job_ = std::make_unique<Job>();
    // The worker keeps this raw pointer; every path that drops job_ joins the worker first, so the
    // Job outlives it.
    Job* job = job_.get();
    job->doing = doing;
    job->finished = std::move(done);
    const HWND me = hwnd();
    job->worker = std::thread([job, me, work = std::move(work)] {
        FolderWork folderWork;
        // total is overwritten each time, while done only rises: with 5 seen, a 7 is stored, and a
        // later 6 from another thread is dropped.
        folderWork.progress = [job](std::size_t done, std::size_t total) {
            job->total = total;
            // Counts from several threads may arrive out of order.
            std::size_t seen = job->done.load();
            while (done > seen && !job->done.compare_exchange_weak(seen, done)) {
            }
        };
        // The worker reads the window's cancel flag directly, so Cancel reaches it between files.
        folderWork.cancel = &job->cancel;
        try {
            work(folderWork);
        } catch (const std::exception& failure) {
            job->failure = failure.what();
        }
        // Posted after the work returns or throws, so JobEnded's join waits for no more than the
        // thread's end.
        PostMessageW(me, kJobEndedMessage, 0, 0);
    });
    // The bar starts at zero so it does not show the last job's position.
    SendMessageW(controls_.progress, PBM_SETPOS, 0, 0);
    ShowWindow(controls_.progress, SW_SHOW);
    controls_.cancel->SetEnabled(true);
    // job_ is already set, so EnableActions disables the other actions.
    EnableActions();
    ShowProgress();
    SetTimer(hwnd(), kProgressTimer, kProgressEveryMs, nullptr);
}

// job_ is moved out before anything else, so EnableActions sees no job and finished may start a
// new one, as the import does when it reopens the folder.
void TexturesWindow::JobEnded() {
    if (!job_) return;
    std::unique_ptr<Job> job = std::move(job_);
    job->worker.join();
    KillTimer(hwnd(), kProgressTimer);
    ShowWindow(controls_.progress, SW_HIDE);
    controls_.progressText->SetCaption(L"");
    // The focus leaves Cancel before it is disabled, so the keyboard keeps a place.
    EnableActions();
    if (GetFocus() == controls_.cancel->hWnd()) SetFocus(controls_.list);
    controls_.cancel->SetEnabled(false);
    // A failure thrown by the work is told instead of running the job's completion.
    if (!job->failure.empty()) Tell(job->failure, MB_ICONEXCLAMATION);
    else if (job->finished) job->finished(job->cancel.load());
}

// The range is at least 1, so a job reporting a total of 0 still gets a valid bar.
void TexturesWindow::ShowProgress() {
    if (!job_) return;
    const std::size_t done = job_->done, total = job_->total;
    SendMessageW(controls_.progress, PBM_SETRANGE32, 0, LPARAM(std::max<std::size_t>(total, 1)));
    SendMessageW(controls_.progress, PBM_SETPOS, WPARAM(done), 0);
    controls_.progressText->SetCaption(Words(job_->doing, context_.language) + Number(done) + L" / " + Number(total));
}

// While long work runs, no other may start; the list, the search, the
// preview and Cancel still answer. The button that started it hands the
// focus to Cancel (a disabled window keeps none) and has it back after.
void TexturesWindow::EnableActions() {
    // Edit and Cancel are not in this list, so editing stays possible during a job.
    const bool idle = !job_;
    const HWND focus = GetFocus();
    for (ShapeButton* button : {controls_.open.get(), controls_.exportButton.get(), controls_.importButton.get(),
                                controls_.fix.get(), controls_.restore.get()}) {
        if (!idle && focus == button->hWnd()) {
            focusBeforeJob_ = focus;
            SetFocus(controls_.cancel->hWnd());
        }
        button->SetEnabled(idle);
    }
    // The focus goes back to the button that started the job only when it is still on Cancel, so a
    // move the user made meanwhile is kept.
    if (idle && focusBeforeJob_ && GetFocus() == controls_.cancel->hWnd()) SetFocus(focusBeforeJob_);
    if (idle) focusBeforeJob_ = nullptr;
}

// Short news goes on the status line, without interrupting.
void TexturesWindow::Say(const std::wstring& text) { controls_.status->SetCaption(text); }

// A modal message box with the window's title line.
void TexturesWindow::Tell(const std::string& text, UINT icon) {
    ShowMessageBox(hwnd(), text, int(icon), kTitleLine);
}

// ---- Messages ----------------------------------------------------------------------

LRESULT TexturesWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // A read-only edit asks for its colour with WM_CTLCOLORSTATIC, as the labels and check boxes
    // do, so all of them get a white background.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The read-only facts keep the white of a box to read in.
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_TIMER: return OnTimer(wParam);
    case WM_DROPFILES: return OnDropFiles(reinterpret_cast<HDROP>(wParam));
    case kJobEndedMessage: JobEnded(); return 0;
    // The flag is cleared before invalidating, so a thumbnail finished after this point posts
    // again.
    case kThumbnailsMessage:
        thumbnailPosted_ = false;
        InvalidateRect(controls_.list, nullptr, FALSE);
        return 0;
    case WM_CLOSE: return OnClose();
    case WM_DESTROY: OnDestroy(); return 0;
    default: return Default(message, wParam, lParam);
    }
}

// IDOK and IDCANCEL are the commands for Enter and Escape; the others come from the window's own
// controls, keyed by their ids.
LRESULT TexturesWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), notification = HIWORD(wParam);
    switch (id) {
    case IDOK:
        // Enter in the list goes to the preview, where + and - zoom and the arrows move.
        if (GetFocus() == controls_.list) {
            ShowFocused();
            SetFocus(controls_.view->hwnd());
        }
        return 0;
    case IDCANCEL: Close(); return 0;
    case kSearchId:
        if (notification == EN_CHANGE) {
            view_.search = Utf8FromWide(WindowText(controls_.search));
            Refilter();
        }
        return 0;
    case kKindId:
        if (notification == CBN_SELCHANGE) {
            const LRESULT chosen = SendMessageW(controls_.kind, CB_GETCURSEL, 0, 0);
            // Index 0 is every kind; index k is kContainerKinds[k - 1].
            view_.kind = chosen > 0 ? std::optional<ContainerKind>(kContainerKinds[chosen - 1]) : std::nullopt;
            Refilter();
        }
        return 0;
    case kProblemsId:
        if (notification == BN_CLICKED) {
            view_.onlyProblems = SendMessageW(controls_.problems, BM_GETCHECK, 0, 0) == BST_CHECKED;
            Refilter();
        }
        return 0;
    case kBackdropId:
        if (notification == CBN_SELCHANGE) {
            const LRESULT chosen = SendMessageW(controls_.backdrop, CB_GETCURSEL, 0, 0);
            if (chosen >= 0 && std::size_t(chosen) < std::size(kBackdrops)) controls_.view->SetBackdrop(kBackdrops[chosen].backdrop);
        }
        return 0;
    case kZoomId:
        if (notification == CBN_SELCHANGE) {
            const LRESULT chosen = SendMessageW(controls_.zoom, CB_GETCURSEL, 0, 0);
            // Index 0 fits the picture to the view; index k sets the scale Levels()[k - 1].
            if (chosen == 0) controls_.view->ZoomToFit();
            else if (chosen > 0 && std::size_t(chosen) <= TextureView::Levels().size())
                controls_.view->SetScale(TextureView::Levels()[std::size_t(chosen) - 1]);
        }
        return 0;
    default: return Default(WM_COMMAND, wParam, lParam);
    }
}

// Only the list's notifications are handled here; all others go to the default handling.
LRESULT TexturesWindow::OnNotify(NMHDR* header) {
    if (header->hwndFrom != controls_.list) return Default(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    switch (header->code) {
    case LVN_GETDISPINFOW: OnListDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(header)); return 0;
    case NM_CUSTOMDRAW: return OnListCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // Only a change to the selected or focused bits shows a preview; other state changes are
        // ignored.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & (LVIS_SELECTED | LVIS_FOCUSED)))
            ShowFocused();
        return 0;
    }
    // An owner-data list reports a range selected at once this way instead of row by row.
    case LVN_ODSTATECHANGED: ShowFocused(); return 0;
    case LVN_COLUMNCLICK: {
        const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
        if (column < 0 || std::size_t(column) >= std::size(kColumns)) return 0;
        const CatalogColumn sorts = kColumns[column].sorts;
        // Clicking the sorting column again reverses it; clicking another starts it ascending.
        view_.descending = view_.sortBy == sorts ? !view_.descending : false;
        view_.sortBy = sorts;
        Refilter();
        return 0;
    }
    case NM_RETURN:
        ShowFocused();
        SetFocus(controls_.view->hwnd());
        return 0;
    // A double click opens the entry in the editor, as Edit does.
    case NM_DBLCLK: OnEditClick(); return 0;
    default: return Default(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    }
}

// The progress timer refreshes the bar; the edit timer looks for saves.
LRESULT TexturesWindow::OnTimer(WPARAM timer) {
    if (timer == kProgressTimer) ShowProgress();
    else if (timer == kEditTimer) LookAtEdits();
    return 0;
}

// A folder dropped on the window is opened in it.
LRESULT TexturesWindow::OnDropFiles(HDROP drop) {
    // Only the first dropped item counts, and only when it is a folder; the error_code form keeps
    // a failed check from throwing.
    const std::optional<fs::path> dropped = ProgramWindows::FirstDroppedFile(drop);
    std::error_code error;
    if (dropped && fs::is_directory(*dropped, error)) OpenFolder(*dropped);
    return 0;
}

// Posted, so the closing runs after the handler that asked for it has returned.
void TexturesWindow::Close() {
    if (hwnd()) PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

// However it closes, long work is cancelled and waited for (it stops between
// two files), and the owner takes input again before the activation goes back.
LRESULT TexturesWindow::OnClose() {
    // The worker is cancelled and waited for before anything is destroyed.
    if (job_) {
        job_->cancel = true;
        job_->worker.join();
        job_.reset();
    }
    const HWND owner = context_.owner;
    // The owner is enabled again before the window goes, so the activation has somewhere to
    // return.
    EnableWindow(owner, TRUE);
    const bool active = GetActiveWindow() == hwnd();
    Default(WM_CLOSE, 0, 0);  // destroys the window
    // The owner is brought forward only when this window was active and the owner is still
    // visible.
    if (active && IsWindowVisible(owner)) SetForegroundWindow(owner);
    return 0;
}

// Runs also when the window is destroyed without WM_CLOSE, so it repeats the cancelling and
// joining.
void TexturesWindow::OnDestroy() {
    if (job_) {
        job_->cancel = true;
        job_->worker.join();
        job_.reset();
    }
    EndEdits();
    KillTimer(hwnd(), kProgressTimer);
    EnableWindow(context_.owner, TRUE);
    TakeDialogKeys(hwnd(), false);
    if (skin_) skin_->UnHookForm(hwnd());
    // The skin is unhooked and kept alive in releasedSkin_ instead of being freed during the
    // destruction.
    releasedSkin_ = std::move(skin_);
}

// Run from the destructor: the job and edits end, the controls' objects are dropped and current is
// cleared, all after the window itself is gone.
void TexturesWindow::OnWindowGone() {
    if (job_) {
        job_->cancel = true;
        job_->worker.join();
        job_.reset();
    }
    EndEdits();
    thumbnails_.reset();
    controls_ = Parts{};
    rowHeight_ = nullptr;  // the list destroys its image list with itself
    if (current == this) current = nullptr;
}

}  // namespace quorvane
