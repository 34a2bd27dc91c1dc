#include "support/ProgramFixture.h"

#include <cstdlib>

#include "app/Files.h"
#include "app/Links.h"
#include "app/ProgramWindows.h"
#include "support/TestPictures.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

Program::Program() {
    fs::create_directories(folder / "Data" / "Skins");
    fs::copy_file(DeluxeSkinPath(), folder / "Data" / "Skins" / "Deluxe.tkw");
    ProgramWindows::SetLastClosedHandler([this] { ++lastWindowClosed; });
    Dialogo::SetFileDialogForTesting([this](const Dialogo::FileDialogRequest& request) {
        requests.push_back(request);
        return dialogAnswer;
    });
    Files::SetFolderPromptForTesting([this](HWND, std::string_view title, const fs::path& initialFolder) {
        prompts.emplace_back(title);
        promptFolders.push_back(initialFolder);
        return folderAnswer;
    });
    Links::SetOpenerForTesting([this](HWND owner, std::wstring_view address) {
        links.push_back({owner, std::wstring(address)});
    });
}

Program::~Program() {
    main.reset();
    examples.reset();
    ProgramWindows::SetLastClosedHandler({});
    Dialogo::SetFileDialogForTesting({});
    Files::SetFolderPromptForTesting({});
    Links::SetOpenerForTesting({});
}

void Program::StartWithPicture(const DibBitmap& picture) {
    WritePictureFile(folder / "picture.bmp", picture);
    dialogAnswer = folder / "picture.bmp";
    Start();
    ClickSearch();
}

void Program::Start() {
    examples = std::make_unique<Form3>();
    main = std::make_unique<Form1>(folder.path(), *examples);
    main->Show();
    SetForegroundWindow(main->hwnd());
    PumpMessages(10);
}

void Program::Click(HWND window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    static POINT lastAt{-100, -100};
    // A click on the spot of the last one pairs with it into a double
    // click (which makes no Click) when the system delivers them close
    // together, however far apart they were sent: a busy machine delivers
    // late. So a second click lands beside the first, out of its reach.
    const int reachX = GetSystemMetrics(SM_CXDOUBLECLK), reachY = GetSystemMetrics(SM_CYDOUBLECLK);
    if (std::abs(at.x - lastAt.x) <= reachX && std::abs(at.y - lastAt.y) <= reachY) {
        RECT client{};
        GetClientRect(window, &client);
        const int step = reachX + 2;
        if (x + step < client.right) x += step;
        else if (x - step >= 0) x -= step;
        else Sleep(GetDoubleClickTime() + 50);
        at = {x, y};
        ClientToScreen(window, &at);
    }
    lastAt = at;
    MoveCursorTo(window, x, y);
    PumpMessages(3);
    MouseButton(true);
    MouseButton(false);
    PumpMessages(5);
}

bool Program::Checked(int option) const {
    return SendMessageW(Controls().options[option], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace quorvane::testing
