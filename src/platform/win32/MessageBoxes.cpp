#include "platform/win32/MessageBoxes.h"

#include "platform/win32/Text.h"

#include <string>
#include <utility>

namespace quorvane {
namespace {

MessageBoxHandler& TestingHandler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

void SetMessageBoxHandlerForTesting(MessageBoxHandler handler) { TestingHandler() = std::move(handler); }

int ShowMessageBox(HWND owner, std::string_view text, int style, std::string_view title) {
    if (TestingHandler()) return TestingHandler()(owner, text, style, title);
    return MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(), static_cast<UINT>(style));
}

}  // namespace quorvane
