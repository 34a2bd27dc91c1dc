#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/Text.h"
#include "support/Win32.h"

namespace quorvane {
namespace {

constexpr UINT kFail = WM_APP + 1, kAnswer = WM_APP + 2;

class Probe : public Window {
public:
    Probe() {
        RegisterWindowClass(L"QuorvaneWindowProbe", 0, LoadCursorW(nullptr, IDC_ARROW));
        Create(L"QuorvaneWindowProbe", 0, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr);
    }
    ~Probe() override { Destroy(); }
    int destroyed = 0, gone = 0;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case kFail: throw std::runtime_error("the handler failed");
        case kAnswer: return 42;
        case WM_DESTROY: ++destroyed; return 0;
        default: return Default(message, wParam, lParam);
        }
    }
    void OnWindowGone() override { ++gone; }
    const char* ReportName() const override { return "Probe"; }
};

TEST(WindowTest, MessagesReachTheObjectAndFailuresStopAtTheProcedure) {
    testing::MessageBoxRecorder boxes;
    Probe probe;
    ASSERT_TRUE(IsWindow(probe.hwnd()));
    EXPECT_EQ(Window::FromHandle(probe.hwnd()), &probe);
    EXPECT_EQ(SendMessageW(probe.hwnd(), kAnswer, 0, 0), 42);

    SendMessageW(probe.hwnd(), kFail, 0, 0);  // must not cross into the system's dispatch
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "the handler failed");
    EXPECT_EQ(boxes.shown[0].title, "Error in Probe");
    EXPECT_EQ(boxes.shown[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(SendMessageW(probe.hwnd(), kAnswer, 0, 0), 42);  // still working

    HWND window = probe.hwnd();
    DestroyWindow(window);
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_EQ(probe.gone, 1);
    EXPECT_EQ(probe.hwnd(), nullptr);
    EXPECT_EQ(Window::FromHandle(window), nullptr);
}

TEST(WindowTest, FromHandleIgnoresWindowsOfOtherClasses) {
    HWND plain = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(Window::FromHandle(plain), nullptr);
    DestroyWindow(plain);
}

TEST(CanvasTest, GdiDrawingAndDirectPixelsMeetOnTheSameSurface) {
    Canvas canvas(40, 30);
    canvas.Fill(RGB(10, 20, 30));
    EXPECT_EQ(canvas.Pixel(39, 29), RGB(10, 20, 30));
    const gdi::Brush red(CreateSolidBrush(RGB(200, 0, 0)));
    const RECT box{5, 6, 8, 9};
    FillRect(canvas.dc(), &box, red.get());
    canvas.Flush();
    EXPECT_EQ(canvas.Pixel(5, 6), RGB(200, 0, 0));
    EXPECT_EQ(canvas.Pixel(7, 8), RGB(200, 0, 0));
    EXPECT_EQ(canvas.Pixel(8, 8), RGB(10, 20, 30));  // the right edge is outside
    canvas.SetPixel(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(1, 2, 3));

    canvas.Resize(3, 2);
    EXPECT_EQ(canvas.width(), 3);
    EXPECT_EQ(canvas.height(), 2);
    EXPECT_TRUE(canvas.Contains(2, 1));
    EXPECT_FALSE(canvas.Contains(3, 1));
}

// The probe that the leak tests rely on must see a leak when there is one.
TEST(ResourceProbeTest, SeesAnInjectedLeakExactly) {
    const int before = testing::GdiObjectCapacity();
    std::vector<HPEN> leaked;
    for (int i = 0; i < 37; ++i) leaked.push_back(CreatePen(PS_SOLID, 1, RGB(i, 0, 0)));
    EXPECT_EQ(before - testing::GdiObjectCapacity(), 37);
    for (HPEN pen : leaked) DeleteObject(pen);
    EXPECT_EQ(testing::GdiObjectCapacity(), before);

    HWND first = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW);  // the thread's first window brings helpers along
    const std::size_t windows = testing::ThreadWindows().size();
    HWND extra = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW);
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, extra, nullptr, nullptr, nullptr);
    EXPECT_EQ(testing::ThreadWindows().size(), windows + 2);
    DestroyWindow(extra);
    EXPECT_EQ(testing::ThreadWindows().size(), windows);
    DestroyWindow(first);
}

TEST(GdiOwnersTest, ReleaseWhatTheyOwn) {
    auto workload = [] {
        gdi::Region region(CreateRectRgn(0, 0, 5, 5));
        gdi::Font font(CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma"));
        gdi::Pen pen(CreatePen(PS_SOLID, 1, 0));
        gdi::MemoryDc dc;
        gdi::Bitmap bitmap(CreateCompatibleBitmap(dc.get(), 4, 4));
        const gdi::Selection selected(dc.get(), bitmap.get());
        gdi::Region moved = std::move(region);
        EXPECT_FALSE(region);
        EXPECT_TRUE(moved);
        Canvas canvas(10, 10);
    };
    workload();  // the system's first font and DC set themselves up once
    const int before = testing::GdiObjectCapacity();
    for (int i = 0; i < 20; ++i) workload();
    EXPECT_EQ(testing::GdiObjectCapacity(), before);
}

// Long unbroken runs (paths) are broken after a separator where one
// fits, else where they stop fitting; blanks and short runs stay.
TEST(MessageBoxTest, LongRunsAreBrokenAfterASeparator) {
    const auto characters = [](std::wstring_view run) { return static_cast<int>(run.size()); };
    const struct {
        const wchar_t* text;
        int width;
        const wchar_t* broken;
    } cases[] = {
        {L"short words stay", 10, L"short words stay"},
        {L"at C:\\games\\client\\data.", 12, L"at C:\\games\\\nclient\\data."},
        {L"C:\\a\\b\\c\\d\\e\\f", 6, L"C:\\a\\\nb\\c\\d\\\ne\\f"},
        {L"x C:\\averyveryverylongname.jpg y", 10, L"x C:\\\naveryveryv\nerylongnam\ne.jpg y"},
        {L"line\r\n\\\\server\\share\\pictures", 15, L"line\r\n\\\\server\\share\\\npictures"},
    };
    for (const auto& c : cases) EXPECT_EQ(BreakLongRuns(c.text, c.width, characters), c.broken) << c.width;
}

// Lines are wrapped at blanks, paths after their separators, and a blank
// line at the end goes.
TEST(MessageBoxTest, LinesAreWrappedAtBlanksAndNoBlankLineEnds) {
    const auto characters = [](std::wstring_view run) { return static_cast<int>(run.size()); };
    const struct {
        const wchar_t* text;
        int width;
        const wchar_t* wrapped;
    } cases[] = {
        {L"short", 10, L"short"},
        {L"one two three four", 9, L"one two\nthree\nfour"},
        {L"files:\n\na.ozj: cannot create\n", 12, L"files:\n\na.ozj:\ncannot\ncreate"},
        {L"in C:\\games\\client:\nx", 10, L"in\nC:\\games\\\nclient:\nx"},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapLines(c.text, c.width, characters), c.wrapped) << c.width;
}

// A message naming a long path fits on the screen: the box breaks the path
// into pieces no wider than two fifths of the work area, loses none of it,
// and is no wider than those lines need.
TEST(MessageBoxTest, AMessageWithALongPathFitsOnTheScreen) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::string path = "C:\\Users\\someone\\Pictures";
    while (path.size() < 400) path += "\\an_unusually_long_folder_name_for_a_picture";
    const std::string text = "The picture " + path + "\\picture.jpg could not be used: damaged.";
    static RECT box{};
    static std::wstring shown;
    box = {}, shown.clear();
    // The box is modal: a timer of this thread reads and closes it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) {
                wchar_t name[16]{};
                GetClassNameW(window, name, 16);
                if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
                GetWindowRect(window, &box);
                std::wstring buffer(4096, L'\0');
                buffer.resize(GetDlgItemTextW(window, 0xFFFF, buffer.data(), int(buffer.size())));  // the text
                shown = buffer;
                PostMessageW(window, WM_COMMAND, IDOK, 0);
                return FALSE;
            },
            0);
    });
    ShowMessageBox(nullptr, text, MB_ICONEXCLAMATION, "Quorvane");
    KillTimer(nullptr, timer);
    ASSERT_FALSE(shown.empty());
    std::wstring joined = shown;
    std::erase(joined, L'\n');
    std::wstring expected = WideFromUtf8(text);
    std::erase(expected, L' ');
    std::erase(joined, L' ');
    EXPECT_EQ(joined, expected);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const gdi::Font font(CreateFontIndirectW(&metrics.lfMessageFont));
    const gdi::WindowDc screen(nullptr);
    const gdi::Selection chosen(screen.get(), font.get());
    // Every run without a blank or a line break (what the box cannot wrap).
    std::size_t start = 0;
    while (start <= shown.size()) {
        const std::size_t end = std::min(shown.find_first_of(L" \n", start), shown.size());
        SIZE size{};
        GetTextExtentPoint32W(screen.get(), shown.data() + start, int(end - start), &size);
        EXPECT_LE(size.cx, (work.right - work.left) * 2 / 5) << Utf8FromWide(shown.substr(start, end - start));
        start = end + 1;
    }
    // The lines, the icon and the margins: not the two thirds of the screen
    // a long path's box once took.
    EXPECT_LE(box.right - box.left, (work.right - work.left) * 3 / 5);
    EXPECT_GE(box.left, work.left);
    EXPECT_LE(box.right, work.right);
}

}  // namespace
}  // namespace quorvane
