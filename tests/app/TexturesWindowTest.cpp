// The Textures window driven as a user drives it: reached from the main
// window, a folder of containers made here opened in it, searched, filtered,
// sorted, previewed, exported, imported, fixed, restored and edited in a
// stand-in editor, with the mouse and from the keyboard alone.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/Captions.h"
#include "app/Form1.h"
#include "app/TexturesWindow.h"
#include "generate/ClientCheck.h"
#include "generate/GameFileBackup.h"
#include "generate/OzjContainer.h"
#include "generate/TextureConversion.h"
#include "generate/TexturePreview.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/Text.h"
#include "support/ProgramFixture.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/Win32.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// ---- A client folder made here --------------------------------------------------

constexpr std::uint8_t kBlue = 30, kGreen = 140, kRed = 220;

// Opaque (kRed, kGreen, kBlue) on the left half, clear on the right.
BgraPicture HalfClear(int width, int height) {
    BgraPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + std::size_t(x) * 4;
            p[0] = kBlue, p[1] = kGreen, p[2] = kRed, p[3] = x < width / 2 ? 255 : 0;
        }
    return picture;
}

BgraPicture Solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    BgraPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (std::size_t i = 0; i < picture.bgra.size(); i += 4)
        picture.bgra[i] = b, picture.bgra[i + 1] = g, picture.bgra[i + 2] = r, picture.bgra[i + 3] = 255;
    return picture;
}

// An .ozt the client misreads: a 24-bit TGA, which Fix rewrites.
Bytes Ozt24(int width, int height) {
    Bytes tga(18 + std::size_t(width) * height * 3, 0x60);
    std::fill_n(tga.begin(), 18, 0);
    tga[2] = 2, tga[12] = std::uint8_t(width), tga[14] = std::uint8_t(height), tga[16] = 24;
    return WrapInTextureContainer(tga);
}

void Put(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    WriteBytes(file, bytes);
}

// Four textures, one the client misreads.
void MakeClient(const fs::path& client) {
    Put(client / "Interface" / "a_btn.ozt", WrapInTextureContainer(WriteTextureTga(HalfClear(20, 10))));
    Put(client / "Interface" / "Logo.OZJ", WrapJpegInOzj(RealJpeg(64)));
    Put(client / "Item" / "broken.ozt", Ozt24(6, 4));
    const BmpFile bmp = WriteBmp24(RampPicture(12, 9, 90));
    Put(client / "Item" / "sword.ozb", WrapInTextureContainer(Bytes(bmp.begin(), bmp.end())));
}

std::vector<fs::path> FilesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    if (!fs::exists(root)) return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root));
    std::sort(files.begin(), files.end());
    return files;
}

// ---- Driving the window --------------------------------------------------------

HGLOBAL DropOf(const std::wstring& path) {
    const std::wstring list = path + L'\0' + L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

void Press(std::initializer_list<WORD> keys) {
    for (WORD key : keys) Key(key, true);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) Key(*key, false);
    PumpMessages(3);
}

void Type(const char* text) {
    for (const char* c = text; *c; ++c) Press({WORD(std::toupper(static_cast<unsigned char>(*c)))});
}

// Waits for the window's long work to end.
void WaitIdle(TexturesWindow& window) { ASSERT_TRUE(PumpUntil([&] { return !window.Busy(); }, 20000)); }

// The main window with the Textures window open on `folder`, dropped on it.
TexturesWindow& OpenOn(Program& p, const fs::path& folder) {
    SendMessageW(p.main->hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(folder.wstring())), 0);
    TexturesWindow* window = TexturesWindow::Current();
    EXPECT_NE(window, nullptr);
    WaitIdle(*window);
    SetForegroundWindow(window->hwnd());
    PumpMessages(3);
    return *window;
}

void CloseTextures() {
    if (TexturesWindow* window = TexturesWindow::Current()) window->Close();
    ASSERT_TRUE(PumpUntil([] { return TexturesWindow::Current() == nullptr; }));
}

// The names the list shows, top down, as subfolder/name.
std::vector<std::string> Listed(const TexturesWindow& window) {
    std::vector<std::string> names;
    for (const std::size_t i : window.Shown()) {
        const CatalogEntry& entry = window.Catalog().Entries()[i];
        names.push_back(entry.subfolder + "/" + entry.name);
    }
    return names;
}

// A click on a row of the list, on its name.
void ClickRow(const TexturesWindow& window, int row) {
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessageW(window.Controls().list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    Program::Click(window.Controls().list, 60 + 60, (item.top + item.bottom) / 2);
}

void ClickButton(const ShapeButton& button) { Program::Click(button.hWnd(), 56, 15); }

std::wstring Text(HWND window) {
    wchar_t buffer[4096]{};
    GetWindowTextW(window, buffer, 4096);
    return buffer;
}

std::size_t Row(const TexturesWindow& window, const std::string& name) {
    for (std::size_t row = 0; row < window.Shown().size(); ++row)
        if (window.Catalog().Entries()[window.Shown()[row]].name == name) return row;
    ADD_FAILURE() << name << " is not listed";
    return 0;
}

// Records every message box, answering Yes to a question.
struct Answers {
    std::vector<std::string> shown;
    Answers() {
        SetMessageBoxHandlerForTesting([this](HWND, std::string_view text, int style, std::string_view) {
            shown.emplace_back(text);
            return (style & MB_YESNO) ? IDYES : IDOK;
        });
    }
    // Later boxes (the program's teardown) are answered too, never shown.
    ~Answers() { SetMessageBoxHandlerForTesting([](HWND, std::string_view, int, std::string_view) { return IDOK; }); }
};

// ---- The tests --------------------------------------------------------------------

TEST(TexturesWindow, CtrlTTheWindowMenuAndADroppedFolderOpenIt) {
    Program p;
    TempFolder client;
    MakeClient(client.path());
    p.Start();
    const HWND main = p.main->hwnd();
    // The window menu holds it beside the restore, in the window's language.
    const HMENU menu = GetSystemMenu(main, FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(menu, count - 2), Form1::kRestoreCommand);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), Form1::kTexturesCommand);
    for (const int language : {0, 1}) {
        Program::Click(language == 0 ? p.Controls().images[5]->hwnd() : p.Controls().images[6]->hwnd());
        wchar_t item[128]{};
        GetMenuStringW(menu, Form1::kTexturesCommand, item, 128, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(item), ProgramCaption(ProgramText::MenuTextures, language));
    }

    // Ctrl+T, with the focus in the file box: the window opens, empty, and
    // the main window takes no input while it is open.
    SetForegroundWindow(main);
    PumpMessages(3);
    Press({VK_CONTROL, 'T'});
    ASSERT_TRUE(PumpUntil([] { return TexturesWindow::Current() != nullptr; }));
    TexturesWindow* window = TexturesWindow::Current();
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_EQ(Text(window->hwnd()), L"Textures");
    EXPECT_EQ(window->Controls().folder->Caption(), ProgramCaption(ProgramText::TexturesNoFolder, 1));
    EXPECT_TRUE(window->Shown().empty());
    EXPECT_TRUE(p.main->Textures() == window);
    // The open button asks for a folder; the next prompt opens where the last one was.
    p.folderAnswer = client.path();
    ClickButton(*window->Controls().open);
    ASSERT_EQ(p.prompts.size(), 1u);
    EXPECT_EQ(p.prompts[0], Utf8FromWide(ProgramCaption(ProgramText::TexturesOpenPrompt, 1)));
    WaitIdle(*window);
    EXPECT_EQ(window->Shown().size(), 4u);
    EXPECT_EQ(Text(window->hwnd()), L"Textures - " + client.path().wstring());
    EXPECT_EQ(p.main->LastTexturesFolder(), client.path());
    // Esc closes it and gives the main window its input back.
    Press({VK_ESCAPE});
    ASSERT_TRUE(PumpUntil([] { return TexturesWindow::Current() == nullptr; }));
    EXPECT_TRUE(IsWindowEnabled(main));

    // The window menu's item.
    SendMessageW(main, WM_SYSCOMMAND, Form1::kTexturesCommand, 0);
    window = TexturesWindow::Current();
    ASSERT_NE(window, nullptr);
    p.folderAnswer.clear();  // cancelled
    ClickButton(*window->Controls().open);
    ASSERT_EQ(p.promptFolders.size(), 2u);
    EXPECT_EQ(p.promptFolders[1], client.path());
    CloseTextures();

    // A folder dropped on the main window opens the window on it; a picture
    // dropped there is still chosen as the picture.
    TexturesWindow& dropped = OpenOn(p, client.path() / "Item");
    EXPECT_EQ(Listed(dropped), (std::vector<std::string>{"/broken.ozt", "/sword.ozb"}));
    CloseTextures();
    EXPECT_TRUE(p.boxes.shown.empty());
}

TEST(TexturesWindow, SearchesFiltersSortsAndPreviewsTheSelection) {
    Program p;
    TempFolder client;
    MakeClient(client.path());
    p.Start();
    TexturesWindow& window = OpenOn(p, client.path());
    const TexturesWindow::Parts& c = window.Controls();
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"Interface/a_btn.ozt", "Item/broken.ozt",
                                                        "Interface/Logo.OZJ", "Item/sword.ozb"}));
    // The count of the folder, with its problems.
    EXPECT_EQ(c.folder->Caption().find(L"4 textures, 1 with problems"), 0u) << c.folder->Caption();

    // The search box, typed into: any letter case.
    Program::Click(c.search, 20, 8);
    Type("logo");
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"Interface/Logo.OZJ"}));
    Press({VK_BACK});
    Press({VK_BACK});
    Press({VK_BACK});
    Press({VK_BACK});
    EXPECT_EQ(window.Shown().size(), 4u);

    // The kind filter, from the keyboard: Down picks the first kind (.ozj).
    Press({VK_TAB});
    ASSERT_EQ(GetFocus(), c.kind);
    Press({VK_DOWN});
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"Interface/Logo.OZJ"}));
    Press({VK_UP});
    EXPECT_EQ(window.Shown().size(), 4u);
    // Only the textures with problems.
    Program::Click(c.problems, 6, 9);
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"Item/broken.ozt"}));
    ClickRow(window, 0);
    const std::wstring brokenFacts = Text(c.facts);
    EXPECT_NE(brokenFacts.find(L"The client: refuses or misdraws it:"), std::wstring::npos) << Utf8FromWide(brokenFacts);
    EXPECT_NE(brokenFacts.find(L"It shows nothing: "), std::wstring::npos) << Utf8FromWide(brokenFacts);
    EXPECT_FALSE(c.view->HasPicture());
    Program::Click(c.problems, 6, 9);

    // A click on a column's heading sorts by it; again, the other way.
    const HWND header = ListView_GetHeader(c.list);
    const auto clickHeading = [&](int column) {
        RECT item{};
        Header_GetItemRect(header, column, &item);
        Program::Click(header, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    };
    const auto sizes = [&] {
        std::vector<std::uintmax_t> listed;
        for (const std::size_t i : window.Shown()) listed.push_back(window.Catalog().Entries()[i].fileSize);
        return listed;
    };
    clickHeading(4);  // Size
    std::vector<std::uintmax_t> ascending = sizes();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    clickHeading(4);
    std::vector<std::uintmax_t> descending = sizes();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    EXPECT_NE(ascending, descending);
    clickHeading(2);  // Subfolder
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"Interface/a_btn.ozt", "Interface/Logo.OZJ",
                                                        "Item/broken.ozt", "Item/sword.ozb"}));

    // A click on a row previews it as the client shows it: the opaque half in
    // its colour, the clear half over the checkerboard.
    const std::size_t row = Row(window, "a_btn.ozt");
    ClickRow(window, int(row));
    ASSERT_TRUE(window.Previewed());
    EXPECT_EQ(window.Catalog().Entries()[*window.Previewed()].name, "a_btn.ozt");
    const HWND view = c.view->hwnd();
    const auto pictureAt = [&](double px, double py) {
        const POINT origin = c.view->Origin();
        const double scale = c.view->Scale();
        return WindowPixel(view, int(origin.x + (px + 0.5) * scale), int(origin.y + (py + 0.5) * scale));
    };
    EXPECT_TRUE(c.view->Fitting());
    EXPECT_EQ(pictureAt(2, 5), RGB(kRed, kGreen, kBlue));
    const COLORREF clear = pictureAt(15, 2);
    EXPECT_TRUE(clear == RGB(kCheckerLight, kCheckerLight, kCheckerLight) || clear == RGB(255, 255, 255)) << std::hex << clear;
    const std::wstring facts = Text(c.facts);
    for (const wchar_t* fact : {L"Size: 20 \u00D7 10", L"Bits per pixel: 32", L"Transparency: used",
                                L"Head: a copy of the picture's first 4 bytes", L"Trailer: the TGA 2.0 footer",
                                L"The client: shows it as it is."})
        EXPECT_NE(facts.find(fact), std::wstring::npos) << Utf8FromWide(fact) << " in " << Utf8FromWide(facts);
    // Another colour behind it, chosen from the keyboard: End picks the last, magenta.
    SetFocus(c.backdrop);
    Press({VK_END});
    EXPECT_EQ(SendMessageW(c.backdrop, CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(pictureAt(15, 2), RGB(255, 0, 255));
    EXPECT_EQ(pictureAt(2, 5), RGB(kRed, kGreen, kBlue));

    // The row's thumbnail, made on a worker, drawn in the list over the checkerboard.
    ASSERT_TRUE(PumpUntil([&] { return window.ThumbnailOf(*window.Previewed()).has_value(); }, 10000));
    PumpMessages(5);
    const RECT thumbnail = window.ThumbnailArea(int(row));
    const int cx = (thumbnail.left + thumbnail.right) / 2, cy = (thumbnail.top + thumbnail.bottom) / 2;
    EXPECT_EQ(WindowPixel(c.list, cx - 6, cy), RGB(kRed, kGreen, kBlue));
    const COLORREF thumbClear = WindowPixel(c.list, cx + 6, cy);
    EXPECT_TRUE(thumbClear == RGB(kCheckerLight, kCheckerLight, kCheckerLight) || thumbClear == RGB(255, 255, 255))
        << std::hex << thumbClear;

    // Zoom: the wheel over the picture, + and -, and the fit choice.
    Program::Click(view, 150, 150);
    ASSERT_EQ(GetFocus(), view);
    const double fitted = c.view->Scale();
    MoveCursorTo(view, 170, 150);
    INPUT wheel{};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    wheel.mi.mouseData = WHEEL_DELTA;
    SendInput(1, &wheel, sizeof wheel);
    PumpMessages(5);
    EXPECT_GT(c.view->Scale(), fitted);
    EXPECT_FALSE(c.view->Fitting());
    Press({VK_SUBTRACT});
    Press({VK_SUBTRACT});
    EXPECT_LT(c.view->Scale(), fitted);
    // 1:1 chosen in the zoom list: one screen pixel per picture pixel.
    const auto levels = TextureView::Levels();
    const int oneToOne = int(std::find(levels.begin(), levels.end(), 1.0) - levels.begin()) + 1;
    SendMessageW(c.zoom, CB_SETCURSEL, WPARAM(oneToOne), 0);
    SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c.zoom), CBN_SELCHANGE), LPARAM(c.zoom));
    PumpMessages(3);
    EXPECT_EQ(c.view->Scale(), 1.0);
    const POINT origin = c.view->Origin();
    EXPECT_EQ(WindowPixel(view, origin.x + 9, origin.y + 9), RGB(kRed, kGreen, kBlue));
    EXPECT_EQ(WindowPixel(view, origin.x + 10, origin.y + 9), RGB(255, 0, 255));
    // Zoomed past the area, a drag moves the picture.
    for (int i = 0; i < 8; ++i) Press({VK_ADD});  // 24 times
    EXPECT_GT(c.view->Scale() * 20, 344.0);
    const double before = c.view->CentreX();
    MoveCursorTo(view, 200, 150);
    PumpMessages(2);
    MouseButton(true);
    PumpMessages(2);
    for (int step = 1; step <= 4; ++step) {
        MoveCursorTo(view, 200 - 20 * step, 150);
        PumpMessages(2);
    }
    MouseButton(false);
    PumpMessages(3);
    EXPECT_GT(c.view->CentreX(), before);
    SendMessageW(c.zoom, CB_SETCURSEL, 0, 0);
    SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c.zoom), CBN_SELCHANGE), LPARAM(c.zoom));
    EXPECT_TRUE(c.view->Fitting());
    CloseTextures();
}

TEST(TexturesWindow, ExportsImportsFixesAndRestores) {
    Program p;
    TempFolder client, pictures, inside;
    MakeClient(client.path());
    p.Start();
    Answers answers;
    TexturesWindow& window = OpenOn(p, client.path());
    const TexturesWindow::Parts& c = window.Controls();
    const fs::path ozt = client / "Interface" / "a_btn.ozt";

    // The selected texture as PNG: only it, holding the client's pixels.
    ClickRow(window, int(Row(window, "a_btn.ozt")));
    SendMessageW(c.exportForm, CB_SETCURSEL, 1, 0);
    p.folderAnswer = pictures.path();
    ClickButton(*c.exportButton);
    EXPECT_EQ(p.prompts.back(), Utf8FromWide(ProgramCaption(ProgramText::ExportPrompt, 1)));
    WaitIdle(window);
    ASSERT_EQ(FilesUnder(pictures.path()), (std::vector<fs::path>{fs::path("Interface") / "a_btn.png"}));
    const BgraPicture exported = DecodePictureWithAlpha(ReadBytes(pictures / "Interface" / "a_btn.png"));
    EXPECT_EQ(exported.bgra, ShownByClient(ReadBytes(ozt), ContainerKind::Ozt).bgra);
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_NE(answers.shown.back().find("Pictures exported: 1"), std::string::npos) << answers.shown.back();

    // All of them as the pictures inside, the subfolders kept.
    Program::Click(c.scopeAll, 6, 9);
    SendMessageW(c.exportForm, CB_SETCURSEL, 0, 0);
    p.folderAnswer = inside.path();
    ClickButton(*c.exportButton);
    WaitIdle(window);
    EXPECT_EQ(FilesUnder(inside.path()),
              (std::vector<fs::path>{fs::path("Interface") / "Logo.jpg", fs::path("Interface") / "a_btn.tga",
                                     fs::path("Item") / "broken.tga", fs::path("Item") / "sword.bmp"}));

    // An edited picture imported back: only its container changes, backed up first.
    const Bytes logoBefore = ReadBytes(client / "Interface" / "Logo.OZJ");
    const BgraPicture edited = Solid(20, 10, 10, 200, 30);
    WriteBytes(pictures / "Interface" / "a_btn.png", EncodePngWithAlpha(edited));
    p.folderAnswer = pictures.path();
    ClickButton(*c.importButton);
    WaitIdle(window);
    EXPECT_EQ(ShownByClient(ReadBytes(ozt), ContainerKind::Ozt).bgra, edited.bgra);
    EXPECT_EQ(ReadBytes(client / "Interface" / "Logo.OZJ"), logoBefore);
    EXPECT_NE(answers.shown.back().find("Containers replaced: 1"), std::string::npos) << answers.shown.back();
    const std::vector<FolderBackup> afterImport = ListBackupsOfTree(client.path());
    ASSERT_EQ(afterImport.size(), 1u);
    EXPECT_EQ(afterImport[0].backup.files, (std::vector<fs::path>{"a_btn.ozt"}));
    // The preview and the thumbnail show the new picture.
    const std::size_t row = Row(window, "a_btn.ozt");
    ClickRow(window, int(row));
    EXPECT_EQ(WindowPixel(c.view->hwnd(), c.view->Origin().x + 2, c.view->Origin().y + 2), RGB(30, 200, 10));

    // Fix: what the client misreads is rewritten in the form it reads.
    EXPECT_FALSE(CheckAnyContainer(client.path(), fs::path("Item") / "broken.ozt").Sound());
    ClickButton(*c.fix);  // every texture shown: only the one with problems changes
    WaitIdle(window);
    EXPECT_TRUE(CheckAnyContainer(client.path(), fs::path("Item") / "broken.ozt").Sound());
    EXPECT_NE(answers.shown.back().find("Textures fixed: 1"), std::string::npos) << answers.shown.back();
    EXPECT_NE(c.folder->Caption().find(L"0 with problems"), std::wstring::npos) << Utf8FromWide(c.folder->Caption());
    EXPECT_EQ(ListBackupsOfTree(client.path()).size(), 2u);

    // Restore: the fix, after the question, then the import.
    const std::size_t asked = answers.shown.size();
    ClickButton(*c.restore);
    ASSERT_GE(answers.shown.size(), asked + 2);
    EXPECT_NE(answers.shown[asked].find("Put these files of the backup back into"), std::string::npos);
    EXPECT_NE(answers.shown[asked].find("broken.ozt"), std::string::npos) << answers.shown[asked];
    WaitIdle(window);
    EXPECT_EQ(ReadBytes(client / "Item" / "broken.ozt"), Ozt24(6, 4));
    EXPECT_NE(c.folder->Caption().find(L"1 with problems"), std::wstring::npos) << Utf8FromWide(c.folder->Caption());
    // Delete and F2 on the list neither delete nor rename a client file.
    SetFocus(c.list);
    Press({VK_DELETE});
    Press({VK_F2});
    EXPECT_EQ(ListView_GetEditControl(c.list), nullptr);
    for (const char* file : {"Interface/a_btn.ozt", "Interface/Logo.OZJ", "Item/broken.ozt", "Item/sword.ozb"})
        EXPECT_TRUE(fs::exists(client / PathFromUtf8(file))) << file;
    CloseTextures();
}

TEST(TexturesWindow, EditsInTheUsersEditorAndWrapsEachSave) {
    Program p;
    TempFolder client, saves;
    MakeClient(client.path());
    TexturesWindow::SetEditorForTesting(QUORVANE_STANDIN_EDITOR);
    const fs::path log = saves / "started.txt";
    SetEnvironmentVariableW(L"QUORVANE_STANDIN_LOG", log.wstring().c_str());
    p.Start();
    TexturesWindow& window = OpenOn(p, client.path());
    const TexturesWindow::Parts& c = window.Controls();
    const fs::path ozt = client / "Interface" / "a_btn.ozt";
    const Bytes original = ReadBytes(ozt);

    // A save the client takes: wrapped, the preview and thumbnail show it.
    const BgraPicture saved = Solid(20, 10, 200, 40, 90);
    WriteBytes(saves / "good.png", EncodePngWithAlpha(saved));
    SetEnvironmentVariableW(L"QUORVANE_STANDIN_SAVE", (saves / "good.png").wstring().c_str());
    ClickRow(window, int(Row(window, "a_btn.ozt")));
    ClickButton(*c.edit);
    ASSERT_EQ(window.WorkingCopies().size(), 1u);
    const fs::path working = window.WorkingCopies()[0];
    ASSERT_TRUE(window.WorkingFolder());
    const fs::path workingFolder = *window.WorkingFolder();
    EXPECT_TRUE(LiesInside(working, workingFolder));
    EXPECT_FALSE(LiesInside(working, client.path()));
    ASSERT_TRUE(PumpUntil([&] { return ReadBytes(ozt) != original; }, 20000));
    EXPECT_EQ(ShownByClient(ReadBytes(ozt), ContainerKind::Ozt).bgra, saved.bgra);
    ASSERT_TRUE(PumpUntil([&] { return c.status->Caption().find(L"Saved into its container: a_btn.ozt") == 0; }, 5000))
        << Utf8FromWide(c.status->Caption());
    EXPECT_EQ(WindowPixel(c.view->hwnd(), c.view->Origin().x + 2, c.view->Origin().y + 2), RGB(90, 40, 200));
    const Bytes logged = ReadBytes(log);  // UTF-16, a line per start
    const std::wstring started(reinterpret_cast<const wchar_t*>(logged.data()), logged.size() / sizeof(wchar_t));
    EXPECT_EQ(fs::path(started.substr(0, started.find(L'\n'))), working);
    EXPECT_EQ(ListBackupsOfTree(client.path()).size(), 1u);

    // A save that is no picture: said, the container left as it was.
    const Bytes good = ReadBytes(ozt);
    WriteBytes(saves / "bad.png", Bytes(300, 0x5A));
    SetEnvironmentVariableW(L"QUORVANE_STANDIN_SAVE", (saves / "bad.png").wstring().c_str());
    ClickButton(*c.edit);  // the same texture: the editor starts again on its working copy
    ASSERT_TRUE(PumpUntil([&] { return c.status->Caption().find(L"The save cannot be read") == 0; }, 20000))
        << Utf8FromWide(c.status->Caption());
    EXPECT_EQ(ReadBytes(ozt), good);
    EXPECT_EQ(window.WorkingCopies().size(), 1u);

    // Closed, the window leaves no working copy behind.
    CloseTextures();
    EXPECT_FALSE(fs::exists(workingFolder));
    TexturesWindow::SetEditorForTesting(std::nullopt);
    SetEnvironmentVariableW(L"QUORVANE_STANDIN_SAVE", nullptr);
    SetEnvironmentVariableW(L"QUORVANE_STANDIN_LOG", nullptr);
}

TEST(TexturesWindow, WorksFromTheKeyboardAlone) {
    Program p;
    TempFolder client, out;
    MakeClient(client.path());
    p.Start();
    Answers answers;
    // Ctrl+T, then the open button has the focus: Enter asks for the folder.
    SetForegroundWindow(p.main->hwnd());
    PumpMessages(3);
    Press({VK_CONTROL, 'T'});
    ASSERT_TRUE(PumpUntil([] { return TexturesWindow::Current() != nullptr; }));
    TexturesWindow& window = *TexturesWindow::Current();
    const TexturesWindow::Parts& c = window.Controls();
    EXPECT_EQ(GetFocus(), c.open->hWnd());
    p.folderAnswer = client.path();
    Press({VK_RETURN});
    WaitIdle(window);
    ASSERT_EQ(window.Shown().size(), 4u);
    // Opened, the list has the focus and the first row is previewed.
    EXPECT_EQ(GetFocus(), c.list);
    ASSERT_TRUE(window.Previewed());
    EXPECT_EQ(*window.Previewed(), window.Shown()[0]);
    // Down goes to the next row and previews it.
    Press({VK_DOWN});
    EXPECT_EQ(*window.Previewed(), window.Shown()[1]);
    // Enter goes to the preview, which shows the focus; + zooms in there.
    Press({VK_RETURN});
    EXPECT_EQ(GetFocus(), c.view->hwnd());
    EXPECT_TRUE(c.view->Fitting());
    Press({VK_ADD});
    EXPECT_FALSE(c.view->Fitting());
    // Tab goes on in reading order: the backdrop, the zoom, the facts, the
    // scope, the export form, then the buttons.
    const std::vector<HWND> order{c.backdrop, c.zoom, c.facts, c.scopeSelected, c.exportForm, c.exportButton->hWnd()};
    for (const HWND next : order) {
        Press({VK_TAB});
        EXPECT_EQ(GetFocus(), next);
    }
    // Export of the selected row from the keyboard.
    p.folderAnswer = out.path();
    Press({VK_RETURN});
    WaitIdle(window);
    EXPECT_EQ(FilesUnder(out.path()).size(), 1u);
    // Shift+Tab goes back.
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), c.exportForm);
    Press({VK_ESCAPE});
    ASSERT_TRUE(PumpUntil([] { return TexturesWindow::Current() == nullptr; }));
    EXPECT_EQ(GetActiveWindow(), p.main->hwnd());
}

// Every caption the window shows, in both languages.
TEST(TexturesWindow, SpeaksBothLanguages) {
    Program p;
    p.Start();
    for (const int language : {0, 1}) {
        Program::Click(language == 0 ? p.Controls().images[5]->hwnd() : p.Controls().images[6]->hwnd());
        SendMessageW(p.main->hwnd(), WM_SYSCOMMAND, Form1::kTexturesCommand, 0);
        TexturesWindow* window = TexturesWindow::Current();
        ASSERT_NE(window, nullptr);
        const auto say = [language](ProgramText t) { return std::wstring(ProgramCaption(t, language)); };
        const TexturesWindow::Parts& c = window->Controls();
        EXPECT_EQ(Text(window->hwnd()), say(ProgramText::TexturesTitle));
        EXPECT_EQ(c.open->Caption(), say(ProgramText::TexturesOpen));
        EXPECT_EQ(c.exportButton->Caption(), say(ProgramText::TexturesExport));
        EXPECT_EQ(c.importButton->Caption(), say(ProgramText::TexturesImport));
        EXPECT_EQ(c.fix->Caption(), say(ProgramText::TexturesFix));
        EXPECT_EQ(c.restore->Caption(), say(ProgramText::TexturesRestore));
        EXPECT_EQ(c.edit->Caption(), say(ProgramText::TexturesEdit));
        EXPECT_EQ(c.cancel->Caption(), say(ProgramText::TexturesCancel));
        EXPECT_EQ(Text(c.problems), say(ProgramText::TexturesOnlyProblems));
        EXPECT_EQ(Text(c.scopeSelected), say(ProgramText::ScopeSelected));
        EXPECT_EQ(Text(c.scopeAll), say(ProgramText::ScopeAll));
        wchar_t heading[64]{};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = heading;
        column.cchTextMax = 64;
        ListView_GetColumn(c.list, 5, &column);
        EXPECT_EQ(std::wstring(heading), say(ProgramText::ColumnVerdict));
        CloseTextures();
    }
}

// Long work runs on the worker: the window answers while it runs, and
// Cancel stops it between two files.
TEST(TexturesWindow, CancelStopsLongWorkAndTheWindowAnswersMeanwhile) {
    Program p;
    TempFolder client, out;
    // Enough textures of noise (slow to encode) that exporting them takes a while.
    BgraPicture noise = OpaquePicture(NoisePicture(256, 256));
    const Bytes big = WrapInTextureContainer(WriteTextureTga(noise));
    for (int i = 0; i < 300; ++i) Put(client / ("sub" + std::to_string(i % 4)) / ("t" + std::to_string(i) + ".ozt"), big);
    p.Start();
    Answers answers;
    TexturesWindow& window = OpenOn(p, client.path());
    ASSERT_EQ(window.Shown().size(), 300u);
    const TexturesWindow::Parts& c = window.Controls();
    Program::Click(c.scopeAll, 6, 9);
    SendMessageW(c.exportForm, CB_SETCURSEL, 1, 0);  // PNG: each file takes an encoding
    p.folderAnswer = out.path();
    ClickButton(*c.exportButton);
    ASSERT_TRUE(window.Busy());
    EXPECT_TRUE(IsWindowVisible(c.progress));
    // The search box still takes keys while the export runs.
    Program::Click(c.search, 20, 8);
    Type("t1");
    EXPECT_LT(window.Shown().size(), 300u);
    ClickButton(*c.cancel);
    WaitIdle(window);
    EXPECT_FALSE(IsWindowVisible(c.progress));
    const std::size_t written = FilesUnder(out.path()).size();
    EXPECT_LT(written, 300u);
    for (const fs::path& file : FilesUnder(out.path())) {
        EXPECT_EQ(file.extension(), ".png") << "no file left half written: " << file;
        EXPECT_NO_THROW(DecodePictureWithAlpha(ReadBytes(out / file))) << file;
    }
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_NE(answers.shown.back().find("Cancelled"), std::string::npos) << answers.shown.back();
    CloseTextures();
}

}  // namespace
}  // namespace quorvane
