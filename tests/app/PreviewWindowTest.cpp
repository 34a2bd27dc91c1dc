// The preview window end to end: what it shows, what its choices make (the
// same files as qvn), its languages, its life beside the main window.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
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
using testing::Hex;

// The files qvn makes of `picture` with these arguments, into `folder`.
void QvnMake(const std::vector<std::string>& arguments) {
    // Runs the command line tool in a separate run with the given arguments. A non-zero exit
    // status fails the test, and qvn's error output is printed beside the failure so the cause can
    // be seen.
    const QvnRun run = Qvn(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
}

// Prints with 17 significant digits so the double read back by qvn equals the preview's focus bit
// for bit; with fewer digits the crop could land one pixel off and the byte-for-byte comparison
// would fail. %g drops trailing zeros, so a centred focus prints as "0.5,0.5", the same text the
// preview's command line shows. Two 17-digit numbers with sign and exponent fit in the 64 bytes.
std::string FocusArgument(const PictureFit& fit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g,%.17g", fit.focusX, fit.focusY);
    return text;
}

// Every game file of `kinds` in `made` equals the one in `reference`, byte for byte.
void ExpectSameGameFiles(const std::vector<const InterfaceKind*>& kinds, const fs::path& made, const fs::path& reference) {
    // Compares every tile of every kind by its container file name, so one kind with several tiles
    // checks each of its files.
    for (const InterfaceKind* kind : kinds)
        for (const Tile& tile : kind->tiles) {
            // Checks that the file exists before reading it, so a missing file is reported by its
            // name instead of as a difference in bytes.
            ASSERT_TRUE(fs::exists(made / tile.ContainerName())) << tile.ContainerName();
            EXPECT_EQ(ReadBytes(made / tile.ContainerName()), ReadBytes(reference / tile.ContainerName()))
                << tile.ContainerName();
        }
}

// The lines of the list of players' screens.
std::vector<std::wstring> ListedScreens(HWND list) {
    std::vector<std::wstring> lines;
    // Asks the combo box itself for its lines, so the test checks what a user sees in the list
    // rather than the program's own table.
    const int count = int(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The length that CB_GETLBTEXTLEN returns leaves out the terminating null that
        // CB_GETLBTEXT writes, so one more character is allowed for it.
        std::wstring line(std::size_t(SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        // Trims the string to the length CB_GETLBTEXT returns, which drops that null again; "4:3
        // (1024 × 768)" has 16 characters, so the buffer holds 17 and is cut back to 16.
        line.resize(std::size_t(SendMessageW(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line.data()))));
        lines.push_back(line);
    }
    return lines;
}

// Chooses a players' screen as a user does: a click opens the list, a click
// on the line chooses it; returns when the preview was built for it.
void ChooseScreen(PreviewWindow& preview, int index) {
    // Goes through real clicks instead of CB_SETCURSEL, because setting the selection by message
    // sends no change notification and the preview would not be rebuilt.
    const HWND combo = preview.Controls().screen;
    RECT box{};
    GetClientRect(combo, &box);
    Program::Click(combo, box.right / 2, box.bottom / 2);
    // The drop-down list is opened by the click, but the test waits for it, since the click is
    // only carried out once its messages are pumped.
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE; }));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // The drop-down is a separate list window; its handle is needed to find where the chosen line
    // is drawn.
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    RECT line{};
    // LB_GETITEMRECT gives the line's rectangle in the list's client coordinates, which are the
    // coordinates Program::Click takes for that window.
    ASSERT_NE(SendMessageW(info.hwndList, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&line)), LB_ERR);
    Program::Click(info.hwndList, (line.left + line.right) / 2, (line.top + line.bottom) / 2);
    // Waits longer here because choosing a screen rebuilds the whole preview at the new size
    // before Screen() reports it.
    ASSERT_TRUE(PumpUntil([&] { return preview.Screen() == index; }, 10000));
    // A second click on a line closes the list; if it were still open, later clicks would go to
    // it.
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

// Drags the shown picture `dx` pixels across, through the input queue, and
// waits for the preview to be built again.
void DragPicture(PreviewWindow& preview, int dx) {
    // Starts at the centre of the area where the picture is shown, so the button is pressed on the
    // picture and not on the surround.
    const RECT shown = preview.ShownArea();
    const int x = (shown.left + shown.right) / 2, y = (shown.top + shown.bottom) / 2;
    MoveCursorTo(preview.PictureWindow(), x, y);
    // Pumps between every input step so each move and button change is handled in order, as it
    // would be for a real mouse.
    PumpMessages(3);
    MouseButton(true);
    PumpMessages(3);
    // Moves in four steps rather than one jump. Multiplying before dividing makes the last step
    // end exactly at x + dx even when dx is not a multiple of 4; for 80 the cursor goes to x+20,
    // x+40, x+60 and x+80.
    for (int step = 1; step <= 4; ++step) {
        MoveCursorTo(preview.PictureWindow(), x + dx * step / 4, y);
        PumpMessages(2);
    }
    MouseButton(false);
    PumpMessages(5);
}

// The screen chosen in the preview must reach every way of making files: the preview's button, the
// main window's button, and qvn's --for option.
TEST(PreviewWindow, ThePlayersScreenChosenInThePreviewMakesWhatQvnMakesForIt) {
    Program p;
    // 800 by 300 is 8:3, about 2.67, wider than 16:9 at about 1.78, so a crop must cut off some of
    // the width and a horizontal drag can move it.
    WritePictureFile(p.folder / "wide.bmp", RampPicture(800, 300, 96));  // 8:3, wider than 16:9
    const std::string picture = PathText(p.folder / "wide.bmp");
    p.dialogAnswer = p.folder / "wide.bmp";
    p.Start();
    const auto& c = p.main->Controls();
    p.ClickSearch();
    Program::Click(c.labels[3]->hwnd());  // Loading 1
    Program::Click(c.labels[6]->hwnd());
    PreviewWindow* preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    // A new preview starts on the client's own basis, which is the first line of the list.
    EXPECT_EQ(preview->Screen(), 0);
    ChooseScreen(*preview, 4);  // 16:9
    // The main window keeps the same screen index that the preview chose.
    EXPECT_EQ(p.main->Screen(), 4);
    EXPECT_EQ(p.main->FitStatus()->Caption(), L"How the picture fits: Stretch  \u00B7  Screen: 16:9 (1920 \u00D7 1080)");
    // Loading 1 as the client stretches it on 1920 × 1080: 735 / 1024 of the height.
    EXPECT_EQ(preview->Preview().width(), 1920);
    EXPECT_EQ(preview->Preview().height(), 775);
    EXPECT_NE(preview->Controls().command->Caption().find(L"--for 1920x1080"), std::wstring::npos)
        << preview->Controls().command->Caption();

    // Cropped and dragged: the part kept of the 16:9 screen moves.
    Program::Click(preview->Controls().crop, 8, 8);
    DragPicture(*preview, 80);
    // Dragging to the right moves the part kept to the left, so the focus falls below its centred
    // 0.5; waits because the fit is updated only after the preview is rebuilt.
    ASSERT_TRUE(PumpUntil([&] { return p.main->Builder().Fit().focusX < 0.45; }, 10000));
    const PictureFit fit = p.main->Builder().Fit();
    // The same fit and focus the preview holds, given to qvn as arguments so both runs start from
    // one choice.
    const std::vector<std::string> chosen{"--fit", "crop", "--focus", FocusArgument(fit)};
    // forScreen adds the same --for option that the preview's command line shows for 16:9.
    const auto qvnMake = [&](const std::string& kind, const fs::path& into, bool forScreen) {
        std::vector<std::string> arguments{"make", kind, picture, "-o", PathText(into)};
        arguments.insert(arguments.end(), chosen.begin(), chosen.end());
        if (forScreen) arguments.insert(arguments.end(), {"--for", "1920x1080"});
        QvnMake(arguments);
    };
    // The folder dialog answers with `into`. The number of message boxes is counted first, so the
    // wait ends at the new box shown when making is done, and that box must be the success
    // message.
    const auto create = [&](HWND button, const fs::path& into) {
        p.folderAnswer = into;
        const std::size_t messages = p.boxes.shown.size();
        Program::Click(button, 90, 16);
        ASSERT_TRUE(PumpUntil([&] { return p.boxes.shown.size() > messages; }, 20000));
        EXPECT_EQ(p.boxes.shown.back().text, kSuccessMessage);
    };

    // The preview's create button: the kind, then the whole title screen.
    TempFolder kindMade, kindReference, basisReference;
    create(preview->Controls().create->hWnd(), kindMade.path());
    qvnMake("loading1", kindReference.path(), true);
    ExpectSameGameFiles({KindByCliName("loading1")}, kindMade.path(), kindReference.path());
    // Made for the screen, not as on the basis: the test tells them apart.
    qvnMake("loading1", basisReference.path(), false);
    // If the screen choice had not reached the files, the preview's file would equal the one made
    // on the basis, and the comparison above would prove nothing.
    EXPECT_NE(ReadBytes(kindMade / "lo_back_im01.ozj"), ReadBytes(basisReference / "lo_back_im01.ozj"));

    Program::Click(preview->Controls().wholeScreen, 8, 8);
    // Showing the whole title screen on a 16:9 screen fills the full 1920 by 1080.
    ASSERT_TRUE(PumpUntil([&] { return preview->Preview().height() == 1080; }, 10000));
    EXPECT_EQ(preview->Preview().width(), 1920);
    TempFolder screenMade, screenReference;
    create(preview->Controls().create->hWnd(), screenMade.path());
    qvnMake("screen", screenReference.path(), true);
    ExpectSameGameFiles(TitleScreenKinds(), screenMade.path(), screenReference.path());
    preview->Close();
    // The preview is gone only after its close has been handled, so the test waits for Current()
    // to become null.
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));

    // The main window's create button makes its kinds for the same screen.
    Program::Click(c.labels[5]->hwnd());  // Footer
    // The footer is made from the main window with the preview closed, and still for 16:9, because
    // the main window kept screen 4.
    TempFolder footerMade, footerReference;
    create(c.btonMake->hWnd(), footerMade.path());
    qvnMake("footer", footerReference.path(), true);
    ExpectSameGameFiles({KindByCliName("footer")}, footerMade.path(), footerReference.path());
    Program::Click(c.labels[8]->hwnd());  // Load, the whole of the screen
    TempFolder loadMade, loadReference;
    create(c.btonMake->hWnd(), loadMade.path());
    qvnMake("load", loadReference.path(), true);
    ExpectSameGameFiles({KindByCliName("load")}, loadMade.path(), loadReference.path());

    // Back on the client's own basis, the runs make today's files again.
    Program::Click(c.labels[3]->hwnd());  // Loading 1
    Program::Click(c.labels[6]->hwnd());
    preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    // The screen chosen earlier is still chosen when the preview opens again.
    EXPECT_EQ(preview->Screen(), 4);  // the choice held
    ChooseScreen(*preview, 0);
    // On the basis, Loading 1 is shown at 1280 by 735 again and the command line has no --for
    // option.
    EXPECT_EQ(preview->Preview().width(), 1280);
    EXPECT_EQ(preview->Preview().height(), 735);
    EXPECT_EQ(preview->Controls().command->Caption().find(L"--for"), std::wstring::npos);
    preview->Close();
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
    TempFolder basisMade;
    create(c.btonMake->hWnd(), basisMade.path());
    // Compared with the files qvn made earlier without --for, so going back to the basis gives the
    // same bytes as before any screen was chosen.
    ExpectSameGameFiles({KindByCliName("loading1")}, basisMade.path(), basisReference.path());
}

// The preview link does nothing but warn until a picture has been chosen, and then it opens the
// preview of the kind last clicked.
TEST(PreviewWindow, ThePreviewLinkWarnsWithoutAPictureAndOpensThePreviewOfTheKind) {
    Program p;
    WritePictureFile(p.folder / "wide.bmp", RampPicture(640, 240, 96));  // 8:3, wider than every canvas
    TempFolder destination, reference;
    p.folderAnswer = destination.path();
    p.Start();
    const auto& c = p.main->Controls();
    // The link is drawn in the system's highlight colour, the way links are shown.
    EXPECT_EQ(c.labels[6]->ForeColor(), GetSysColor(COLOR_HIGHLIGHT));
    Program::Click(c.labels[6]->hwnd());
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, "Please choose image file before create logo !!!");
    // After the warning no preview window exists.
    EXPECT_EQ(PreviewWindow::Current(), nullptr);

    p.dialogAnswer = p.folder / "wide.bmp";
    p.ClickSearch();
    Program::Click(c.labels[3]->hwnd());  // Loading 1
    EXPECT_EQ(p.main->FitStatus()->Caption(), L"How the picture fits: Stretch  \u00B7  Screen: Client's own basis");
    Program::Click(c.labels[6]->hwnd());
    PreviewWindow* preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    // The main window is disabled while the preview is open, so its controls cannot be used in the
    // meantime.
    EXPECT_FALSE(IsWindowEnabled(p.main->hwnd()));
    EXPECT_EQ(preview->Preview().width(), 1280);
    EXPECT_EQ(preview->Preview().height(), 735);
    wchar_t title[128]{};
    GetWindowTextW(preview->hwnd(), title, 128);
    EXPECT_EQ(std::wstring(title), L"Preview - Loading 1");

    // Crop, then drag the picture to the right: the part kept moves left.
    Program::Click(preview->Controls().crop, 8, 8);
    EXPECT_EQ(p.main->Builder().Fit().mode, FitMode::Crop);
    EXPECT_EQ(p.main->FitStatus()->Caption(), L"How the picture fits: Crop to fill  \u00B7  Screen: Client's own basis");
    const RECT shown = preview->ShownArea();
    const int x = (shown.left + shown.right) / 2, y = (shown.top + shown.bottom) / 2;
    MoveCursorTo(preview->PictureWindow(), x, y);
    PumpMessages(3);
    MouseButton(true);
    PumpMessages(3);
    // The same drag as DragPicture, written out here: four steps of 20 pixels, 80 in all.
    for (int step = 1; step <= 4; ++step) {
        MoveCursorTo(preview->PictureWindow(), x + 20 * step, y);
        PumpMessages(2);
    }
    MouseButton(false);
    PumpMessages(5);
    const PictureFit fit = p.main->Builder().Fit();
    EXPECT_LT(fit.focusX, 0.45);
    // The drag was horizontal only, so the vertical focus stays exactly centred.
    EXPECT_EQ(fit.focusY, 0.5);
    EXPECT_NE(p.main->FitStatus()->Caption().find(L"Crop to fill ("), std::wstring::npos);

    // Create from the preview: qvn makes the same files from the same choice.
    Program::Click(preview->Controls().create->hWnd(), 90, 16);
    // One confirmation prompt names what will be saved: the six parts of Loading 1.
    ASSERT_EQ(p.prompts.size(), 1u);
    EXPECT_EQ(p.prompts[0], "Saving 6 Loadings parts");
    // The destination folder was empty, so no replace question comes before the success message.
    EXPECT_EQ(p.boxes.shown.back().text, kSuccessMessage);  // nothing was there to replace
    QvnMake({"make", "loading1", PathText(p.folder / "wide.bmp"), "-o", PathText(reference.path()), "--fit", "crop",
             "--focus", FocusArgument(fit)});
    ExpectSameGameFiles({KindByCliName("loading1")}, destination.path(), reference.path());

    // Esc closes it and gives the main window its input back.
    SetForegroundWindow(preview->hwnd());
    PumpMessages(3);
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    EXPECT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
    // Once the preview closes, the main window is enabled again.
    EXPECT_TRUE(IsWindowEnabled(p.main->hwnd()));
    // The fit holds for the main window's create button.
    TempFolder again;
    p.folderAnswer = again.path();
    // Made again from the main window into a fresh folder: the cropped and dragged fit it kept
    // gives the same files as qvn.
    p.ClickMake();
    ExpectSameGameFiles({KindByCliName("loading1")}, again.path(), reference.path());
}

TEST(PreviewWindow, TheWholeTitleScreenIsPreviewedAndMadeInOneRun) {
    Program p;
    // 640 by 360 is 16:9.
    WritePictureFile(p.folder / "photo.bmp", RampPicture(640, 360, 96));  // 16:9
    TempFolder destination, reference;
    p.dialogAnswer = p.folder / "photo.bmp";
    p.folderAnswer = destination.path();
    p.Start();
    const auto& c = p.main->Controls();
    p.ClickSearch();
    // With no kind clicked, the link opens the preview of the headboard.
    Program::Click(c.labels[6]->hwnd());
    PreviewWindow* preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    Program::Click(preview->Controls().wholeScreen, 8, 8);
    EXPECT_EQ(preview->Shown(), PreviewWindow::View::Screen);
    EXPECT_EQ(preview->Preview().width(), 1280);
    // On the basis the whole title screen is shown at 1280 by 1024.
    EXPECT_EQ(preview->Preview().height(), 1024);
    Program::Click(preview->Controls().inside, 8, 8);
    // The "inside" choice is the fit qvn calls pad.
    EXPECT_EQ(p.main->Builder().Fit().mode, FitMode::Pad);

    Program::Click(preview->Controls().create->hWnd(), 90, 16);
    ASSERT_EQ(p.prompts.size(), 1u);
    // Creating from the whole-screen view makes all four kinds after a single prompt.
    EXPECT_EQ(p.prompts[0], "Saving the whole title screen (headboard, Loading 1 and 2, footer)");
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, kSuccessMessage);
    QvnMake({"make", "screen", PathText(p.folder / "photo.bmp"), "-o", PathText(reference.path()), "--fit", "pad"});
    ExpectSameGameFiles(TitleScreenKinds(), destination.path(), reference.path());
    // Besides matching qvn, the folder must hold exactly 16 files, nothing more.
    EXPECT_EQ(destination.FileNames().size(), 16u);
    preview->Close();
    EXPECT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
}

// Every caption the program added, in both languages, where it shows.
TEST(PreviewWindow, ThePreviewWindowAndTheFitLineSpeakBothLanguages) {
    Program p;
    p.StartWithPicture(RampPicture(200, 120, 96));
    const auto& c = p.main->Controls();
    const auto text = [](HWND window) {
        wchar_t buffer[256]{};
        GetWindowTextW(window, buffer, 256);
        return std::wstring(buffer);
    };
    for (int language : {0, 1}) {
        // images[5] chooses the language whose captions are read as language 0, and images[6] the
        // one read as language 1.
        Program::Click(language == 0 ? c.images[5]->hwnd() : c.images[6]->hwnd());
        const auto say = [language](ProgramText t) { return std::wstring(ProgramCaption(t, language)); };
        // The fit line is the fit's words followed by the screen's, so each case builds it from
        // the same caption pieces.
        const std::wstring onTheBasis = say(ProgramText::ScreenStatus) + say(ProgramText::ScreenBasis);
        EXPECT_EQ(p.main->FitStatus()->Caption(), say(ProgramText::FitStatus) + say(ProgramText::FitStretch) + onTheBasis);
        const HMENU menu = GetSystemMenu(p.main->hwnd(), FALSE);
        wchar_t item[128]{};
        // The main window's system menu holds an added Restore item, found by its command number.
        GetMenuStringW(menu, Form1::kRestoreCommand, item, 128, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(item), say(ProgramText::MenuRestore));
        Program::Click(c.labels[6]->hwnd());
        PreviewWindow* preview = PreviewWindow::Current();
        ASSERT_NE(preview, nullptr);
        const PreviewWindow::Parts& w = preview->Controls();
        // The preview's title and "only this kind" option end with the kind's name; in each
        // language that name is the headboard's.
        EXPECT_EQ(text(preview->hwnd()), say(ProgramText::PreviewTitle) + (language == 0 ? L" - Cabecera" : L" - Headboard"));
        EXPECT_EQ(w.showHeading->Caption(), say(ProgramText::PreviewShowHeading));
        EXPECT_EQ(text(w.onlyKind), say(ProgramText::PreviewOnlyKind) + (language == 0 ? L"Cabecera" : L"Headboard"));
        EXPECT_EQ(text(w.wholeScreen), say(ProgramText::PreviewWholeScreen));
        EXPECT_EQ(w.fitHeading->Caption(), say(ProgramText::PreviewFitHeading));
        EXPECT_EQ(text(w.stretch), say(ProgramText::FitStretch));
        EXPECT_EQ(text(w.crop), say(ProgramText::FitCrop));
        EXPECT_EQ(text(w.inside), say(ProgramText::FitInside));
        EXPECT_EQ(w.note->Caption(), say(ProgramText::NoteStretch));
        EXPECT_EQ(w.create->Caption(), say(ProgramText::PreviewCreate));
        EXPECT_EQ(w.restore->Caption(), say(ProgramText::PreviewRestore));
        Program::Click(w.crop, 8, 8);
        EXPECT_EQ(w.note->Caption(), say(ProgramText::NoteCrop));
        Program::Click(w.inside, 8, 8);
        EXPECT_EQ(w.note->Caption(), say(ProgramText::NoteInside));
        EXPECT_EQ(p.main->FitStatus()->Caption(), say(ProgramText::FitStatus) + say(ProgramText::FitInside) + onTheBasis);
        // The players' screens: the heading, the list and the fit line.
        EXPECT_EQ(w.screenHeading->Caption(), say(ProgramText::ScreenHeading));
        const std::vector<std::wstring> listed = ListedScreens(w.screen);
        // The list shows the basis first and then five players' screens, so index 3 is 16:10.
        const std::vector<std::wstring> expected{say(ProgramText::ScreenBasis), L"4:3 (1024 \u00D7 768)",
                                                 L"5:4 (1280 \u00D7 1024)",  L"16:10 (1680 \u00D7 1050)",
                                                 L"16:9 (1920 \u00D7 1080)", L"21:9 (2560 \u00D7 1080)"};
        EXPECT_EQ(listed, expected);
        ChooseScreen(*preview, 3);
        EXPECT_EQ(p.main->FitStatus()->Caption(), say(ProgramText::FitStatus) + say(ProgramText::FitInside) +
                                                      say(ProgramText::ScreenStatus) + L"16:10 (1680 \u00D7 1050)");
        ChooseScreen(*preview, 0);
        EXPECT_EQ(p.main->FitStatus()->Caption(), say(ProgramText::FitStatus) + say(ProgramText::FitInside) + onTheBasis);
        Program::Click(w.stretch, 8, 8);
        Program::Click(w.close->hwnd(), 20, 16);
        EXPECT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
    }
    // Spanish and English differ wherever a word is said.
    for (ProgramText t : ProgramTexts()) EXPECT_STRNE(ProgramCaption(t, 0), ProgramCaption(t, 1)) << int(t);
}

TEST(PreviewWindow, OpeningAndClosingThePreviewLeavesNoGdiObjectOrWindowBehind) {
    Program p;
    p.StartWithPicture(RampPicture(320, 180, 96));
    const auto& c = p.main->Controls();
    // Clicks alternately at x = 4 and x = 10 on the link, and every tenth round shows the whole
    // screen, so both views are built and freed.
    const auto workload = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            Program::Click(c.labels[6]->hwnd(), 4 + i % 2 * 6, 4);
            ASSERT_NE(PreviewWindow::Current(), nullptr);
            if (i % 10 == 0) Program::Click(PreviewWindow::Current()->Controls().wholeScreen, 8, 8);
            Program::Click(PreviewWindow::Current()->Controls().close->hwnd(), 20, 16);
            ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
        }
    };
    // Two rounds first, so whatever is made on the first opening and then kept is already counted
    // in the baseline.
    workload(2);
    const int capacity = GdiObjectCapacity();
    const std::size_t windows = ThreadWindows().size();
    // After 50 more rounds the GDI measure and the count of this thread's windows must equal the
    // baseline; anything left behind by each round would add up.
    workload(50);
    EXPECT_EQ(GdiObjectCapacity(), capacity);
    EXPECT_EQ(ThreadWindows().size(), windows);
    // The rounds must not have shown any message box.
    EXPECT_TRUE(p.boxes.shown.empty());
}

// However the preview closes, the main window is the active window again:
// it takes keys and clicks at once.
TEST(PreviewWindow, ClosingThePreviewGivesTheMainWindowTheActivationBack) {
    Program p;
    p.StartWithPicture(RampPicture(200, 120, 96));
    // Presses the keys in order and lets them go in reverse, so Alt is still held when F4 goes
    // down, as a user types Alt+F4.
    const auto press = [](std::initializer_list<WORD> keys) {
        for (WORD key : keys) Key(key, true);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) Key(*key, false);
    };
    struct Closer {
        const char* name;
        std::function<void(PreviewWindow&)> close;
    };
    const Closer closers[] = {
        {"Esc", [&](PreviewWindow&) { press({VK_ESCAPE}); }},
        {"its close icon", [](PreviewWindow& w) { Program::Click(w.Controls().close->hwnd(), 20, 16); }},
        {"Alt+F4", [&](PreviewWindow&) { press({VK_MENU, VK_F4}); }},
    };
    for (const Closer& closer : closers) {
        Program::Click(p.Controls().labels[6]->hwnd());
        PreviewWindow* preview = PreviewWindow::Current();
        ASSERT_NE(preview, nullptr) << closer.name;
        // Each way of closing starts from the preview as the active window, so the check after it
        // shows the activation moving back.
        SetForegroundWindow(preview->hwnd());
        PumpMessages(3);
        ASSERT_EQ(GetActiveWindow(), preview->hwnd()) << closer.name;
        closer.close(*preview);
        ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; })) << closer.name;
        PumpMessages(3);
        // Both the active and the foreground window must be the main window; otherwise it would
        // not take keys until clicked.
        EXPECT_EQ(GetActiveWindow(), p.main->hwnd()) << closer.name;
        EXPECT_EQ(GetForegroundWindow(), p.main->hwnd()) << closer.name;
    }
}

// Where a crop was dragged to is the choice for that picture: the next
// picture starts centred, in the same fit.
TEST(PreviewWindow, ANewPictureStartsCentredInTheCrop) {
    Program p;
    // Both pictures are wider than Loading 1's basis, so a crop cuts their sides and a drag moves
    // it.
    WritePictureFile(p.folder / "first.bmp", RampPicture(640, 240, 96));
    WritePictureFile(p.folder / "second.bmp", RampPicture(600, 200, 40));
    p.dialogAnswer = p.folder / "first.bmp";
    p.Start();
    p.ClickSearch();
    Program::Click(p.Controls().labels[3]->hwnd());  // Loading 1: the pictures are wider
    Program::Click(p.Controls().labels[6]->hwnd());
    PreviewWindow* preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    Program::Click(preview->Controls().crop, 8, 8);
    DragPicture(*preview, 80);
    ASSERT_LT(p.main->Builder().Fit().focusX, 0.45);
    preview->Close();
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));

    p.dialogAnswer = p.folder / "second.bmp";
    p.ClickSearch();
    // The new picture keeps the crop fit but its focus is back at the centre, since
    // PictureFit(FitMode::Crop) holds no dragged focus.
    EXPECT_EQ(p.main->Builder().Fit(), PictureFit(FitMode::Crop));
    EXPECT_EQ(p.main->FitStatus()->Caption(), L"How the picture fits: Crop to fill  \u00B7  Screen: Client's own basis");
    Program::Click(p.Controls().labels[6]->hwnd());
    preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    // The command line shows the centred focus as it will be passed to qvn.
    EXPECT_EQ(preview->Controls().command->Caption(), L"qvn: --fit crop --focus 0.5,0.5");
    preview->Close();
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
}

// The screen the preview shows is framed, so black bars are told from the
// dark surround.
TEST(PreviewWindow, ThePreviewFramesTheScreenItShows) {
    Program p;
    // A near-white square: fitted inside the wide headboard it leaves bars at the left and right.
    WritePictureFile(p.folder / "square.bmp", SolidColourPicture(200, 200, Rgb{250, 250, 250}));
    p.dialogAnswer = p.folder / "square.bmp";
    p.Start();
    p.ClickSearch();
    // The headboard is 800 by 69, far wider than the square, so the bars are at the sides and the
    // middle row passes through one.
    Program::Click(p.Controls().labels[6]->hwnd());  // the headboard, 800 x 69
    PreviewWindow* preview = PreviewWindow::Current();
    ASSERT_NE(preview, nullptr);
    Program::Click(preview->Controls().inside, 8, 8);
    PumpMessages(5);
    const RECT shown = preview->ShownArea();
    const HWND picture = preview->PictureWindow();
    const int middle = (shown.top + shown.bottom) / 2;
    // Two pixels inside the left edge, on the middle row, lies a bar, which must be black.
    const COLORREF bar = WindowPixel(picture, shown.left + 2, middle);
    // One pixel above the shown area is the frame, and three pixels further out is the surround;
    // the frame must differ from both the bar and the surround.
    const COLORREF frame = WindowPixel(picture, shown.left + 2, shown.top - 1);
    const COLORREF surround = WindowPixel(picture, shown.left + 2, shown.top - 4);
    EXPECT_EQ(bar, RGB(0, 0, 0));
    EXPECT_NE(frame, bar);
    EXPECT_NE(frame, surround);
    EXPECT_EQ(WindowPixel(picture, shown.left - 1, middle), frame);
    // RECT's right and bottom lie one past the area, so shown.right and shown.bottom are the first
    // pixels outside it and belong to the frame, like shown.left - 1.
    EXPECT_EQ(WindowPixel(picture, shown.right, middle), frame);
    EXPECT_EQ(WindowPixel(picture, shown.left + 2, shown.bottom), frame);
    preview->Close();
    ASSERT_TRUE(PumpUntil([] { return PreviewWindow::Current() == nullptr; }));
}

}  // namespace
}  // namespace quorvane
