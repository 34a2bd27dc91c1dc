// Uses an unpacked Quorvane package the way a person does, from outside the
// program: starts Quorvane.exe, clicks its search button, types the picture
// into the system's open dialog, picks a kind, presses create, chooses the
// destination in the system's folder browser and confirms the message; once
// for every kind, each in a fresh start of the program. Then it checks the
// files written.
//
//   package-driver.exe QUORVANE.EXE PICTURE DESTINATION-FOLDER
// Exit status 0 when every kind was written and decodes; 1 otherwise.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <array>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generate/InterfaceKinds.h"
#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvane;

// Where the main window's controls are, in its client area.
constexpr POINT kSearchButton{24 + 24 + 92, 64 + 80 + 16};
constexpr POINT kCreateButton{504 + 24 + 92, 64 + 80 + 16};
POINT KindCaption(int row) { return {264 + 32 + 8, 64 + 32 + 16 * row + 6}; }

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Waits for `found` to give a window, up to `seconds`.
HWND WaitFor(const char* what, const std::function<HWND()>& found, int seconds = 30) {
    for (int waited = 0; waited < seconds * 1000; waited += 50) {
        if (HWND window = found()) return window;
        Sleep(50);
    }
    throw Failure(std::string("no ") + what + " appeared");
}

void WaitUntil(const char* what, const std::function<bool()>& done, int seconds = 30) {
    WaitFor(what, [&] { return done() ? GetDesktopWindow() : nullptr; }, seconds);
}

// A visible top-level window of the process with the given class.
HWND TopWindow(DWORD process, const wchar_t* className) {
    struct Search {
        DWORD process;
        const wchar_t* className;
        HWND found = nullptr;
    } search{process, className};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64]{};
            GetClassNameW(window, name, 64);
            if (owner != s->process || !IsWindowVisible(window) || std::wstring(name) != s->className) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024]{};
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

// Every text shown in a dialog.
std::wstring DialogText(HWND dialog) {
    std::wstring all;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            *reinterpret_cast<std::wstring*>(data) += TextOf(child) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

bool HasChildOfClass(HWND dialog, const wchar_t* className) {
    return FindWindowExW(dialog, nullptr, className, nullptr) != nullptr;
}

void Click(HWND window, POINT at) {
    SetForegroundWindow(window);
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    INPUT input[3]{};
    for (INPUT& i : input) i.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof input[0]);
    Sleep(600);  // never two clicks in one double-click time
}

// The open dialog: the picture's path into the file name field, then Open.
// The dialog is found before it has made its controls on a busy machine:
// the field is waited for.
void AnswerOpenDialog(HWND dialog, const fs::path& picture) {
    const HWND name = WaitFor("file name field in the open dialog", [&]() -> HWND {
        if (HWND box = GetDlgItem(dialog, 0x47C)) {  // the file name box (cmb13)
            HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
            return edit ? edit : box;
        }
        return GetDlgItem(dialog, 0x480);  // edt1, older dialogs
    });
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.wstring().c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// Memory in the program's own process, for the tree messages that carry
// pointers.
class RemoteBuffer {
public:
    RemoteBuffer(HANDLE process, SIZE_T bytes)
        : process_(process), address_(VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
        if (!address_) throw Failure("no memory in the program's process");
    }
    ~RemoteBuffer() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    void* address() const { return address_; }
    template <class T>
    void Write(const T& value, SIZE_T offset = 0) const {
        WriteProcessMemory(process_, static_cast<char*>(address_) + offset, &value, sizeof value, nullptr);
    }
    template <class T>
    T Read(SIZE_T offset = 0) const {
        T value{};
        ReadProcessMemory(process_, static_cast<char*>(address_) + offset, &value, sizeof value, nullptr);
        return value;
    }

private:
    HANDLE process_;
    void* address_;
};

std::wstring ItemText(HWND tree, HANDLE process, HTREEITEM item) {
    constexpr int kChars = 512;
    RemoteBuffer buffer(process, sizeof(TVITEMW) + kChars * sizeof(wchar_t));
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(buffer.address()) + sizeof(TVITEMW));
    query.cchTextMax = kChars;
    buffer.Write(query);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.address()));
    const auto text = buffer.Read<std::array<wchar_t, kChars>>(sizeof(TVITEMW));
    return std::wstring(text.data(), wcsnlen(text.data(), kChars));
}

// The child of `parent` (expanded first) whose text `matches`, searching
// one level down through items that hold none (the desktop's "My Computer").
HTREEITEM SearchChildren(HWND tree, HANDLE process, HTREEITEM parent,
                         const std::function<bool(const std::wstring&)>& matches, bool searchBelow) {
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    std::vector<HTREEITEM> children;
    for (auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
         child; child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
        if (matches(ItemText(tree, process, child))) return child;
        children.push_back(child);
    }
    if (searchBelow)
        for (HTREEITEM child : children)
            if (HTREEITEM found = SearchChildren(tree, process, child, matches, false)) return found;
    return nullptr;
}

// The browser fills an item's children some time after it is expanded, and
// later still on a busy machine: the search is repeated until an item
// matches, up to WaitFor's time, which only a browser that never shows it
// takes.
HTREEITEM FindChild(const char* what, HWND tree, HANDLE process, HTREEITEM parent,
                    const std::function<bool(const std::wstring&)>& matches, bool searchBelow) {
    HTREEITEM found = nullptr;
    WaitUntil(what, [&] { return (found = SearchChildren(tree, process, parent, matches, searchBelow)) != nullptr; });
    return found;
}

// The folder browser: open the tree down to the destination as a person
// would, drive then folders, select it, then OK.
void AnswerFolderBrowser(HWND dialog, HANDLE process, const fs::path& folder) {
    const HWND tree = WaitFor("folder tree", [&] { return FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr); });
    HTREEITEM item = nullptr;
    WaitUntil("first item of the folder tree", [&] {
        item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        return item != nullptr;
    });
    const std::wstring drive = L"(" + folder.root_name().wstring() + L")";
    const std::string driveItem = "drive " + folder.root_name().string() + " in the folder browser";
    item = FindChild(driveItem.c_str(), tree, process, item,
                     [&](const std::wstring& text) { return text.find(drive) != std::wstring::npos; }, true);
    for (const fs::path& part : folder.relative_path()) {
        const std::string folderItem = "folder " + part.string() + " in the folder browser";
        item = FindChild(folderItem.c_str(), tree, process, item,
                         [&](const std::wstring& text) { return text == part.wstring(); }, false);
    }
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    Sleep(300);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

void CheckKind(const InterfaceKind& kind, const fs::path& folder) {
    for (const Tile& tile : kind.tiles) {
        const std::vector<std::uint8_t> container = ReadWholeFile(folder / tile.ContainerName());
        if (container.size() <= 48) throw Failure(tile.ContainerName() + " is too short");
        const DibBitmap decoded =
            DecodePicture(std::span<const std::uint8_t>(container).subspan(24, container.size() - 48));
        if (decoded.width() != tile.width || decoded.height() != tile.height)
            throw Failure(tile.ContainerName() + " has the wrong size");
    }
}

void RunKind(const fs::path& program, const fs::path& picture, const fs::path& destination, int row) {
    const InterfaceKind& kind = InterfaceKinds()[row];
    const fs::path folder = program.parent_path();
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started))
        throw Failure("Quorvane.exe did not start");
    CloseHandle(started.hThread);
    const DWORD id = started.dwProcessId;
    try {
        const HWND main = WaitFor("main window", [&] { return TopWindow(id, L"QuorvaneForm1"); });
        Sleep(500);
        Click(main, kSearchButton);
        const HWND open = WaitFor("open dialog", [&] { return TopWindow(id, L"#32770"); });
        if (TextOf(open) != L"Abrir") throw Failure("the open dialog is not titled Abrir");
        Sleep(300);
        AnswerOpenDialog(open, picture);
        WaitUntil("working image", [&] { return fs::exists(folder / "Data" / "imgtemp.tkw"); });
        Sleep(300);
        Click(main, KindCaption(row));
        Click(main, kCreateButton);
        const HWND browser = WaitFor("folder browser", [&] {
            HWND dialog = TopWindow(id, L"#32770");
            return dialog && HasChildOfClass(dialog, L"SysTreeView32") ? dialog : nullptr;
        });
        if (DialogText(browser).find(std::wstring(kind.folderPromptTitle.begin(), kind.folderPromptTitle.end())) ==
            std::wstring::npos)
            throw Failure("the folder browser does not show the kind's title");
        AnswerFolderBrowser(browser, started.hProcess, destination);
        const HWND message = WaitFor("success message", [&] {
            HWND dialog = TopWindow(id, L"#32770");
            return dialog && !HasChildOfClass(dialog, L"SysTreeView32") ? dialog : nullptr;
        }, 60);
        const std::wstring said = DialogText(message);
        PostMessageW(message, WM_COMMAND, IDOK, 0);
        if (said.find(L"Your image(s) has been saved to chosen folder") == std::wstring::npos)
            throw Failure("the run said something else than success");
        CheckKind(kind, destination);
        Sleep(300);
        PostMessageW(main, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(started.hProcess, 20000) != WAIT_OBJECT_0) throw Failure("Quorvane.exe did not end");
        DWORD status = 1;
        GetExitCodeProcess(started.hProcess, &status);
        if (status != 0) throw Failure("Quorvane.exe ended with status " + std::to_string(status));
    } catch (...) {
        TerminateProcess(started.hProcess, 1);
        CloseHandle(started.hProcess);
        throw;
    }
    CloseHandle(started.hProcess);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: package-driver QUORVANE.EXE PICTURE DESTINATION-FOLDER\n");
        return 2;
    }
    const fs::path program = argv[1], picture = argv[2], destination = argv[3];
    int failures = 0;
    for (int row = 0; row < 5; ++row) {
        const InterfaceKind& kind = InterfaceKinds()[row];
        const fs::path folder = destination / std::string(kind.cliName);
        try {
            fs::create_directories(folder);
            RunKind(program, picture, folder, row);
            std::printf("%-10s ok: %zu game files written and decoded\n", std::string(kind.cliName).c_str(),
                        kind.tiles.size());
        } catch (const std::exception& error) {
            std::printf("%-10s FAILED: %s\n", std::string(kind.cliName).c_str(), error.what());
            ++failures;
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
