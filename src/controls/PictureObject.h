// A picture as the controls hold it: the bytes of an image file (what is
// saved) and what is drawn from them. Bitmaps (BMP, GIF, JPEG, PNG ...)
// keep their transparency; icon and cursor files become an icon or cursor,
// which is how a custom mouse pointer is given.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/win32/Gdi.h"

namespace quorvane {

class PictureObject {
public:
    // Throws PictureError when the bytes are no picture.
    static std::shared_ptr<const PictureObject> FromFile(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& FileBytes() const { return file_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Draws at its natural size, blending transparent parts.
    void Draw(HDC dc, int x, int y) const { DrawScaled(dc, x, y, width_, height_); }
    void DrawScaled(HDC dc, int x, int y, int width, int height) const;
    // The cursor of a cursor or icon file; null for a bitmap.
    HCURSOR Cursor() const { return icon_.get(); }

private:
    std::vector<std::uint8_t> file_;
    int width_ = 0, height_ = 0;
    gdi::Bitmap premultiplied_;  // a 32-bit DIB section, for bitmaps
    gdi::Icon icon_;             // for icon and cursor files
};

}  // namespace quorvane
