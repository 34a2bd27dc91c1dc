#include "platform/win32/MessagePump.h"

namespace quorvane {

namespace {

constexpr wchar_t kDialogKeysProperty[] = L"QuorvaneDialogKeys";

}  // namespace

void TakeDialogKeys(HWND window, bool takes) {
    if (takes) SetPropW(window, kDialogKeysProperty, reinterpret_cast<HANDLE>(1));
    else RemovePropW(window, kDialogKeysProperty);
}

void DispatchWithDialogKeys(MSG& msg) {
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd) {
        const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        // IsDialogMessage translates and dispatches what it does not take.
        if (root && GetPropW(root, kDialogKeysProperty) && IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void DispatchQueuedMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchWithDialogKeys(msg);
}

void PumpMessages(int rounds, DWORD pauseMs) {
    for (int i = 0; i < rounds; ++i) {
        DispatchQueuedMessages();
        Sleep(pauseMs);
    }
}

void PumpMessagesFor(int milliseconds) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    // The difference is read as signed, so the wait also ends across the
    // tick counter's wrap after 49.7 days.
    while (static_cast<int>(end - GetTickCount()) > 0) {
        DispatchQueuedMessages();
        Sleep(10);
    }
}

bool PumpUntil(const std::function<bool()>& done) {
    MSG msg{};
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {  // -1, an invalid call, ends it as the quit does
            PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 0);
            return false;
        }
        DispatchWithDialogKeys(msg);
    }
    return true;
}

int RunMessageLoop(const std::function<bool(MSG&)>& handled) {
    MSG msg{};
    // GetMessage answers -1 on an invalid call: that ends the loop too.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (handled && handled(msg)) continue;
        DispatchWithDialogKeys(msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace quorvane
