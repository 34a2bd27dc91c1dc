#include "platform/win32/MessagePump.h"

namespace quorvane {

void DispatchQueuedMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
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

int RunMessageLoop(const std::function<bool(MSG&)>& handled) {
    MSG msg{};
    // GetMessage answers -1 on an invalid call: that ends the loop too.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (handled && handled(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace quorvane
