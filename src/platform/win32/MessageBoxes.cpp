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

std::wstring WrapLines(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& width) {
    const std::wstring unbroken = BreakLongRuns(text, maxWidth, width);
    std::wstring out;
    std::size_t start = 0;
    while (start <= unbroken.size()) {
        const std::size_t end = std::min(unbroken.find(L'\n', start), unbroken.size());
        std::wstring_view line = std::wstring_view(unbroken).substr(start, end - start);
        // Greedy, at blanks: as many words as fit on each line.
        while (width(line) > maxWidth) {
            std::size_t cut = 0;
            for (std::size_t j = 1; j < line.size(); ++j)
                if (line[j] == L' ' && width(line.substr(0, j)) <= maxWidth) cut = j;
            if (cut == 0) break;  // one word wider than the line: BreakLongRuns made it fit already
            out.append(line.substr(0, cut)).append(L"\n");
            line.remove_prefix(cut + 1);
        }
        out.append(line);
        if (end < unbroken.size()) out += L'\n';
        start = end + 1;
    }
    // A blank line at the end would show as an empty band above the buttons.
    while (!out.empty() && IsBlank(out.back())) out.pop_back();
    return out;
}

void SetMessageBoxHandlerForTesting(MessageBoxHandler handler) { TestingHandler() = std::move(handler); }

int ShowMessageBox(HWND owner, std::string_view text, int style, std::string_view title) {
    if (TestingHandler()) return TestingHandler()(owner, text, style, title);
    // A box is as wide as its widest line, and the system wraps a line only
    // past a width of its own: a long path made a box of two thirds of the
    // screen. Lines are wrapped here at two fifths of the work area.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::wstring shown = WideFromUtf8(text);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        const gdi::Font font(CreateFontIndirectW(&metrics.lfMessageFont));
        const gdi::WindowDc screen(nullptr);
        const gdi::Selection chosen(screen.get(), font.get());
        shown = WrapLines(shown, (work.right - work.left) * 2 / 5, [&](std::wstring_view run) {
            SIZE size{};
            GetTextExtentPoint32W(screen.get(), run.data(), static_cast<int>(run.size()), &size);
            return static_cast<int>(size.cx);
        });
    }
    return MessageBoxW(owner, shown.c_str(), WideFromUtf8(title).c_str(), static_cast<UINT>(style));
}

}  // namespace quorvane
