#include "controls/PictureObject.h"

#include <cstring>

#include "imaging/PictureLimits.h"
#include "platform/win32/WicDecoder.h"

namespace quorvane {
namespace {

std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// An .ico (type 1) or .cur (type 2) file: its first image as an icon or a
// cursor. The file's directory entry holds the cursor's hot spot; the
// resource form that CreateIconFromResourceEx takes puts it before the image.
HICON IconFromFile(std::span<const std::uint8_t> file, int& width, int& height) {
    if (file.size() < 6 + 16 || Le16(file, 0) != 0) return nullptr;
    const std::uint16_t type = Le16(file, 2);
    if ((type != 1 && type != 2) || Le16(file, 4) == 0) return nullptr;
    const std::uint32_t size = Le32(file, 6 + 8), offset = Le32(file, 6 + 12);
    if (offset > file.size() || size > file.size() - offset || size < 40) return nullptr;
    std::vector<std::uint8_t> resource;
    if (type == 2) {
        resource.insert(resource.end(), file.begin() + 6 + 4, file.begin() + 6 + 8);  // hot spot x, y
    }
    resource.insert(resource.end(), file.begin() + offset, file.begin() + offset + size);
    width = file[6] == 0 ? 256 : file[6];
    height = file[7] == 0 ? 256 : file[7];
    return CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), type == 1, 0x00030000,
                                    width, height, LR_DEFAULTCOLOR);
}

}  // namespace

std::shared_ptr<const PictureObject> PictureObject::FromFile(std::span<const std::uint8_t> bytes) {
    auto picture = std::make_shared<PictureObject>();
    picture->file_.assign(bytes.begin(), bytes.end());
    if (HICON icon = IconFromFile(bytes, picture->width_, picture->height_)) {
        picture->icon_.Reset(icon);
        return picture;
    }
    const PremultipliedPixels pixels = DecodePremultiplied(bytes);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    picture->premultiplied_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture->premultiplied_) throw PictureError("the system could not hold the picture (CreateDIBSection failed)");
    std::memcpy(bits, pixels.bgra.data(), pixels.bgra.size());
    picture->width_ = pixels.width;
    picture->height_ = pixels.height;
    return picture;
}

void PictureObject::DrawScaled(HDC dc, int x, int y, int width, int height) const {
    if (icon_) {
        DrawIconEx(dc, x, y, icon_.get(), width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    const gdi::MemoryDc source(dc);
    const gdi::Selection selected(source.get(), premultiplied_.get());
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (width != width_ || height != height_) SetStretchBltMode(dc, HALFTONE);
    GdiAlphaBlend(dc, x, y, width, height, source.get(), 0, 0, width_, height_, blend);
}

}  // namespace quorvane
