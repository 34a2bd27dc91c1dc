/*
 * Builds a PictureObject from a file's bytes, keeping a copy of them: an .ico or .cur file becomes
 * an icon handle, anything else is decoded into premultiplied 32-bit pixels held in a DIB section.
 * DrawScaled draws whichever one was made, stretched to the given size.
 */
#include "controls/PictureObject.h"

#include <cstring>
#include <stdexcept>

#include "imaging/PictureLimits.h"
#include "platform/ByteReader.h"
#include "platform/win32/WicDecoder.h"

namespace quorvane {
namespace {

// Only read after Has() has said the bytes are there.
std::logic_error PastTheHeader() { return std::logic_error("icon file read past its checked header"); }

// An .ico (type 1) or .cur (type 2) file: its first image as an icon or a
// cursor. The file's directory entry holds the cursor's hot spot; the
// resource form that CreateIconFromResourceEx takes puts it before the image.
HICON IconFromFile(std::span<const std::uint8_t> file, int& width, int& height) {
    const ByteReader in(file, PastTheHeader);
    // A 6-byte header with a zero first field and at least one 16-byte directory entry; only the
    // first entry is used.
    if (!in.Has(0, 6 + 16) || in.Le16(0) != 0) return nullptr;
    const std::uint16_t type = in.Le16(2);
    if ((type != 1 && type != 2) || in.Le16(4) == 0) return nullptr;
    const std::uint32_t size = in.Le32(6 + 8), offset = in.Le32(6 + 12);
    // The entry's image must lie inside the file and be at least 40 bytes long.
    if (!in.Has(offset, size) || size < 40) return nullptr;
    std::vector<std::uint8_t> resource;
    if (type == 2) {
        const auto hotSpot = in.Bytes(6 + 4, 4);  // x, y
        resource.insert(resource.end(), hotSpot.begin(), hotSpot.end());
    }
    const auto image = in.Bytes(offset, size);
    resource.insert(resource.end(), image.begin(), image.end());
    // A width or height byte of 0 stands for 256.
    width = in.U8(6) == 0 ? 256 : in.U8(6);
    height = in.U8(7) == 0 ? 256 : in.U8(7);
    return CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), type == 1, 0x00030000,
                                    width, height, LR_DEFAULTCOLOR);
}

}  // namespace

std::shared_ptr<const PictureObject> PictureObject::FromFile(std::span<const std::uint8_t> bytes) {
    auto picture = std::make_shared<PictureObject>();
    picture->file_.assign(bytes.begin(), bytes.end());
    // When IconFromFile returns null, for any failed check or a failed icon creation, the bytes go
    // to the general decoder.
    if (HICON icon = IconFromFile(bytes, picture->width_, picture->height_)) {
        picture->icon_.Reset(icon);
        return picture;
    }
    const PremultipliedPixels pixels = DecodePremultiplied(bytes);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    // A negative height makes the DIB top-down, so its rows run in the order of the decoded
    // buffer.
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
    // AC_SRC_ALPHA blends with each pixel's own alpha, which is why the pixels are stored
    // premultiplied.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // HALFTONE only when the size changes; unscaled draws keep the DC's current mode.
    if (width != width_ || height != height_) SetStretchBltMode(dc, HALFTONE);
    GdiAlphaBlend(dc, x, y, width, height, source.get(), 0, 0, width_, height_, blend);
}

}  // namespace quorvane
