// The desktop program end to end: its real windows under real input, with
// the file dialog, folder prompt, message boxes and links answered through
// their seams.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Captions.h"
#include "app/Dialogo.h"
#include "app/Files.h"
#include "app/Form1.h"
#include "app/Form2.h"
#include "app/Form3.h"
#include "app/Links.h"
#include "app/ProgramResources.h"
#include "app/ProgramTitle.h"
#include "app/PreviewWindow.h"
#include "app/ProgramWindows.h"
#include "app/TexturesWindow.h"
#include "cli/Qvn.h"
#include "generate/GameFileBackup.h"
#include "generate/TitleScreenRun.h"
#include "generate/InterfaceKinds.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/Screenshot.h"
#include "platform/win32/Text.h"
#include "support/ControlFixtures.h"
#include "support/ProgramFixture.h"
#include "support/QvnRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/Win32.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using testing::ExpectBetween;
using testing::Hex;

// Every text of both languages, written out here as the window must show
// them (U+00B0 degree sign, U+00BA ordinal indicator, the tips' leading spaces).
struct ExpectedCaption {
    CaptionTarget target;
    const wchar_t* spanish;
    const wchar_t* english;
};
const ExpectedCaption kExpectedCaptions[] = {
    {CaptionTarget::FramePanel1, L"1\u00B0 Seleccione la Imagen", L"1\u00B0 Select the Image"},
    {CaptionTarget::Label1, L"Tipo de Imagen (JPG, GIF, BMP)", L"Type of Image (JPG, GIF, BMP)"},
    {CaptionTarget::BtonBuscar, L"Buscar", L"Search"},
    {CaptionTarget::FramePanel2, L"2\u00B0 Tipo de Interface a crear", L"2\u00BA Type of Interface to create"},
    {CaptionTarget::Label2, L"Cabecera", L"Headboard"},
    {CaptionTarget::Label3, L"Loading 1", L"Loading 1"},
    {CaptionTarget::Label4, L"Loading 2", L"Loading 2"},
    {CaptionTarget::Label5, L"Pie", L"Footer"},
    {CaptionTarget::FramePanel3, L"3\u00B0 Crear y Guardar.", L"3\u00B0 Create and Save."},
    {CaptionTarget::Label6, L"\u00BFVista Previa?", L"\u00BFPreview?"},
    {CaptionTarget::Label7, L"Nota:Se ajustan autom\u00E1ticamente\r\nal tama\u00F1o correcto.",
     L"Note: automatically adjust\r\nto the correct size."},
    {CaptionTarget::BtonMake, L"Crear mi interface", L"Create my interface"},
    {CaptionTarget::AboutTipTitle, L" Sobre...", L" About..."},
    {CaptionTarget::AboutTipText, L" Sobre QVN y TARNWICK", L" About QVN and TARNWICK"},
    {CaptionTarget::ExitTipTitle, L" Salir", L" Exit"},
    {CaptionTarget::ExitTipText, L" \u00BF Salir de QVN ?", L" \u00BF Exit of QVN ?"},
    {CaptionTarget::Label8, L"Carga", L"Load"},
    {CaptionTarget::Label9, L"\u00BF Ver ejemplo ?", L"\u00BF View example ?"},
    {CaptionTarget::Label10, L"\u00BF Ver ejemplo ?", L"\u00BF View example ?"},
    {CaptionTarget::Label11, L"\u00BF Ver ejemplo ?", L"\u00BF View example ?"},
    {CaptionTarget::Label12, L"\u00BF Ver ejemplo ?", L"\u00BF View example ?"},
    {CaptionTarget::Label13, L"\u00BF Ver ejemplo ?", L"\u00BF View example ?"},
};

void ExpectLanguage(const Form1& window, int language) {
    for (const ExpectedCaption& caption : kExpectedCaptions)
        EXPECT_EQ(window.CaptionOf(caption.target), language == 0 ? caption.spanish : caption.english)
            << "row " << static_cast<int>(caption.target);
    // The controls, read straight, show exactly the texts of the rows that
    // are no tip's: no text went to another control.
    const Form1::Parts& c = window.Controls();
    std::vector<std::wstring> shown = {c.framePanels[0]->Caption(), c.framePanels[1]->Caption(),
                                       c.framePanels[2]->Caption(), c.btonBuscar->Caption(), c.btonMake->Caption()};
    for (std::size_t n = 1; n < c.labels.size(); ++n) shown.push_back(c.labels[n]->Caption());
    std::vector<std::wstring> expected;
    for (const ExpectedCaption& caption : kExpectedCaptions)
        if (caption.target < CaptionTarget::AboutTipTitle || caption.target > CaptionTarget::ExitTipText)
            expected.push_back(language == 0 ? caption.spanish : caption.english);
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
}

TEST(Program, CaptionsAreWrittenInTheirTableOrder) {
    const auto table = CaptionTable();
    ASSERT_EQ(table.size(), std::size(kExpectedCaptions));
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].target, kExpectedCaptions[i].target) << i;
}

TEST(Program, StartsCleanInEnglishWithHeadboardSelected) {
    Program p;
    WriteBytes(p.folder / "Data" / "imgtemp.tkw", FakeJpeg(2000));  // left by an earlier run
    p.Start();
    const Form1& main = *p.main;
    EXPECT_FALSE(fs::exists(p.folder / "Data" / "imgtemp.tkw"));
    EXPECT_EQ(main.WorkImagePath(), p.folder / "Data" / "imgtemp.tkw");
    EXPECT_EQ(main.Language(), 1);
    ExpectLanguage(main, 1);
    EXPECT_EQ(main.FileText(), L"");
    EXPECT_TRUE(p.Checked(0));
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(p.Checked(i));

    RECT client{};
    GetClientRect(main.hwnd(), &client);
    EXPECT_EQ(client.right, 757);
    EXPECT_EQ(client.bottom, 269);
    const LONG style = GetWindowLongW(main.hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
    ASSERT_NE(main.Skin(), nullptr);
    EXPECT_TRUE(main.Skin()->HasSkin());
    EXPECT_TRUE(main.Skin()->HasHookedWindow());
    EXPECT_EQ(Utf8FromWide(main.Skin()->CaptionText()), kTitleLine);

    // Every control sits where the layout puts it.
    const auto at = [](HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const auto& c = main.Controls();
    struct Expected {
        HWND control;
        RECT rect;
    };
    const Expected layout[] = {
        {c.images[1]->hwnd(), {248, 8, 495, 55}},       {c.images[5]->hwnd(), {632, 8, 679, 48}},
        {c.images[6]->hwnd(), {688, 8, 735, 48}},       {c.framePanels[0]->hwnd(), {24, 64, 257, 185}},
        {c.framePanels[1]->hwnd(), {264, 64, 497, 185}}, {c.framePanels[2]->hwnd(), {504, 64, 737, 185}},
        {c.txtFile, {24, 56, 209, 75}},              {c.btonBuscar->hWnd(), {24, 80, 209, 113}},
        {c.options[0], {16, 32, 29, 45}},            {c.options[4], {16, 96, 29, 109}},
        {c.labels[9]->hwnd(), {128, 96, 211, 109}},  {c.btonMake->hWnd(), {24, 80, 209, 113}},
        {c.images[4]->hwnd(), {592, 200, 656, 264}},    {c.images[3]->hwnd(), {664, 200, 728, 264}},
    };
    for (const Expected& e : layout) {
        const RECT r = at(e.control);
        EXPECT_TRUE(EqualRect(&r, &e.rect)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
}

TEST(Program, EveryClickableControlShowsTheProgramsHand) {
    Program p;
    p.Start();
    const auto& c = p.Controls();
    ICONINFO hand{};
    ASSERT_TRUE(GetIconInfo(HandPointer(), &hand));
    DeleteObject(hand.hbmMask);
    if (hand.hbmColor) DeleteObject(hand.hbmColor);
    const std::vector<HWND> clickable = {c.images[3]->hwnd(),    c.images[4]->hwnd(),    c.images[5]->hwnd(),
                                         c.images[6]->hwnd(),    c.btonBuscar->hWnd(), c.btonMake->hWnd(),
                                         c.options[0],        c.options[4],        c.labels[2]->hwnd(),
                                         c.labels[8]->hwnd(), c.labels[9]->hwnd(), c.labels[13]->hwnd()};
    for (HWND control : clickable) {
        MoveCursorTo(control, 5, 5);
        PumpMessages(5);
        const POINT spot = CursorHotSpot();
        EXPECT_EQ(spot.x, static_cast<LONG>(hand.xHotspot)) << GetDlgCtrlID(control);
        EXPECT_EQ(spot.y, static_cast<LONG>(hand.yHotspot)) << GetDlgCtrlID(control);
    }
    // The banner does nothing when clicked: the arrow.
    MoveCursorTo(c.images[1]->hwnd(), 100, 20);
    PumpMessages(5);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST(Program, FlagsSwitchEveryCaptionAndTheWarningStaysEnglish) {
    Program p;
    p.Start();
    Form1& main = *p.main;
    Program::Click(main.Controls().images[5]->hwnd());
    ExpectLanguage(main, 0);
    Program::Click(main.Controls().images[5]->hwnd());
    ExpectLanguage(main, 0);
    // The first panel's caption and the Spanish Exit tip, as the table has them.
    EXPECT_EQ(main.Controls().framePanels[0]->Caption(), L"1\u00B0 Seleccione la Imagen");
    MoveCursorTo(main.Controls().images[3]->hwnd(), 30, 30);
    ASSERT_TRUE(PumpUntil([&] { return main.TipShown(); }));
    EXPECT_EQ(main.Tip().Titulo(), L" Salir");
    EXPECT_EQ(main.Tip().Texto(), L" \u00BF Salir de QVN ?");
    EXPECT_EQ(main.Tip().Icono(), TipIcon::kError);

    p.ClickMake();
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, "Please choose image file before create logo !!!");
    EXPECT_EQ(p.boxes.shown[0].style, 48);
    EXPECT_EQ(p.boxes.shown[0].title, kTitleLine);
    EXPECT_TRUE(p.prompts.empty());

    Program::Click(main.Controls().images[6]->hwnd());
    ExpectLanguage(main, 1);

    // Values other than the two languages change nothing.
    main.SetLanguage(7);
    ExpectLanguage(main, 1);
}

TEST(Program, ChoosesAPictureAndCreatesTheChosenKind) {
    Program p;
    WritePictureFile(p.folder / "picture.bmp", RampPicture(320, 200, 96));
    TempFolder destination;
    p.dialogAnswer = p.folder / "picture.bmp";
    p.folderAnswer = destination.path();
    p.Start();
    const auto& c = p.main->Controls();

    p.ClickSearch();
    ASSERT_EQ(p.requests.size(), 1u);
    const Dialogo::FileDialogRequest& request = p.requests[0];
    EXPECT_EQ(request.owner, p.main->hwnd());
    EXPECT_EQ(request.mode, 1);
    EXPECT_EQ(request.title, L"Abrir");
    EXPECT_EQ(request.initialName, L"Files");
    const wchar_t filter[] = L"Imagenes \0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.ozj;*.ozt;*.ozb;*.ozp\0"
                             L"Todos los archivos\0*.*\0";
    EXPECT_EQ(request.filter, std::wstring(filter, std::size(filter)));
    EXPECT_EQ(request.initialFolder, p.folder.path());
    EXPECT_EQ(request.defaultExtension, L"jpg");
    EXPECT_EQ(request.flags, 0x1804u);
    EXPECT_EQ(p.main->FileText(), (p.folder / "picture.bmp").wstring());
    EXPECT_TRUE(fs::exists(p.main->WorkImagePath()));

    // The footer row's caption selects it; its example link does not.
    Program::Click(c.labels[5]->hwnd());
    EXPECT_TRUE(p.Checked(3));
    EXPECT_FALSE(p.Checked(0));
    p.ClickMake();
    ASSERT_EQ(p.prompts.size(), 1u);
    EXPECT_EQ(p.prompts[0], "Saving 2 footers parts");
    const InterfaceKind& footer = InterfaceKinds()[3];
    for (const Tile& tile : footer.tiles) {
        const std::vector<std::uint8_t> container = ReadBytes(destination / tile.ContainerName());
        ASSERT_GT(container.size(), 48u) << tile.ContainerName();
        const DibBitmap decoded =
            DecodePicture(std::span<const std::uint8_t>(container).subspan(24, container.size() - 48));
        EXPECT_EQ(decoded.width(), tile.width);
        EXPECT_EQ(decoded.height(), tile.height);
    }
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, kSuccessMessage);
    EXPECT_EQ(p.boxes.shown[0].style, 64);

    // Cancelling the dialog changes nothing.
    p.dialogAnswer.clear();
    p.ClickSearch();
    EXPECT_EQ(p.main->FileText(), (p.folder / "picture.bmp").wstring());
}

TEST(Program, APictureThatCannotBeDecodedIsReportedAndLeavesNoWorkingImage) {
    Program p;
    WritePictureFile(p.folder / "good.bmp", RampPicture(64, 48, 96));
    WriteBytes(p.folder / "broken.jpg", FakeJpeg(3000));
    p.Start();
    p.dialogAnswer = p.folder / "good.bmp";
    p.ClickSearch();
    ASSERT_TRUE(fs::exists(p.main->WorkImagePath()));
    p.dialogAnswer = p.folder / "broken.jpg";
    p.ClickSearch();
    EXPECT_EQ(p.main->FileText(), (p.folder / "broken.jpg").wstring());
    EXPECT_FALSE(fs::exists(p.main->WorkImagePath()));  // never the earlier picture
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_NE(p.boxes.shown[0].text.find("broken.jpg"), std::string::npos) << p.boxes.shown[0].text;
    EXPECT_EQ(p.boxes.shown[0].style, 48);
}

// Something (an antivirus, an indexer) holds the working image open while
// another picture is chosen: the choice is refused, and a run must then make
// the working image from the picture the box names or say why it cannot;
// never encode the earlier picture and call that success.
TEST(Program, ARunNeverEncodesAnEarlierPictureThanTheBoxNames) {
    Program p;
    WritePictureFile(p.folder / "blue.bmp", SolidColourPicture(200, 100, Rgb{20, 20, 230}));
    WritePictureFile(p.folder / "red.bmp", SolidColourPicture(200, 100, Rgb{230, 20, 20}));
    TempFolder destination;
    p.folderAnswer = destination.path();
    p.Start();
    const auto& c = p.main->Controls();
    Program::Click(c.labels[5]->hwnd());  // footer
    p.dialogAnswer = p.folder / "blue.bmp";
    p.ClickSearch();
    // Each click's effect is awaited: a busy machine may deliver it late.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(p.main->WorkImagePath()); }, 10000));

    // Held open for reading by another program, without leave to delete it.
    HANDLE holder = CreateFileW(p.main->WorkImagePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    p.dialogAnswer = p.folder / "red.bmp";
    p.ClickSearch();
    ASSERT_TRUE(PumpUntil([&] { return !p.boxes.shown.empty(); }, 10000));
    EXPECT_EQ(p.main->FileText(), (p.folder / "red.bmp").wstring());
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].style, 48);

    p.ClickMake();
    ASSERT_TRUE(PumpUntil([&] { return p.boxes.shown.size() >= 2; }, 10000));
    EXPECT_EQ(p.prompts.size(), 1u);
    EXPECT_TRUE(destination.FileNames().empty());
    ASSERT_EQ(p.boxes.shown.size(), 2u);
    EXPECT_EQ(p.boxes.shown[1].style, 48);
    EXPECT_NE(p.boxes.shown[1].text.find("red.bmp"), std::string::npos) << p.boxes.shown[1].text;
    EXPECT_NE(p.boxes.shown[1].text.find("No file was written"), std::string::npos) << p.boxes.shown[1].text;
    EXPECT_FALSE(p.main->Working());

    // Let go of, the working image is made from the red picture.
    CloseHandle(holder);
    p.ClickMake();
    ASSERT_TRUE(PumpUntil([&] { return p.boxes.shown.size() >= 3; }, 10000));
    ASSERT_EQ(p.boxes.shown.size(), 3u);
    EXPECT_EQ(p.boxes.shown[2].text, kSuccessMessage);
    const DibBitmap tile = ContainerPicture(destination / "lo_back_s5_03.ozj");
    ASSERT_EQ(tile.width(), 400);
    const Rgb shown = tile.PixelAt(200, 50);
    EXPECT_GT(shown.red, 200) << int(shown.red) << "," << int(shown.green) << "," << int(shown.blue);
    EXPECT_LT(shown.blue, 50);
}

// A step of a run that fails with an exception: the user is told, and the
// window does not go on showing the wait cursor.
TEST(Program, ARunThatFailsPartWayIsReportedAndTakesTheWaitCursorAway) {
    Program p;
    WritePictureFile(p.folder / "picture.bmp", RampPicture(120, 80, 96));
    TempFolder destination;
    p.dialogAnswer = p.folder / "picture.bmp";
    p.folderAnswer = destination.path();
    p.Start();
    p.ClickSearch();
    bool busyDuringRun = false;
    p.main->Builder().SetCanvasMaker([&](const DibBitmap&, const InterfaceKind&) -> DibBitmap {
        busyDuringRun = p.main->Working();
        throw std::runtime_error("no memory for the canvas");
    });
    p.ClickMake();
    // A busy machine may deliver the click later than the click's own pumping.
    ASSERT_TRUE(PumpUntil([&] { return !p.boxes.shown.empty(); }, 10000));
    EXPECT_TRUE(busyDuringRun);
    EXPECT_FALSE(p.main->Working());
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].style, 48);
    EXPECT_NE(p.boxes.shown[0].text.find("no memory for the canvas"), std::string::npos) << p.boxes.shown[0].text;
    EXPECT_TRUE(destination.FileNames().empty());
    MoveCursorTo(p.main->hwnd(), 300, 230);
    PumpMessages(5);
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));

    // The next run, its step mended, succeeds.
    p.main->Builder().SetCanvasMaker({});
    p.ClickMake();
    ASSERT_TRUE(PumpUntil([&] { return p.boxes.shown.size() >= 2; }, 10000));
    ASSERT_EQ(p.boxes.shown.size(), 2u);
    EXPECT_EQ(p.boxes.shown[1].text, kSuccessMessage);
}

// A game file that cannot be replaced is named once in the run's message:
// the folder above the list, the file's name and the cause on its line.
TEST(Program, AFileThatCannotBeWrittenIsNamedOnce) {
    Program p;
    WritePictureFile(p.folder / "picture.bmp", RampPicture(120, 80, 96));
    TempFolder destination;
    const std::string name = InterfaceKinds()[0].tiles[0].ContainerName();
    const fs::path locked = destination / name;
    const std::uint8_t old[] = {1, 2, 3};
    WriteBytes(locked, old);
    // Held open by another program that lets it be read (and backed up), not
    // replaced.
    const HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    p.dialogAnswer = p.folder / "picture.bmp";
    p.folderAnswer = destination.path();
    p.Start();
    p.ClickSearch();
    p.ClickMake();  // the headboard, selected at start
    ASSERT_TRUE(PumpUntil([&] { return !p.boxes.shown.empty(); }, 10000));
    CloseHandle(holder);
    const std::string& text = p.boxes.shown[0].text;
    EXPECT_EQ(p.boxes.shown[0].style, 48);
    const auto count = [&](const std::string& part) {
        std::size_t found = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
        return found;
    };
    EXPECT_EQ(count(name), 1u) << text;
    EXPECT_EQ(count(PathText(locked)), 0u) << text;
    EXPECT_NE(text.find("could not be written in " + PathText(destination.path()) + ":"), std::string::npos) << text;
    EXPECT_NE(text.find(name + ": cannot"), std::string::npos) << text;
}

// Refuses, through the system's own creation hook, the third window made
// inside the Examples window: the window is built part-way and fails.
class RefuseExamplesChild {
public:
    RefuseExamplesChild() : hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) { created_ = 0; }
    ~RefuseExamplesChild() { UnhookWindowsHookEx(hook_); }
    bool Installed() const { return hook_ != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            const HWND parent = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->hwndParent;
            wchar_t name[64]{};
            if (parent) GetClassNameW(parent, name, 64);
            if (std::wstring(name) == L"QuorvaneForm3" && ++created_ == 3) return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline int created_ = 0;
    HHOOK hook_;
};

TEST(Program, AnExamplesWindowThatCannotBeBuiltLeavesTheProgramRunning) {
    Program p;
    p.Start();
    const auto& c = p.main->Controls();
    ASSERT_EQ(ProgramWindows::OpenCount(), 1);
    {
        const RefuseExamplesChild refuse;
        ASSERT_TRUE(refuse.Installed());
        Program::Click(c.labels[13]->hwnd());
    }
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_NE(p.boxes.shown[0].text.find("example could not be shown"), std::string::npos) << p.boxes.shown[0].text;
    EXPECT_EQ(p.examples->hwnd(), nullptr);
    EXPECT_EQ(ProgramWindows::OpenCount(), 1);
    EXPECT_EQ(p.lastWindowClosed, 0);

    // Asked again, it opens; the program then lives until both windows close.
    Program::Click(c.labels[13]->hwnd());
    ASSERT_NE(p.examples->hwnd(), nullptr);
    EXPECT_EQ(ProgramWindows::OpenCount(), 2);
    EXPECT_EQ(p.lastWindowClosed, 0);
    SetWindowPos(p.main->hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(p.main->hwnd());
    PumpMessages(5);
    Program::Click(c.images[3]->hwnd(), 30, 30);
    ASSERT_TRUE(PumpUntil([&] { return p.main->hwnd() == nullptr; }));
    EXPECT_EQ(p.lastWindowClosed, 0);
    p.examples->Close();
    ASSERT_TRUE(PumpUntil([&] { return p.examples->hwnd() == nullptr; }));
    EXPECT_EQ(p.lastWindowClosed, 1);
    EXPECT_EQ(ProgramWindows::OpenCount(), 0);
}

// Text entered into the file box as a user would: typed key by key, or
// pasted from the clipboard.
void TypeInto(HWND edit, const std::wstring& text) {
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
}
void PasteInto(HWND edit, HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SendMessageW(edit, WM_PASTE, 0, 0);
}

// A path typed or pasted into the file box is the picture, whatever folder
// is current when Create is pressed: relative paths belong to the program
// folder, and quotes from "Copy as path" and blanks around are no part of it.
// The box then shows the full path taken.
TEST(Program, TypedAndPastedPathsInTheFileBoxNameThePicture) {
    Program p;
    fs::create_directories(p.folder / "my pictures");
    TempFolder destination, elsewhere;
    p.folderAnswer = destination.path();
    p.Start();
    const auto& c = p.main->Controls();
    Program::Click(c.labels[5]->hwnd());  // footer
    const struct {
        const char* how;
        const wchar_t* name;
        Rgb colour;
        bool paste;
        std::wstring (*entry)(const fs::path& full);
    } rows[] = {
        {"typed, relative", L"red one.bmp", Rgb{230, 20, 20}, false,
         [](const fs::path&) { return std::wstring(L"my pictures\\red one.bmp"); }},
        {"pasted as the system copies a path", L"green two.bmp", Rgb{20, 230, 20}, true,
         [](const fs::path& full) { return L"\"" + full.wstring() + L"\""; }},
        {"pasted with blanks around", L"blue three.bmp", Rgb{20, 20, 230}, true,
         [](const fs::path& full) { return L"  \"" + full.wstring() + L"\" "; }},
        {"typed, relative with a step back", L"red four.bmp", Rgb{230, 20, 20}, false,
         [](const fs::path&) { return std::wstring(L"Data\\..\\my pictures\\red four.bmp"); }},
    };
    wchar_t current[MAX_PATH]{};
    GetCurrentDirectoryW(MAX_PATH, current);
    std::size_t messages = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        const fs::path full = p.folder / "my pictures" / row.name;
        WritePictureFile(full, SolidColourPicture(160, 90, row.colour));
        SetWindowTextW(c.txtFile, L"");
        SetFocus(c.txtFile);
        if (row.paste) PasteInto(c.txtFile, p.main->hwnd(), row.entry(full));
        else TypeInto(c.txtFile, row.entry(full));
        // Another folder is current, as the open dialog may leave it.
        SetCurrentDirectoryW(elsewhere.path().c_str());
        p.ClickMake();
        ASSERT_TRUE(PumpUntil([&] { return p.boxes.shown.size() > messages; }, 10000));
        SetCurrentDirectoryW(current);
        EXPECT_EQ(p.main->FileText(), full.wstring());
        ASSERT_EQ(p.boxes.shown.size(), ++messages);
        // Each row replaces the last row's files: the second line names their backup.
        const std::string& said = p.boxes.shown.back().text;
        EXPECT_EQ(said.substr(0, said.find('\n')), kSuccessMessage);
        const std::vector<Backup> backups = ListBackups(destination.path());
        if (!backups.empty()) {
            EXPECT_EQ(said.substr(said.find('\n') + 1),
                      "The files it replaced were kept in " + PathText(backups.back().folder));
        }
        const Rgb shown = ContainerPicture(destination / "lo_back_s5_03.ozj").PixelAt(200, 50);
        EXPECT_NEAR(shown.red, row.colour.red, 12);
        EXPECT_NEAR(shown.green, row.colour.green, 12);
        EXPECT_NEAR(shown.blue, row.colour.blue, 12);
    }

    // Quotes and blanks alone name nothing.
    SetWindowTextW(c.txtFile, L"");
    TypeInto(c.txtFile, L" \"\" ");
    p.ClickMake();
    ASSERT_TRUE(PumpUntil([&] { return p.boxes.shown.size() > messages; }, 10000));
    ASSERT_EQ(p.boxes.shown.size(), messages + 1);
    EXPECT_EQ(p.boxes.shown.back().style, 48);
    EXPECT_EQ(p.prompts.size(), messages);
}

// A picture another program holds open for writing is read all the same.
TEST(Program, APictureOpenForWritingElsewhereIsRead) {
    Program p;
    WritePictureFile(p.folder / "being saved.bmp", RampPicture(64, 48, 96));
    p.Start();
    HANDLE writer = CreateFileW((p.folder / "being saved.bmp").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    p.dialogAnswer = p.folder / "being saved.bmp";
    p.ClickSearch();
    CloseHandle(writer);
    EXPECT_TRUE(p.boxes.shown.empty()) << (p.boxes.shown.empty() ? "" : p.boxes.shown[0].text);
    EXPECT_TRUE(fs::exists(p.main->WorkImagePath()));
}

// Cancelling the folder prompt: nothing is written, nothing is said, the
// working image stays for the next run and the window is not left busy.
TEST(Program, CancellingTheFolderPromptWritesNothing) {
    Program p;
    p.StartWithPicture(RampPicture(120, 80, 96));
    const auto before = ReadBytes(p.main->WorkImagePath());
    p.folderAnswer.clear();
    p.ClickMake();
    EXPECT_EQ(p.prompts.size(), 1u);
    EXPECT_TRUE(p.boxes.shown.empty());
    EXPECT_FALSE(p.main->Working());
    EXPECT_EQ(ReadBytes(p.main->WorkImagePath()), before);
    for (const InterfaceKind& kind : InterfaceKinds())
        for (const Tile& tile : kind.tiles) {
            EXPECT_FALSE(fs::exists(p.folder / tile.JpegName())) << tile.JpegName();
            EXPECT_FALSE(fs::exists(p.folder / tile.ContainerName())) << tile.ContainerName();
        }
    MoveCursorTo(p.main->hwnd(), 300, 230);
    PumpMessages(5);
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
}

// Each kind's row: its caption label selects its option button, whose run
// asks for the kind's folder; its example label shows that kind's example
// and leaves the selection alone.
TEST(Program, EveryRowsLabelsSelectItsKindAndShowItsExample) {
    Program p;
    p.StartWithPicture(RampPicture(120, 80, 96));
    const auto& c = p.main->Controls();
    // The Examples window opens in the middle of the screen: the main window aside.
    SetWindowPos(p.main->hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(p.main->hwnd());
    PumpMessages(5);
    const struct {
        int captionLabel, exampleLabel;
        const char* prompt;
        const wchar_t *exampleEnglish, *exampleSpanish;
    } rows[] = {
        {2, 13, "Saving 2 headers parts", L"Example Headboard", L"Ejemplo Cabecera"},
        {3, 12, "Saving 6 Loadings parts", L"Example Loading 1", L"Ejemplo Loading 1"},
        {4, 11, "Saving 6 Loadings parts", L"Example Loading 2", L"Ejemplo Loading 2"},
        {5, 10, "Saving 2 footers parts", L"Example Footer", L"Ejemplo Pie"},
        {8, 9, "Saving 4 Loads parts", L"Example Load", L"Ejemplo Carga"},
    };
    for (int language : {1, 0}) {
        p.main->SetLanguage(static_cast<std::int16_t>(language));
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE("row " + std::to_string(row) + (language ? " English" : " Spanish"));
            Program::Click(c.labels[rows[row].captionLabel]->hwnd());
            for (int option = 0; option < 5; ++option) EXPECT_EQ(p.Checked(option), option == row) << option;
            p.ClickMake();  // the prompt is cancelled
            ASSERT_FALSE(p.prompts.empty());
            EXPECT_EQ(p.prompts.back(), rows[row].prompt);

            const int other = (row + 2) % 5;  // an example of another row than the one selected
            Program::Click(c.labels[rows[other].exampleLabel]->hwnd());
            ASSERT_NE(p.examples->hwnd(), nullptr);
            const auto pictures = p.examples->Pictures();
            for (int i = 0; i < 5; ++i) EXPECT_EQ(IsWindowVisible(pictures[i]->hwnd()) != FALSE, i == other) << i;
            EXPECT_EQ(p.examples->Caption()->Caption(),
                      language ? rows[other].exampleEnglish : rows[other].exampleSpanish);
            for (int option = 0; option < 5; ++option) EXPECT_EQ(p.Checked(option), option == row) << option;
            SetForegroundWindow(p.main->hwnd());
            PumpMessages(3);
        }
    }
    EXPECT_EQ(p.prompts.size(), 10u);
    EXPECT_TRUE(p.boxes.shown.empty());
}

// A Windows drop: a DROPFILES block with wide paths, each ended by a NUL,
// the list by another.
HGLOBAL DropOf(std::initializer_list<std::wstring> paths) {
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

TEST(Program, ADroppedPictureIsChosenAFolderOpensTheTexturesAndAnythingElseIsRefused) {
    Program p;
    WritePictureFile(p.folder / "dropped picture.bmp", RampPicture(90, 60, 96));
    WriteBytes(p.folder / "notes.txt", std::vector<std::uint8_t>(100, 'x'));
    p.Start();
    const HWND main = p.main->hwnd();
    EXPECT_TRUE(GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // A folder is no picture: it opens the Textures window on it.
    SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({p.folder.path().wstring()})), 0);
    ASSERT_NE(p.main->Textures(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !p.main->Textures()->Busy(); }, 10000));
    EXPECT_EQ(p.main->Textures()->Catalog().Folder(), p.folder.path());
    p.main->Textures()->Close();
    ASSERT_TRUE(PumpUntil([&] { return p.main->Textures() == nullptr; }));
    SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({(p.folder / "notes.txt").wstring()})), 0);
    EXPECT_EQ(p.main->FileText(), L"");
    EXPECT_FALSE(fs::exists(p.main->WorkImagePath()));
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_NE(p.boxes.shown[0].text.find("notes.txt"), std::string::npos) << p.boxes.shown[0].text;

    // Several files: the first is taken.
    SendMessageW(main, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({(p.folder / "dropped picture.bmp").wstring(),
                                                  (p.folder / "notes.txt").wstring()})),
                 0);
    EXPECT_EQ(p.main->FileText(), (p.folder / "dropped picture.bmp").wstring());
    EXPECT_TRUE(fs::exists(p.main->WorkImagePath()));
    EXPECT_EQ(p.boxes.shown.size(), 1u);
}

// The tool a tip window holds: the window it belongs to and its text, as
// the tip itself answers.
struct TipTool {
    HWND owner = nullptr;
    std::wstring text;
};
TipTool ToolOf(HWND tip) {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    TipTool found;
    if (!SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool))) return found;
    found.owner = reinterpret_cast<HWND>(tool.uId);
    wchar_t text[256]{};
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    found.text = text;
    return found;
}

TEST(Program, OneTipPerVisitToAnIcon) {
    Program p;
    p.Start();
    Form1& main = *p.main;
    PictureBox& about = *main.Controls().images[4];
    PictureBox& exit = *main.Controls().images[3];
    MoveCursorTo(about.hwnd(), 30, 30);
    ASSERT_TRUE(PumpUntil([&] { return main.TipShown(); }));
    // The tip comes up over the resting cursor, with the About text.
    ASSERT_TRUE(PumpUntil([&] { return main.Tip().TipWindow() && IsWindowVisible(main.Tip().TipWindow()); }, 4000));
    TipTool tool = ToolOf(main.Tip().TipWindow());
    EXPECT_EQ(tool.owner, about.hwnd());
    EXPECT_EQ(tool.text, L" About QVN and TARNWICK");

    // Straight on to the Exit icon, without crossing the window's background.
    bool exitSawTheMouse = false;
    const auto exitMove = exit.MouseMove;
    exit.MouseMove = [&] {
        exitSawTheMouse = true;
        exitMove();
    };
    MoveCursorTo(exit.hwnd(), 30, 30);
    ASSERT_TRUE(PumpUntil([&] { return exitSawTheMouse; }));
    PumpMessages(5);
    EXPECT_TRUE(main.TipShown());
    EXPECT_EQ(TooltipWindows(), 1);
    tool = ToolOf(main.Tip().TipWindow());
    EXPECT_EQ(tool.owner, about.hwnd());
    EXPECT_EQ(tool.text, L" About QVN and TARNWICK");
    EXPECT_EQ(main.Tip().Titulo(), L" About...");
    EXPECT_EQ(main.Tip().Icono(), TipIcon::kInformation);
    EXPECT_EQ(main.Tip().Estilo(), TipStyle::kBalloon);
    EXPECT_EQ(main.Tip().ColorFondo(), 0xC0FFC0u);
    EXPECT_EQ(SendMessageW(main.Tip().TipWindow(), TTM_GETTIPBKCOLOR, 0, 0), 0xC0FFC0);

    // The background ends it; the Exit icon then starts its own.
    MoveCursorTo(main.hwnd(), 300, 230);
    ASSERT_TRUE(PumpUntil([&] { return !main.TipShown(); }));
    EXPECT_EQ(main.Tip().TipWindow(), nullptr);
    EXPECT_EQ(TooltipWindows(), 0);
    MoveCursorTo(exit.hwnd(), 30, 30);
    ASSERT_TRUE(PumpUntil([&] { return main.TipShown(); }));
    tool = ToolOf(main.Tip().TipWindow());
    EXPECT_EQ(tool.owner, exit.hwnd());
    EXPECT_EQ(tool.text, L" \u00BF Exit of QVN ?");
    EXPECT_EQ(main.Tip().Titulo(), L" Exit");
}

TEST(Program, ExampleLinksShowOneExamplesWindowWithTheLastExample) {
    Program p;
    p.Start();
    const auto& c = p.main->Controls();
    Program::Click(c.images[5]->hwnd());  // Spanish
    Program::Click(c.labels[12]->hwnd());  // Loading 1
    // The Examples window opens in the middle of the screen, over the
    // links: the user moves the main window aside first.
    SetWindowPos(p.main->hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(p.main->hwnd());
    PumpMessages(5);
    Program::Click(c.labels[10]->hwnd());  // Footer
    int examplesWindows = 0;
    for (HWND window : ThreadWindows()) {
        wchar_t name[64]{};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == L"QuorvaneForm3" && IsWindowVisible(window)) ++examplesWindows;
    }
    EXPECT_EQ(examplesWindows, 1);
    const auto pictures = p.examples->Pictures();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(IsWindowVisible(pictures[i]->hwnd()) != FALSE, i == 3) << i;
    EXPECT_EQ(p.examples->Caption()->Caption(), L"Ejemplo Pie");
    EXPECT_TRUE(p.Checked(0));  // the example links leave the selection alone
    RECT client{};
    GetClientRect(p.examples->hwnd(), &client);
    EXPECT_EQ(client.right, 370);
    EXPECT_EQ(client.bottom, 181);
    RECT picture{};
    GetClientRect(pictures[3]->hwnd(), &picture);
    EXPECT_EQ(picture.right, 304);
    EXPECT_EQ(picture.bottom, 152);
    // The example is drawn, not the white window behind it.
    EXPECT_NE(WindowPixel(pictures[3]->hwnd(), 152, 76), RGB(255, 255, 255));
}

TEST(Program, KeepsRunningWhileTheExamplesWindowIsOpen) {
    Program p;
    p.Start();
    Program::Click(p.Controls().labels[13]->hwnd());
    ASSERT_NE(p.examples->hwnd(), nullptr);
    SetWindowPos(p.main->hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // the Exit icon in sight
    SetForegroundWindow(p.main->hwnd());
    PumpMessages(5);
    Program::Click(p.Controls().images[3]->hwnd(), 30, 30);
    ASSERT_TRUE(PumpUntil([&] { return p.main->hwnd() == nullptr; }));
    EXPECT_EQ(p.lastWindowClosed, 0);
    Program::Click(const_cast<PictureBox*>(p.examples->CloseIcon())->hwnd(), 20, 16);
    ASSERT_TRUE(PumpUntil([&] { return p.examples->hwnd() == nullptr; }));
    EXPECT_EQ(p.lastWindowClosed, 1);
}

// Runs `steps` one after another on a timer of this thread: they run inside
// a modal window's message loop.
class TimedSteps {
public:
    explicit TimedSteps(std::vector<std::function<void()>> steps, UINT interval = 400) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, interval, &Tick);
    }
    ~TimedSteps() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Finished() const { return next_ == steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ && current_->next_ < current_->steps_.size()) current_->steps_[current_->next_++]();
    }
    static inline TimedSteps* current_ = nullptr;
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
    UINT_PTR timer_;
};

// A click inside the About window, from one of the timed steps.
void ClickInAbout(HWND control, int x, int y) {
    MoveCursorTo(control, x, y);
    MouseButton(true);
    MouseButton(false);
}

TEST(Program, AboutWindowIsModalEnglishAndOpensItsLinks) {
    Program p;
    p.Start();
    Program::Click(p.Controls().images[5]->hwnd());  // Spanish: the About window does not follow
    HWND about = nullptr;
    bool ownerDisabled = false;
    std::wstring heading;
    RECT client{};
    const auto inAbout = [](auto click) {
        return [click] {
            if (Form2* window = Form2::Current()) click(window->Controls());
        };
    };
    TimedSteps steps({
        [&] {
            Form2* window = Form2::Current();
            if (!window) return;
            about = window->hwnd();
            ownerDisabled = !IsWindowEnabled(p.main->hwnd());
            heading = window->Controls().labels[1]->Caption();
            GetClientRect(about, &client);
            ClickInAbout(window->Controls().labels[5]->hwnd(), 10, 5);
        },
        inAbout([](const Form2::Parts& c) { ClickInAbout(c.image3->hwnd(), 100, 25); }),
        inAbout([](const Form2::Parts& c) { ClickInAbout(c.image1->hwnd(), 120, 100); }),
        inAbout([](const Form2::Parts& c) { ClickInAbout(c.image4->hwnd(), 30, 30); }),
        inAbout([](const Form2::Parts& c) { ClickInAbout(c.labels[12]->hwnd(), 10, 5); }),
        [&] {
            // The skinned frame's close button, at the right of the caption.
            if (!Form2::Current()) return;
            RECT frame{};
            GetWindowRect(about, &frame);
            MoveCursorToScreen({frame.right - 18, frame.top + 15});
            MouseButton(true);
            MouseButton(false);
        },
    });
    Program::Click(p.Controls().images[4]->hwnd(), 30, 30);  // returns when the About window has closed
    ASSERT_TRUE(PumpUntil([&] { return steps.Finished() && Form2::Current() == nullptr; }, 6000));
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(IsWindow(about));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(p.main->hwnd()));
    EXPECT_EQ(GetActiveWindow(), p.main->hwnd());
    EXPECT_EQ(heading.rfind(L"Quorvane for MU Online", 0), 0u) << Utf8FromWide(heading);
    EXPECT_EQ(client.right, 760);
    EXPECT_EQ(client.bottom, 389);
    const std::vector<std::wstring> expected = {Links::kMakerSite, Links::kSponsorSite, Links::kMakerSite,
                                                Links::kDonationPage, Links::kDonationPage};
    ASSERT_EQ(p.links.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.links[i].address, expected[i]) << i;
        EXPECT_EQ(p.links[i].owner, about) << i;
    }
}

// What the main window shows on screen, in its client coordinates.
struct Screenshot {
    explicit Screenshot(HWND window) : owner(window) {
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        canvas = std::make_unique<Canvas>(client.right - client.left, client.bottom - client.top);
        CaptureScreen(client, *canvas);
        canvas->Flush();
    }
    // A pixel of `control`, at a point of its own client area.
    COLORREF At(HWND control, int x, int y) const {
        POINT p{x, y};
        MapWindowPoints(control, owner, &p, 1);
        return canvas->Pixel(p.x, p.y);
    }
    HWND owner;
    std::unique_ptr<Canvas> canvas;
};

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};
// Where pixels of `colour` lie in a control's area from (x0, y0) to (x1, y1).
Ink InkOf(const Screenshot& shot, HWND control, COLORREF colour, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (shot.At(control, x, y) == colour) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

// The panels and buttons as their description gives them: GripHeader panels
// in Khaki, a 233 x 121 face; rounded Glass buttons in the Khaki colours with
// an outlined caption, 185 x 33, in each of their states.
TEST(Program, TheMainWindowShowsItsPanelsAndButtons) {
    Program p;
    p.Start();
    const auto& c = p.main->Controls();
    const HWND main = p.main->hwnd();
    // A panel's face on screen is its own last drawing.
    for (const auto& panel : c.framePanels) {
        RECT r{};
        GetWindowRect(panel->hwnd(), &r);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        for (POINT at : {POINT{116, 40}, POINT{5, 110}, POINT{0, 60}, POINT{232, 60}}) {
            panel->Face().Flush();
            EXPECT_EQ(WindowPixel(main, r.left + at.x, r.top + at.y), panel->Face().Pixel(at.x, at.y))
                << panel->Name() << " at " << at.x << "," << at.y;
        }
    }

    const COLORREF face = RGB(224, 224, 213), outline = RGB(145, 145, 115);
    const Screenshot shot(main);
    for (const auto& panel : c.framePanels) {
        SCOPED_TRACE(panel->Name());
        const HWND h = panel->hwnd();
        for (POINT at : {POINT{116, 116}, POINT{1, 110}, POINT{231, 110}, POINT{116, 119}})
            EXPECT_EQ(Hex(shot.At(h, at.x, at.y)), Hex(face)) << at.x << "," << at.y;
        for (POINT at : {POINT{0, 60}, POINT{232, 60}, POINT{116, 120}, POINT{60, 0}, POINT{116, 29}, POINT{1, 29},
                         POINT{231, 29}})
            EXPECT_EQ(Hex(shot.At(h, at.x, at.y)), Hex(outline)) << at.x << "," << at.y;
        // The caption in black, centred between x = 6 and 226 and between y = 8 and 28.
        const Ink caption = InkOf(shot, h, 0, 0, 0, 232, 31);
        ASSERT_GT(caption.count, 20);
        EXPECT_GE(caption.left, 6);
        EXPECT_LE(caption.right, 225);
        EXPECT_GE(caption.top, 8);
        EXPECT_LE(caption.bottom, 27);
        EXPECT_LE(std::abs(caption.left + caption.right - 231), 3) << caption.left << ".." << caption.right;
    }

    struct State {
        const char* name;
        COLORREF outline, inner, band, text;
    };
    // COLORREF values: 0x00BBGGRR.
    const State idle{"idle", 0x8F8F8E, 0xFFFFFF, 0xABC2C2, 0x000000};
    const State hovered{"hovered", 0xB17F3C, 0xFFFFFF, 0xF2F8F8, 0xFF0000};
    const State pressed{"pressed", 0x5C411D, 0xCFB073, 0xE6EDEE, 0x0000FF};
    for (ShapeButton* button : {c.btonBuscar.get(), c.btonMake.get()}) {
        const HWND h = button->hWnd();
        Ink idleText;
        for (const State* state : {&idle, &hovered, &pressed}) {
            SCOPED_TRACE(Utf8FromWide(button->Caption()) + " " + state->name);
            if (state == &hovered) MoveCursorTo(h, 150, 16);
            if (state == &pressed) MouseButton(true);
            PumpMessages(5);
            const Screenshot now(main);
            for (POINT at : {POINT{92, 0}, POINT{0, 16}, POINT{184, 16}, POINT{92, 32}})
                EXPECT_EQ(Hex(now.At(h, at.x, at.y)), Hex(state->outline)) << at.x << "," << at.y;
            for (POINT at : {POINT{92, 1}, POINT{1, 16}, POINT{183, 16}, POINT{92, 31}})
                EXPECT_EQ(Hex(now.At(h, at.x, at.y)), Hex(state->inner)) << at.x << "," << at.y;
            // The light bands: the state's colour where the lower band starts,
            // at mid-height; towards 0xEFEFEF (idle) at the top.
            EXPECT_EQ(Hex(now.At(h, 150, 16)), Hex(state->band));
            if (state == &idle) ExpectBetween(now.At(h, 150, 3), 0xEFEFEF, 0xABC2C2, 3.0 / 22, "top band");
            // The caption, right of the picture, in the state's colour ringed in white.
            const Ink text = InkOf(now, h, state->text, 38, 2, 182, 30);
            ASSERT_GT(text.count, 10);
            EXPECT_LE(std::abs(text.left + text.right - 184), 3) << text.left << ".." << text.right;
            for (int y = text.top; y <= text.bottom; ++y)
                for (int x = text.left; x <= text.right; ++x) {
                    if (now.At(h, x, y) != state->text) continue;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const COLORREF next = now.At(h, x + dx, y + dy);
                            ASSERT_TRUE(next == state->text || next == 0xFFFFFF)
                                << "text pixel " << x << "," << y << " touches " << Hex(next);
                        }
                }
            if (state == &idle) idleText = text;
            if (state == &pressed) {
                EXPECT_EQ(text.left, idleText.left + 1);
                EXPECT_EQ(text.top, idleText.top + 1);
            }
        }
        // Out of the button before letting go: no click.
        MoveCursorTo(main, 300, 230);
        PumpMessages(3);
        MouseButton(false);
        PumpMessages(5);
    }
    EXPECT_TRUE(p.requests.empty());
    EXPECT_TRUE(p.boxes.shown.empty());
}

TEST(Program, LeavesNoGdiObjectOrWindowBehind) {  // runs, languages, tips, About windows
    Program p;
    WritePictureFile(p.folder / "picture.bmp", RampPicture(200, 120, 96));
    TempFolder destination;
    p.dialogAnswer = p.folder / "picture.bmp";
    p.folderAnswer = destination.path();
    p.Start();
    Form1& main = *p.main;
    const auto& c = main.Controls();
    p.ClickSearch();
    Program::Click(c.labels[5]->hwnd());  // footer: a small run
    const auto workload = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            Program::Click(c.btonMake->hWnd(), 60 + 60 * (i % 2), 16);
            main.SetLanguage(static_cast<std::int16_t>(i % 2));
            MoveCursorTo(c.images[4]->hwnd(), 30, 30);
            PumpUntil([&] { return main.TipShown(); });
            MoveCursorTo(main.hwnd(), 300, 230);
            PumpUntil([&] { return !main.TipShown(); });
            if (i % 5 != 0) continue;  // an About window every fifth round
            // The click returns once the modal About window has closed. The
            // timer keeps trying until there is one to close: a single timed
            // step could fire before the click on a busy machine and leave
            // the About window open for ever.
            const UINT_PTR closer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
                if (Form2* about = Form2::Current()) about->Close();
            });
            Program::Click(c.images[4]->hwnd(), 20 + 20 * (i % 2), 30);
            PumpUntil([&] { return Form2::Current() == nullptr; });
            KillTimer(nullptr, closer);
        }
    };
    workload(2);  // caches and fonts made once
    const int capacity = GdiObjectCapacity();
    const std::size_t windows = ThreadWindows().size();
    workload(50);
    EXPECT_EQ(GdiObjectCapacity(), capacity);
    EXPECT_EQ(ThreadWindows().size(), windows);
    EXPECT_EQ(p.boxes.shown.size(), 52u);  // one success message a run
}

TEST(Program, ARunKeepsWhatItReplacesAndTheWindowMenuPutsItBack) {
    Program p;
    WritePictureFile(p.folder / "new.bmp", RampPicture(320, 200, 96));
    WritePictureFile(p.folder / "old.bmp", SolidColourPicture(320, 200, Rgb{200, 40, 40}));
    TempFolder destination;
    const QvnRun made = Qvn({"make", "footer", PathText(p.folder / "old.bmp"), "-o", PathText(destination.path()),
                             "--no-backup"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<std::uint8_t> old3 = ReadBytes(destination / "lo_back_s5_03.ozj");
    const std::vector<std::uint8_t> old4 = ReadBytes(destination / "lo_back_s5_04.ozj");
    p.dialogAnswer = p.folder / "new.bmp";
    p.folderAnswer = destination.path();
    p.Start();
    const auto& c = p.main->Controls();
    p.ClickSearch();
    Program::Click(c.labels[5]->hwnd());  // footer
    Program::Click(c.images[5]->hwnd());     // Spanish
    p.ClickMake();
    const std::vector<Backup> backups = ListBackups(destination.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadBytes(backups[0].folder / "lo_back_s5_03.ozj"), old3);
    EXPECT_EQ(ReadBytes(backups[0].folder / "lo_back_s5_04.ozj"), old4);
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, std::string(kSuccessMessage) + "\nLos archivos reemplazados se guardaron en " +
                                         PathText(backups[0].folder));
    EXPECT_NE(ReadBytes(destination / "lo_back_s5_03.ozj"), old3);
    EXPECT_EQ(p.main->LastFolderWritten(), destination.path());

    // The window menu's restore: the question lists the files, Yes puts them back.
    Program::Click(c.images[6]->hwnd());  // English
    std::vector<std::string> asked;
    SetMessageBoxHandlerForTesting([&](HWND, std::string_view text, int style, std::string_view) {
        asked.emplace_back(text);
        return (style & MB_YESNO) ? IDYES : IDOK;
    });
    SendMessageW(p.main->hwnd(), WM_SYSCOMMAND, Form1::kRestoreCommand, 0);
    ASSERT_EQ(p.prompts.size(), 2u);
    EXPECT_EQ(p.prompts[1], "Choose the folder whose most recent backup is put back");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("Put these files of the backup back into"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("lo_back_s5_03.ozj"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("lo_back_s5_04.ozj"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("The files they replaced were kept in"), std::string::npos) << asked[1];
    EXPECT_EQ(ReadBytes(destination / "lo_back_s5_03.ozj"), old3);
    EXPECT_EQ(ReadBytes(destination / "lo_back_s5_04.ozj"), old4);

    // A backup that cannot be made (a file where its folder goes) stops the
    // run with the client's files untouched.
    p.boxes.shown.clear();
    SetMessageBoxHandlerForTesting([&](HWND, std::string_view text, int style, std::string_view title) {
        p.boxes.shown.push_back({std::string(text), style, std::string(title)});
        return IDOK;
    });
    fs::rename(destination / ".quorvane-backup", p.folder / "moved-backups");
    WriteBytes(destination / ".quorvane-backup", old3);
    p.ClickMake();
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_NE(p.boxes.shown[0].text.find("could not be backed up"), std::string::npos) << p.boxes.shown[0].text;
    EXPECT_EQ(ReadBytes(destination / "lo_back_s5_03.ozj"), old3);
    EXPECT_EQ(ReadBytes(destination / "lo_back_s5_04.ozj"), old4);
    EXPECT_FALSE(p.main->Working());
}



std::string Said(ProgramText text, int language = 1) { return Utf8FromWide(ProgramCaption(text, language)); }

// A copy of the program without its Data folder makes the folder at the
// first picture; where it cannot (a file has its name) the user is told
// where it is missing, and no working file is written.
TEST(Program, AMissingDataFolderIsMadeOrNamed) {
    Program p;
    WritePictureFile(p.folder / "picture.bmp", RampPicture(200, 120, 96));
    fs::remove_all(p.folder / "Data");
    WriteBytes(p.folder / "Data", std::vector<std::uint8_t>(10, 'x'));
    p.dialogAnswer = p.folder / "picture.bmp";
    p.Start();
    p.ClickSearch();
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    const std::string& said = p.boxes.shown[0].text;
    EXPECT_EQ(said.rfind(Said(ProgramText::DataMissing) + PathText(p.folder / "Data") + " (", 0), 0u) << said;
    EXPECT_NE(said.find(Said(ProgramText::DataMissingHelp)), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(p.folder / "qvntemp.tkw"));
    EXPECT_FALSE(p.main->Working());

    fs::remove(p.folder / "Data");
    p.ClickSearch();
    EXPECT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(p.main->WorkImagePath()));
}

// Every folder prompt after the first opens where the last run wrote, or
// where the last restore was asked for, whichever came last.
TEST(Program, TheFolderPromptOpensAtTheLastFolderUsed) {
    Program p;
    WritePictureFile(p.folder / "picture.bmp", RampPicture(200, 120, 96));
    TempFolder first, second, third;
    p.dialogAnswer = p.folder / "picture.bmp";
    p.folderAnswer = first.path();
    p.Start();
    p.ClickSearch();
    p.ClickMake();
    p.folderAnswer = second.path();
    p.ClickMake();
    p.folderAnswer = third.path();
    SendMessageW(p.main->hwnd(), WM_SYSCOMMAND, Form1::kRestoreCommand, 0);  // third holds no backup
    Program::Click(p.Controls().labels[6]->hwnd());
    PreviewWindow* preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    p.folderAnswer = first.path();
    Program::Click(preview->Controls().create->hWnd(), 90, 16);
    preview->Close();
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
    p.ClickMake();
    const std::vector<fs::path> expected{fs::path(), first.path(), second.path(), third.path(), first.path()};
    EXPECT_EQ(p.promptFolders, expected);
}

// Screen pixels of a window's client area, from (x0, y0) to (x1, y1).
std::vector<COLORREF> ShownPixels(HWND window, const RECT& area) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    Canvas canvas(client.right - client.left, client.bottom - client.top);
    CaptureScreen(client, canvas);
    canvas.Flush();
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

double RelativeLuminance(COLORREF colour) {
    const auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) + 0.0722 * linear(GetBValue(colour));
}

// The fit line reads clearly on whatever it is drawn on: the skin's
// background, or the window's own without a skin (missing or refused).
TEST(Program, TheFitLineStandsOutFromWhatItIsDrawnOn) {
    const struct {
        const char* skin;
        std::function<void(const fs::path&)> prepare;
    } cases[] = {
        {"the skin", [](const fs::path&) {}},
        {"no skin", [](const fs::path& skin) { fs::remove(skin); }},
        {"a refused skin", [](const fs::path& skin) { WriteBytes(skin, std::vector<std::uint8_t>(300, 7)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        Program p;
        c.prepare(p.folder / "Data" / "Skins" / "Deluxe.tkw");
        p.Start();
        const Label& line = *p.main->FitStatus();
        RECT area{};
        GetWindowRect(line.hwnd(), &area);
        MapWindowPoints(nullptr, p.main->hwnd(), reinterpret_cast<POINT*>(&area), 2);
        const std::vector<COLORREF> pixels = ShownPixels(p.main->hwnd(), area);
        const COLORREF ink = line.ForeColor();
        double background = 0;
        int inked = 0, others = 0;
        for (COLORREF pixel : pixels) {
            if (pixel == ink) ++inked;
            else background += RelativeLuminance(pixel), ++others;
        }
        ASSERT_GT(inked, 50);
        ASSERT_GT(others, 0);
        background /= others;
        const double text = RelativeLuminance(ink);
        // WCAG 2's contrast for normal text: at least 4.5 to 1.
        EXPECT_GE((std::max(text, background) + 0.05) / (std::min(text, background) + 0.05), 4.5);
    }
}

// A drop is refused by the file's first bytes, before anything reads it
// whole: a file over 2 GiB that is no picture says so (the size alone would
// stop a whole read), and a dropped picture is chosen.
TEST(Program, ADropIsRefusedByItsFirstBytes) {
    Program p;
    const fs::path huge = p.folder / "backup.bin";
    WriteBytes(huge, std::vector<std::uint8_t>(4096, 'z'));
    fs::resize_file(huge, std::uintmax_t(3) << 30);  // sparse: costs no disk
    WritePictureFile(p.folder / "picture.bmp", RampPicture(90, 60, 96));
    p.Start();
    SendMessageW(p.main->hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({huge.wstring()})), 0);
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, PathText(huge) + Said(ProgramText::NotAPicture));
    EXPECT_EQ(p.main->FileText(), L"");
    SendMessageW(p.main->hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({(p.folder / "picture.bmp").wstring()})),
                 0);
    EXPECT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.main->FileText(), (p.folder / "picture.bmp").wstring());
    EXPECT_TRUE(fs::is_regular_file(p.main->WorkImagePath()));
    EXPECT_FALSE(p.main->Working());
}

// What stands in the way of a picture is said with its cause: a folder
// typed into the box, a folder where the working image goes. A read-only
// working image of the program's own is replaced all the same.
TEST(Program, WhatStandsInTheWayOfAPictureIsNamed) {
    Program p;
    WritePictureFile(p.folder / "red.bmp", SolidColourPicture(120, 80, Rgb{220, 30, 30}));
    WritePictureFile(p.folder / "blue.bmp", SolidColourPicture(120, 80, Rgb{30, 30, 220}));
    fs::create_directories(p.folder / "albums");
    p.Start();
    const auto& c = p.main->Controls();
    for (int language : {0, 1}) {
        Program::Click(language == 0 ? c.images[5]->hwnd() : c.images[6]->hwnd());
        p.boxes.shown.clear();
        SetWindowTextW(c.txtFile, L"");
        TypeInto(c.txtFile, L"albums");
        p.ClickMake();
        ASSERT_EQ(p.boxes.shown.size(), 1u);
        EXPECT_EQ(p.boxes.shown[0].text, PathText(p.folder / "albums") + Said(ProgramText::IsAFolder, language));
    }
    EXPECT_TRUE(p.prompts.empty());

    fs::create_directories(p.main->WorkImagePath());
    p.boxes.shown.clear();
    p.dialogAnswer = p.folder / "red.bmp";
    p.ClickSearch();
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, Said(ProgramText::WorkingImageIsFolder) + PathText(p.main->WorkImagePath()) +
                                         ".\n\n" + Said(ProgramText::WorkingImageFolderHelp));
    fs::remove(p.main->WorkImagePath());

    p.ClickSearch();
    ASSERT_TRUE(SetFileAttributesW(p.main->WorkImagePath().c_str(), FILE_ATTRIBUTE_READONLY));
    p.dialogAnswer = p.folder / "blue.bmp";
    p.ClickSearch();
    EXPECT_EQ(p.boxes.shown.size(), 1u);
    const Rgb made = DecodePicture(ReadBytes(p.main->WorkImagePath())).PixelAt(60, 40);
    EXPECT_NEAR(made.blue, 220, 8);
    EXPECT_NEAR(made.red, 30, 8);
}


// Keys pressed and released through the input queue, the last one first
// released, and taken by the windows before this returns.
void Press(std::initializer_list<WORD> keys) {
    for (WORD key : keys) Key(key, true);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) Key(*key, false);
    PumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; });
    PumpMessages(2);
}

// The screen pixels of a control, for telling two of its looks apart.
std::vector<COLORREF> LookOf(HWND control) {
    RECT area{};
    GetClientRect(control, &area);
    return ShownPixels(control, area);
}

// The windows from the keyboard alone: Tab and Shift+Tab follow the panels
// (file box, Search, the kinds, the examples, Preview, Create) and the
// preview's groups in reading order, the arrows move within a group, Space
// and Enter press the focused button, and the focus shows where it is.
TEST(Program, TheKeyboardAloneWorksTheWindows) {
    Program p;
    WritePictureFile(p.folder / "picture.bmp", RampPicture(200, 120, 96));
    TempFolder destination;
    p.dialogAnswer = p.folder / "picture.bmp";
    p.folderAnswer = destination.path();
    p.Start();
    const auto& c = p.main->Controls();
    MoveCursorToScreen({2, 2});  // no button looks hovered
    PumpMessages(3);
    const std::vector<COLORREF> searchIdle = LookOf(c.btonBuscar->hWnd());

    EXPECT_EQ(GetFocus(), c.txtFile);  // from the start
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), c.btonBuscar->hWnd());
    EXPECT_NE(LookOf(c.btonBuscar->hWnd()), searchIdle);  // the focus shows
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), c.options[0]);
    EXPECT_TRUE(c.labels[2]->FocusCue());
    Press({VK_DOWN});
    Press({VK_DOWN});
    EXPECT_EQ(GetFocus(), c.options[2]);
    EXPECT_TRUE(p.Checked(2));
    EXPECT_TRUE(c.labels[4]->FocusCue());
    EXPECT_FALSE(c.labels[2]->FocusCue());
    Press({VK_UP});
    EXPECT_TRUE(p.Checked(1));
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), c.labels[13]->hwnd());  // the first example link
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), c.labels[6]->hwnd());  // the "Preview?" link
    EXPECT_TRUE(c.labels[6]->FocusCue());
    EXPECT_FALSE(c.labels[3]->FocusCue());
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), c.btonMake->hWnd());
    EXPECT_FALSE(c.labels[6]->FocusCue());
    Press({VK_SHIFT, VK_TAB});
    Press({VK_SHIFT, VK_TAB});
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), c.options[1]);  // the checked kind
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), c.btonBuscar->hWnd());

    Press({VK_SPACE});  // Search: the file dialog chooses the picture
    ASSERT_EQ(p.requests.size(), 1u);
    EXPECT_EQ(p.main->FileText(), (p.folder / "picture.bmp").wstring());
    for (int tab = 0; tab < 4; ++tab) Press({VK_TAB});
    ASSERT_EQ(GetFocus(), c.btonMake->hWnd());
    Press({VK_RETURN});  // Create: Loading 1 into the folder prompt's answer
    ASSERT_EQ(p.prompts.size(), 1u);
    EXPECT_EQ(p.prompts[0], "Saving 6 Loadings parts");
    EXPECT_TRUE(fs::exists(destination / "lo_back_im01.ozj"));

    // The preview, opened by Enter on its link: its kind or the title
    // screen, the fit, the players' screen, then its buttons.
    Press({VK_SHIFT, VK_TAB});
    ASSERT_EQ(GetFocus(), c.labels[6]->hwnd());
    Press({VK_RETURN});
    PreviewWindow* preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    const PreviewWindow::Parts& w = preview->Controls();
    SetForegroundWindow(preview->hwnd());
    PumpMessages(3);
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), w.onlyKind);
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), w.stretch);
    Press({VK_DOWN});
    EXPECT_EQ(GetFocus(), w.crop);
    EXPECT_EQ(p.main->Builder().Fit().mode, FitMode::Crop);
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), w.screen);
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), w.create->hWnd());
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), w.restore->hWnd());
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), w.create->hWnd());
    Press({VK_RETURN});
    EXPECT_EQ(p.prompts.size(), 2u);
    Press({VK_ESCAPE});
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
    // The main window has its focus back where it was.
    EXPECT_EQ(GetFocus(), c.labels[6]->hwnd());
}

// Typed text goes to the file box from the start, and Shift+Tab goes back
// from it at once: past Create to the window's corner, the Exit and About
// icons and the flags, each showing the focus.
TEST(Program, TheFileBoxHasTheFocusFromTheStart) {
    Program p;
    p.Start();
    const auto& c = p.main->Controls();
    ASSERT_EQ(GetFocus(), c.txtFile);
    Press({'Q'});
    EXPECT_EQ(p.main->FileText(), L"q");
    SetWindowTextW(c.txtFile, L"");
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), c.images[3]->hwnd());  // Exit
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), c.images[4]->hwnd());  // About
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), c.images[5]->hwnd());  // the flags' stop: Spanish
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), c.btonMake->hWnd());
    Press({VK_TAB});
    Press({VK_TAB});
    Press({VK_TAB});
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), c.txtFile);  // round again
}

// The flags, the About and Exit icons and the example links are reached
// from the keyboard, show the focus, and do what a click does on Enter or
// Space; Esc closes the About and example windows they open.
TEST(Program, EveryClickableIconAndLinkWorksFromTheKeyboard) {
    Program p;
    p.Start();
    const auto& c = p.main->Controls();
    MoveCursorToScreen({2, 2});  // no tip, nothing hovered
    PumpMessages(3);

    // The flags: one Tab stop, the arrows between them.
    const std::vector<COLORREF> spanishIdle = LookOf(c.images[5]->hwnd());
    for (int tab = 0; tab < 6; ++tab) Press({VK_TAB});  // Search, kinds, examples, Preview, Create, flags
    ASSERT_EQ(GetFocus(), c.images[5]->hwnd());
    EXPECT_TRUE(c.images[5]->FocusCue());
    EXPECT_NE(LookOf(c.images[5]->hwnd()), spanishIdle);  // the focus shows
    Press({VK_SPACE});
    EXPECT_EQ(p.main->Language(), 0);
    EXPECT_EQ(p.main->CaptionOf(CaptionTarget::BtonMake), L"Crear mi interface");
    Press({VK_RIGHT});
    EXPECT_EQ(GetFocus(), c.images[6]->hwnd());
    EXPECT_FALSE(c.images[5]->FocusCue());
    EXPECT_EQ(LookOf(c.images[5]->hwnd()), spanishIdle);
    Press({VK_RETURN});
    EXPECT_EQ(p.main->Language(), 1);
    Press({VK_RIGHT});
    EXPECT_EQ(GetFocus(), c.images[5]->hwnd());  // round within the flags

    // About: Enter opens it, Esc closes it, the focus comes back to its icon.
    Press({VK_TAB});
    ASSERT_EQ(GetFocus(), c.images[4]->hwnd());
    EXPECT_TRUE(c.images[4]->FocusCue());
    bool aboutShown = false;
    std::atomic<bool> done = false;
    std::thread user([&] {
        for (int i = 0; i < 300 && !aboutShown; ++i) {
            const HWND about = FindWindowW(L"QuorvaneForm2", nullptr);
            aboutShown = about && IsWindowVisible(about) && GetForegroundWindow() == about;
            Sleep(10);
        }
        Key(VK_ESCAPE, true);
        Key(VK_ESCAPE, false);
        done = true;
    });
    Press({VK_RETURN});
    PumpUntil([&] { return done.load() && Form2::Current() == nullptr; }, 5000);
    user.join();
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(Form2::Current(), nullptr);
    PumpMessages(3);
    EXPECT_EQ(GetFocus(), c.images[4]->hwnd());

    // The example links: one Tab stop after the kinds, the arrows down the
    // rows; Enter shows the row's example, Esc closes it.
    SetFocus(c.options[0]);
    Press({VK_TAB});
    ASSERT_EQ(GetFocus(), c.labels[13]->hwnd());
    EXPECT_TRUE(c.labels[13]->FocusCue());
    Press({VK_DOWN});
    Press({VK_DOWN});
    EXPECT_EQ(GetFocus(), c.labels[11]->hwnd());  // the third row's: Loading 2
    EXPECT_TRUE(c.labels[11]->FocusCue());
    EXPECT_FALSE(c.labels[13]->FocusCue());
    Press({VK_RETURN});
    ASSERT_NE(p.examples->hwnd(), nullptr);
    EXPECT_TRUE(IsWindowVisible(p.examples->Pictures()[2]->hwnd()));
    EXPECT_EQ(GetForegroundWindow(), p.examples->hwnd());
    Press({VK_ESCAPE});
    EXPECT_TRUE(PumpUntil([&] { return p.examples->hwnd() == nullptr; }));
    PumpMessages(3);
    EXPECT_EQ(GetFocus(), c.labels[11]->hwnd());

    // Exit: Enter closes the window.
    SetFocus(c.images[3]->hwnd());
    EXPECT_TRUE(c.images[3]->FocusCue());
    Press({VK_RETURN});
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(p.main->hwnd()); }));
}

// The visible popup menu, if one shows.
HWND VisiblePopupMenu() {
    const HWND popup = FindWindowW(L"#32768", nullptr);
    return popup && IsWindowVisible(popup) ? popup : nullptr;
}

// F10 or a lone Alt, then Down or Enter, opens the window menu, as Alt+Space
// does: below the skin's icon box, its first item selected. Meanwhile the
// caption is the skin's alone (the system draws no icon of its own into
// it), and the button with the focus keeps its look: no key it did not
// get leaves it pressed.
TEST(Program, TheWindowMenuOpensFromTheKeyboard) {
    const struct {
        const char* how;
        std::vector<std::vector<WORD>> chords;  // pressed in turn, each released last key first
    } cases[] = {
        {"F10, Down", {{VK_F10}, {VK_DOWN}}},
        {"Alt, Enter", {{VK_MENU}, {VK_RETURN}}},
        {"Alt+Space", {{VK_MENU, VK_SPACE}}},
    };
    Program p;
    p.Start();
    const auto& c = p.main->Controls();
    const HWND window = p.main->hwnd();
    MoveCursorToScreen({2, 2});
    SetFocus(c.btonMake->hWnd());
    PumpMessages(5);
    RECT frame{};
    GetWindowRect(window, &frame);
    const SkinRect& icon = p.main->Skin()->LoadedSkin().record.iconBox;
    // The caption above the menu's top, but for the icon box and its mark.
    const RECT caption{frame.left, frame.top, frame.right, frame.top + icon.y + icon.height};
    const auto captionPixels = [&] {
        Canvas canvas(caption.right - caption.left, caption.bottom - caption.top);
        CaptureScreen(caption, canvas);
        canvas.Flush();
        std::vector<COLORREF> pixels;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const bool mark = x >= icon.x - 1 && x <= icon.x + icon.width && y >= icon.y - 1;
                pixels.push_back(mark ? 0 : canvas.Pixel(x, y));
            }
        return pixels;
    };
    const std::vector<COLORREF> captionBefore = captionPixels();
    const std::vector<COLORREF> createBefore = LookOf(c.btonMake->hWnd());
    const HMENU menu = GetSystemMenu(window, FALSE);
    for (const auto& k : cases) {
        RECT shownAt{};
        bool shown = false, firstSelected = false;
        std::vector<COLORREF> captionDuring;
        std::atomic<bool> done = false;
        std::thread user([&] {
            HWND popup = nullptr;
            for (int i = 0; i < 300 && !(popup = VisiblePopupMenu()); ++i) Sleep(10);
            if (popup) {
                shown = true;
                Sleep(100);
                GetWindowRect(popup, &shownAt);
                firstSelected = (GetMenuState(menu, 0, MF_BYPOSITION) & MF_HILITE) != 0;
                captionDuring = captionPixels();
            }
            Key(VK_ESCAPE, true);
            Key(VK_ESCAPE, false);
            done = true;
        });
        for (const auto& chord : k.chords) {
            for (WORD key : chord) Key(key, true);
            for (auto key = chord.rbegin(); key != chord.rend(); ++key) Key(*key, false);
        }
        PumpUntil([&] { return done.load(); }, 6000);
        user.join();
        PumpMessages(5);
        ASSERT_TRUE(shown) << k.how;
        EXPECT_EQ(shownAt.left, frame.left + icon.x) << k.how;
        EXPECT_EQ(shownAt.top, frame.top + icon.y + icon.height) << k.how;
        EXPECT_TRUE(firstSelected) << k.how;
        EXPECT_TRUE(captionDuring == captionBefore) << k.how << ": the caption changed with the menu open";
        EXPECT_FALSE(VisiblePopupMenu()) << k.how;
        EXPECT_EQ(GetFocus(), c.btonMake->hWnd()) << k.how;
        EXPECT_TRUE(LookOf(c.btonMake->hWnd()) == createBefore) << k.how << ": the focused button changed its look";
    }
}

// The window's first frame shows every control painted: showing the
// window paints them all before it returns, none is left to the message
// loop to show as a black box meanwhile.
TEST(Program, EveryControlIsPaintedWhenTheWindowShows) {
    Program p;
    p.examples = std::make_unique<Form3>();
    p.main = std::make_unique<Form1>(p.folder.path(), *p.examples);
    p.main->Show();  // no message handled since
    std::vector<HWND> unpainted;
    EnumChildWindows(
        p.main->hwnd(),
        [](HWND child, LPARAM list) -> BOOL {
            if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&unpainted));
    EXPECT_TRUE(unpainted.empty()) << unpainted.size() << " controls wait for their paint";
    // What the window holds where each panel and button is: their faces,
    // not the black of pixels never painted.
    const auto& c = p.main->Controls();
    const HDC dc = GetDC(p.main->hwnd());
    for (HWND control : {c.framePanels[0]->hwnd(), c.framePanels[1]->hwnd(), c.framePanels[2]->hwnd(),
                         c.btonBuscar->hWnd(), c.btonMake->hWnd()}) {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, p.main->hwnd(), reinterpret_cast<POINT*>(&r), 2);
        // Text is black too: most of a face is not.
        int black = 0, samples = 0;
        for (int y = r.top + 2; y < r.bottom - 2; y += 3)
            for (int x = r.left + 2; x < r.right - 2; x += 3, ++samples) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
        EXPECT_LT(black, samples / 4) << "control at " << r.left << "," << r.top;
    }
    ReleaseDC(p.main->hwnd(), dc);
}

}  // namespace
}  // namespace quorvane
