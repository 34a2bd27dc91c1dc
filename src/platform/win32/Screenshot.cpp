/*
 * Captures screen areas into a Canvas, turns a canvas into PNG file bytes and writes them to disk,
 * for screenshots of windows. EncodePng flushes the canvas, reads it pixel by pixel into a
 * top-down BGRA buffer and hands that buffer row by row to EncodeWicPng. SaveWindowScreenshot
 * chains the steps: window rectangle plus margin, clipped to the screen, captured, then saved.
 */
#include "platform/win32/Screenshot.h"

#include <stdexcept>

#include "platform/FileSystem.h"
#include "platform/win32/WicPng.h"

namespace quorvane {

void CaptureScreen(const RECT& area, Canvas& into) {
    // The canvas takes the area's exact size, so a window at 80,30 to 520,370 gives a 440 by 340
    // canvas.
    into.Resize(area.right - area.left, area.bottom - area.top);
    HDC screen = GetDC(nullptr);
    BitBlt(into.dc(), 0, 0, into.width(), into.height(), screen, area.left, area.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    into.Flush();
}

std::vector<std::uint8_t> EncodePng(const Canvas& canvas, const COLORREF* transparent) {
    canvas.Flush();
    const int W = canvas.width(), H = canvas.height();
    std::vector<std::uint8_t> bgra(std::size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const COLORREF pixel = canvas.Pixel(x, y);
            std::uint8_t* out = &bgra[(std::size_t(y) * W + x) * 4];
            out[0] = GetBValue(pixel), out[1] = GetGValue(pixel), out[2] = GetRValue(pixel);
            // Only alpha marks transparency: a pixel equal to the given colour keeps its colour
            // bytes and gets alpha 0; every other pixel is opaque.
            out[3] = transparent && pixel == *transparent ? 0 : 255;
        }
    // Rows are W times 4 bytes, top row first; the lambda points into `bgra`, which lives until
    // EncodeWicPng returns.
    return EncodeWicPng(static_cast<UINT>(W), static_cast<UINT>(H), GUID_WICPixelFormat32bppBGRA, static_cast<UINT>(W) * 4,
                        [&](UINT y) { return &bgra[std::size_t(y) * W * 4]; });
}

void SavePng(const Canvas& canvas, const std::filesystem::path& file) {
    // No transparent colour is passed, so every pixel is written opaque.
    const std::vector<std::uint8_t> bytes = EncodePng(canvas);
    WriteFileReplacing(file, bytes);
}

void SaveWindowScreenshot(HWND window, const std::filesystem::path& file, int margin) {
    RECT r{};
    GetWindowRect(window, &r);
    // Only what is on the screen: a source partly outside it gives nothing at all.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // With margin 20, a window at 100,50 to 500,350 asks for 80,30 to 520,370; IntersectRect then
    // cuts off whatever lies outside the screen.
    const RECT wanted{r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
    RECT area{};
    // An empty intersection means no pixel of the window or its margin is on the screen.
    if (!IntersectRect(&area, &wanted, &screen)) throw std::runtime_error("the window is not on the screen");
    // The 1 by 1 size is temporary; CaptureScreen resizes the canvas to the area.
    Canvas canvas(1, 1);
    CaptureScreen(area, canvas);
    SavePng(canvas, file);
}

}  // namespace quorvane
