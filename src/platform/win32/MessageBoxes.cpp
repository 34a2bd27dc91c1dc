#include "platform/win32/MessageBoxes.h"

#include "platform/win32/Gdi.h"
#include "platform/win32/Text.h"

#include <string>
#include <utility>

namespace quorvane {
namespace {

MessageBoxHandler& TestingHandler() {
    static MessageBoxHandler handler;
    return handler;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

std::wstring BreakLongRuns(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& width) {
    std::wstring out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        std::wstring_view run = text.substr(i, end - i);
        // Line by line: as much of the run as fits, ended after its last
        // separator when it has one, else where it stops fitting.
        while (width(run) > maxWidth) {
            std::size_t fits = 1;
            while (fits < run.size() && width(run.substr(0, fits + 1)) <= maxWidth) ++fits;
            std::size_t cut = fits;
            for (std::size_t j = fits; j > 0; --j)
                if (run[j - 1] == L'\\' || run[j - 1] == L'/') {
                    cut = j;
                    break;
                }
            out.append(run.substr(0, cut)).append(L"\n");
            run.remove_prefix(cut);
        }
        out.append(run);
        i = end;
    }
    return out;
}

void SetMessageBoxHandlerForTesting(MessageBoxHandler handler) { TestingHandler() = std::move(handler); }

int ShowMessageBox(HWND owner, std::string_view text, int style, std::string_view title) {
    if (TestingHandler()) return TestingHandler()(owner, text, style, title);
    // A box is as wide as its widest unbroken run: a long path would make it
    // wider than the screen. Runs wider than half the work area are broken.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::wstring shown = WideFromUtf8(text);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        const gdi::Font font(CreateFontIndirectW(&metrics.lfMessageFont));
        const gdi::WindowDc screen(nullptr);
        const gdi::Selection chosen(screen.get(), font.get());
        shown = BreakLongRuns(shown, (work.right - work.left) / 2, [&](std::wstring_view run) {
            SIZE size{};
            GetTextExtentPoint32W(screen.get(), run.data(), static_cast<int>(run.size()), &size);
            return static_cast<int>(size.cx);
        });
    }
    return MessageBoxW(owner, shown.c_str(), WideFromUtf8(title).c_str(), static_cast<UINT>(style));
}

}  // namespace quorvane
