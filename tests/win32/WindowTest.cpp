#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"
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

}  // namespace
}  // namespace quorvane
