// TIFF decoding with Debian's libtiff, read from memory.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "imaging/PictureLimits.h"
#include "platform/posix/FormatDecoders.h"

namespace quorvane {
namespace {

// libtiff reads through these from memory; its messages are collected, not printed.
struct TiffInput {
    // The whole file in memory; position may pass its end after a seek.
    std::span<const std::uint8_t> bytes;
    toff_t position = 0;
};

// Copies at most count bytes from position and returns 0 at or past the end: a 10-byte file at
// position 8 asked for 4 gives 2 and leaves position at 10.
tsize_t TiffRead(thandle_t handle, tdata_t to, tsize_t count) {
    auto* in = static_cast<TiffInput*>(handle);
    if (in->position >= in->bytes.size() || count <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->bytes.size() - in->position);
    std::memcpy(to, in->bytes.data() + in->position, n);
    in->position += n;
    return static_cast<tsize_t>(n);
}
// The file is opened read-only, so nothing is ever written.
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
// Not bounded: a position past the end is kept, and reads from there return 0.
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* in = static_cast<TiffInput*>(handle);
    const toff_t base = whence == SEEK_CUR ? in->position : whence == SEEK_END ? in->bytes.size() : 0;
    in->position = base + offset;
    return in->position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffInput*>(handle)->bytes.size(); }
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

// Per thread, so decodes on different threads keep their messages apart; only the first message of
// a decode is kept.
thread_local std::string tiffMessage;
void TiffMessage(const char*, const char* format, va_list arguments) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (tiffMessage.empty()) tiffMessage = text;
}

}  // namespace

// The first page, turned by its orientation tag, with transparent parts on black.
DibBitmap DecodeTiff(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& profile) {
    // libtiff's handlers are process-wide, so they are set on every call; a null warning handler
    // drops warnings.
    TIFFSetErrorHandler(TiffMessage);
    TIFFSetWarningHandler(nullptr);
    // Cleared first, so a message from an earlier decode on this thread is not reported for this
    // one.
    tiffMessage.clear();
    TiffInput input{bytes};
    // Closes the TIFF on every way out, throws included.
    struct Closer {
        TIFF* tiff;
        ~Closer() {
            if (tiff) TIFFClose(tiff);
        }
    } file{TIFFClientOpen("picture", "rm", &input, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap)};
    if (!file.tiff) throw PictureError("corrupt or unsupported TIFF file (" + tiffMessage + ")");
    std::uint32_t width = 0, height = 0;
    // Return values go unchecked: a missing tag leaves 0, and CheckPictureSize receives that.
    TIFFGetField(file.tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(file.tiff, TIFFTAG_IMAGELENGTH, &height);
    CheckPictureSize(width, height);
    std::uint32_t iccLength = 0;
    void* icc = nullptr;
    // Copied into profile while the TIFF is still open, since icc points into libtiff's own
    // memory.
    if (TIFFGetField(file.tiff, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc)
        profile.assign(static_cast<const std::uint8_t*>(icc), static_cast<const std::uint8_t*>(icc) + iccLength);
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(file.tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        throw PictureError("corrupt or unsupported TIFF file (" + tiffMessage + ")");
    // A damaged strip or tile is reported while the picture still comes back.
    if (!tiffMessage.empty()) throw PictureError("damaged or incomplete TIFF file (" + tiffMessage + ")");
    // The RGBA reader gives colours premultiplied by their alpha: composited onto black.
    DibBitmap picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24, DibBitmap::Uninitialised);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* in = raster.data() + std::size_t(y) * width;
        std::uint8_t* out = picture.row(static_cast<std::int32_t>(y));
        // TIFFGetB, TIFFGetG and TIFFGetR take the bytes out of each packed pixel in the order the
        // 24-bit DIB stores them; alpha is dropped.
        for (std::uint32_t x = 0; x < width; ++x, out += 3)
            out[0] = static_cast<std::uint8_t>(TIFFGetB(in[x])), out[1] = static_cast<std::uint8_t>(TIFFGetG(in[x])),
            out[2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
    }
    return picture;
}

}  // namespace quorvane
