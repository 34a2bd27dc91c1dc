// How long one repaint of the main window's button takes: the face drawn by
// the painter alone, and the whole repaint of a live control (face, region,
// presenting on screen). Run under Wine:
//   tools/wine-run.sh build/mingw/bench/button_repaint_benchmark.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "controls/ShapeButton.h"
#include "controls/ShapeButtonPainter.h"

namespace {

using namespace quorvane;
using namespace quorvane::shape_button;

// The median of `rounds` timings of `batch` calls, in microseconds per call.
double MedianMicroseconds(const std::function<void()>& work, int rounds = 31, int batch = 50) {
    // Needs rounds of at least 1, since the median index below reads times[rounds / 2].
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QueryPerformanceCounter(&start);
        for (int i = 0; i < batch; ++i) work();
        QueryPerformanceCounter(&end);
        // Ticks become microseconds per call. Example: 50,000 ticks at 10,000,000 per second is
        // 5,000 us, and divided by a batch of 50 that is 100 us.
        times.push_back(double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart) / batch);
    }
    // nth_element only puts the middle value in place. With 31 rounds that is index 15, with 15
    // timings on either side.
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[rounds / 2];
}

ShapeButtonProperties MainButton() {
    ShapeButtonProperties p;
    p.buttonShape = ButtonShape::kRoundedRectangle;
    p.buttonStyle = ButtonStyle::kGlass;
    p.buttonStyleColors = ButtonStyleColors::kHorizontalGradient;
    // Comma expressions: three colour assignments in one statement.
    p.backColor = 0xABC2C2, p.backColorPressed = 0xE6EDEE, p.backColorHover = 0xF2F8F8;
    p.captionEffect = CaptionEffect::kOutlined;
    p.pictureAlignment = Alignment::kLeft;
    p.caption = L"Crear mi interface";
    return p;
}

}  // namespace

int wmain() {
    const gdi::Font font = FontDescription{}.Create();
    Canvas canvas(185, 33);
    ShapeButtonProperties properties = MainButton();
    ShapeButtonState state;
    ShapeButtonSurface surface;
    surface.font = font.get();
    bool hovered = false;
    const double face = MedianMicroseconds([&] {
        // Hover flips on each call, so consecutive calls paint the button in alternating states.
        state.hovered = hovered = !hovered;
        // The painter's result is passed straight to ApplyShapeButtonPaint, so both steps are
        // timed together.
        ApplyShapeButtonPaint(PaintShapeButton(canvas, properties, state, surface), properties, state, surface);
    });

    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ShapeButton button(parent, 1, "BtonMake", L"Crear mi interface", 10, 10);
    // Sized to 185 x 33, the same as the canvas, so both timings cover the same number of pixels.
    SetWindowPos(button.hWnd(), nullptr, 0, 0, 185, 33, SWP_NOMOVE | SWP_NOZORDER);
    button.SetButtonShape(ButtonShape::kRoundedRectangle);
    button.SetButtonStyle(ButtonStyle::kGlass);
    button.SetButtonStyleColors(ButtonStyleColors::kHorizontalGradient);
    button.SetButtonTheme(ButtonTheme::kKhaki);
    button.SetCaptionEffect(CaptionEffect::kOutlined);
    bool focused = false;
    const double control = MedianMicroseconds([&] {
        // Focus alternates, so the messages go gain, lose, gain, and so on.
        focused = !focused;
        SendMessageW(button.hWnd(), focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);  // a full repaint each
    });
    // Destroying the parent window also destroys the button's window, its child.
    DestroyWindow(parent);

    std::printf("main window button, 185 x 33, Glass, outlined caption\n");
    std::printf("  face drawn on a canvas:          %8.1f us\n", face);
    std::printf("  whole repaint of the control:    %8.1f us\n", control);
    return 0;
}
