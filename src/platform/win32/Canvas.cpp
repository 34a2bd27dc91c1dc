/*
 * Keeps a Canvas's pixel memory: each new size makes a 32-bit top-down DIB section, selects it
 * into the memory DC and points pixels_ at its bits. The DC's own bitmap is remembered at the
 * first selection and put back by the destructor, so the section is no longer selected when
 * bitmap_ and then dc_ are destroyed. Fill and PresentTo flush GDI first, so drawing still queued
 * is not overwritten or left out.
 */
#include "platform/win32/Canvas.h"

#include <algorithm>
#include <stdexcept>

namespace quorvane {

Canvas::Canvas(int width, int height) {
    if (!dc_) throw std::runtime_error("the system could not create a drawing surface (CreateCompatibleDC failed)");
    Allocate(width, height);
}

Canvas::~Canvas() {
    if (originalBitmap_) SelectObject(dc_.get(), originalBitmap_);
}

void Canvas::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    Allocate(width, height);
}

void Canvas::Allocate(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row y starts at y * width
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi::Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) throw std::runtime_error("the system could not create a drawing surface (CreateDIBSection failed)");
    HGDIOBJ previous = SelectObject(dc_.get(), bitmap.get());
    // Only the first previous object is the DC's own bitmap; later ones are this canvas's earlier
    // sections.
    if (!originalBitmap_) originalBitmap_ = previous;
    bitmap_ = std::move(bitmap);  // the old section is no longer selected, so it can go
    pixels_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
}

void Canvas::Fill(COLORREF colour) {
    Flush();
    // Packed as 0x00RRGGBB, the byte order B, G, R, 0 the 32-bit DIB keeps in memory: RGB(255, 0,
    // 0), the COLORREF 0x000000FF, becomes 0x00FF0000.
    const std::uint32_t bgra =
        std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
    std::fill(pixels_, pixels_ + std::size_t(width_) * height_, bgra);
}

void Canvas::PresentTo(HDC target, int x, int y) const {
    Flush();
    BitBlt(target, x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

}  // namespace quorvane
