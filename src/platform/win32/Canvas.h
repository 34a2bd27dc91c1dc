// A drawing surface in our own memory: a memory DC with a 32-bit top-down DIB
// section selected into it. GDI draws into it through dc(); painters and
// tests read and write its pixels directly.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/win32/Gdi.h"

namespace quorvane {

class Canvas {
public:
    // Throws std::runtime_error when the system cannot make the surface.
    Canvas(int width, int height);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // A new size; the contents are undefined afterwards.
    void Resize(int width, int height);

    // Pixels as COLORREF (0x00BBGGRR). The caller has made sure GDI has
    // finished drawing (Flush) before reading what it drew.
    COLORREF Pixel(int x, int y) const {
        const std::uint32_t bgra = pixels_[std::size_t(y) * width_ + x];
        return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
    }
    void SetPixel(int x, int y, COLORREF colour) {
        pixels_[std::size_t(y) * width_ + x] =
            std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
    }
    void Fill(COLORREF colour);
    void Flush() const { GdiFlush(); }

    // Copies the whole surface to `target` at (x, y).
    void PresentTo(HDC target, int x = 0, int y = 0) const;

private:
    void Allocate(int width, int height);

    gdi::MemoryDc dc_;
    gdi::Bitmap bitmap_;
    HGDIOBJ originalBitmap_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace quorvane
