#include "platform/win32/MessageBoxes.h"

#include <string>
#include <utility>

namespace quorvane {
namespace {

MessageBoxHandler& TestingHandler() {
    static MessageBoxHandler handler;
    return handler;
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

}  // namespace

void SetMessageBoxHandlerForTesting(MessageBoxHandler handler) { TestingHandler() = std::move(handler); }

int ShowMessageBox(HWND owner, std::string_view text, int style, std::string_view title) {
    if (TestingHandler()) return TestingHandler()(owner, text, style, title);
    return MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), static_cast<UINT>(style));
}

}  // namespace quorvane
